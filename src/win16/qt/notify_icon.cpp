// A panel icon goes where the desktop shows it: to the StatusNotifierItem watcher while
// one is on the session bus, else to the XEmbed tray through the toolkit's tray icon.
// The icon follows the watcher's name, so a timer started before its panel still comes
// to it; it is in one place at a time. The toolkit picks its own tray icon's protocol
// once, at its first icon: that one is made only with no watcher on the bus, so the
// toolkit's is always the XEmbed icon.
#include "qt/notify_icon.h"

#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

#include "driver/notify_icon.h"
#include "qt/icon.h"
#include "qt/shared_bus.h"
#include "qt/status_item.h"

namespace win16::qt {
namespace {

constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherChanged[] =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='org.kde.StatusNotifierWatcher'";

class TrayIcon {
public:
    explicit TrayIcon(driver::NotifyIconEvents& events) {
        QObject::connect(&tray_, &QSystemTrayIcon::activated, [&events](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) events.Clicked();
        });
        tray_.setContextMenu(&menu_);
    }

    void SetPictures(const std::vector<std::span<const unsigned char>>& pngs) { tray_.setIcon(IconOfPngs(pngs)); }

    void SetTip(const QString& tip) { tray_.setToolTip(tip); }

    void SetMenu(const std::vector<driver::NotifyMenuEntry>& entries, driver::NotifyIconEvents& events) {
        menu_.clear();
        for (const driver::NotifyMenuEntry& entry : entries) {
            if (entry.separator) {
                menu_.addSeparator();
                continue;
            }
            QAction* action = menu_.addAction(QString::fromStdString(entry.text));
            action->setEnabled(!entry.grayed);
            const unsigned id = entry.id;
            QObject::connect(action, &QAction::triggered, [&events, id] { events.Chosen(id); });
        }
    }

    void Show() { tray_.show(); }

private:
    QMenu menu_;  // before the tray icon, which holds it
    QSystemTrayIcon tray_;
};

class PanelIcon final : public driver::NotifyIconPeer {
public:
    explicit PanelIcon(driver::NotifyIconEvents& events) : events_(events), bus_(SharedSessionBus()) {
        if (bus_) {
            sd_bus_add_match_async(bus_->get(), &watch_, kWatcherChanged, WatcherChanged, nullptr, this);
            bus_->Rearm();
        }
    }
    ~PanelIcon() override {
        sd_bus_slot_unref(watch_);
        sd_bus_slot_unref(asking_);
    }
    PanelIcon(const PanelIcon&) = delete;
    PanelIcon& operator=(const PanelIcon&) = delete;

    void SetPictures(const std::vector<std::span<const unsigned char>>& pngs) override {
        pngs_ = pngs;
        if (item_) item_->SetPictures(pngs_);
        if (tray_) tray_->SetPictures(pngs_);
    }

    void SetTip(const std::string& utf8) override {
        tip_ = utf8;
        if (item_) item_->SetTip(tip_);
        if (tray_) tray_->SetTip(QString::fromStdString(tip_));
    }

    void SetTitle(const std::string& utf8) override {
        title_ = utf8;
        if (item_) item_->SetTitle(title_);
    }

    void SetMenu(const std::vector<driver::NotifyMenuEntry>& entries) override {
        menu_ = entries;
        if (item_) item_->SetMenu(menu_);
        if (tray_) tray_->SetMenu(menu_, events_);
    }

    // The watch was asked for first, so a watcher that comes after the answer is seen.
    void Show() override {
        shown_ = true;
        if (!bus_ || sd_bus_call_method_async(bus_->get(), &asking_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "GetNameOwner", WatcherOwner, this, "s",
                                              kWatcher) < 0) {
            Follow("");
            return;
        }
        bus_->Rearm();
    }

private:
    static int WatcherOwner(sd_bus_message* reply, void* self, sd_bus_error*) {
        auto& icon = *static_cast<PanelIcon*>(self);
        icon.asking_ = sd_bus_slot_unref(icon.asking_);
        const char* owner = nullptr;  // none: the name has no owner
        if (!sd_bus_message_is_method_error(reply, nullptr)) sd_bus_message_read(reply, "s", &owner);
        icon.Follow(owner ? owner : "");
        return 0;
    }

    static int WatcherChanged(sd_bus_message* signal, void* self, sd_bus_error*) {
        auto& icon = *static_cast<PanelIcon*>(self);
        const char* name = nullptr;
        const char* before = nullptr;
        const char* owner = nullptr;
        if (sd_bus_message_read(signal, "sss", &name, &before, &owner) < 0) return 0;
        if (icon.shown_) icon.Follow(owner);
        return 0;
    }

    // The icon moves only when the watcher's owner changed from the one it was placed for.
    void Follow(const std::string& owner) {
        if (placed_ && owner == owner_) return;
        placed_ = true;
        owner_ = owner;
        Place(!owner.empty());
    }

    // A new watcher (one that replaced another as well) is told of the item again.
    void Place(bool watcher) {
        if (watcher) {
            tray_.reset();
            if (!item_) {
                item_ = std::make_unique<StatusItem>(events_);
                item_->SetPictures(pngs_);
                item_->SetTip(tip_);
                item_->SetTitle(title_);
                item_->SetMenu(menu_);
            }
            item_->Register();
            return;
        }
        item_.reset();
        if (tray_ || !TrayPossible()) return;
        tray_ = std::make_unique<TrayIcon>(events_);
        tray_->SetPictures(pngs_);
        tray_->SetTip(QString::fromStdString(tip_));
        tray_->SetMenu(menu_, events_);
        tray_->Show();
    }

    // Only X has a tray that may come later; elsewhere (Wayland, offscreen) the toolkit
    // would have nothing to show the icon in.
    static bool TrayPossible() {
        return QGuiApplication::platformName() == QLatin1String("xcb") || QSystemTrayIcon::isSystemTrayAvailable();
    }

    driver::NotifyIconEvents& events_;
    std::vector<std::span<const unsigned char>> pngs_;  // the icon resource's, which outlive it
    std::string tip_;
    std::string title_;
    std::vector<driver::NotifyMenuEntry> menu_;
    bool shown_ = false;
    bool placed_ = false;
    std::string owner_;  // the watcher's unique name, "" for none
    BusConnection* bus_;
    sd_bus_slot* watch_ = nullptr;
    sd_bus_slot* asking_ = nullptr;
    std::unique_ptr<StatusItem> item_;
    std::unique_ptr<TrayIcon> tray_;
};

std::unique_ptr<driver::NotifyIconPeer> MakePanelIcon(driver::NotifyIconEvents& events) {
    return std::make_unique<PanelIcon>(events);
}

}  // namespace

void InstallNotifyIcons() { driver::InstallNotifyIconFactory(MakePanelIcon); }

}  // namespace win16::qt
