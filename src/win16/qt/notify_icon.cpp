// A panel icon goes where the desktop shows it: to the StatusNotifierItem watcher while
// one is on the session bus, else to the XEmbed tray through the toolkit's tray icon.
// The icon follows the watcher's name, so a timer started before its panel still comes
// to it; it is in one place at a time. The toolkit picks its own tray icon's protocol
// once, at its first icon: that one is made only with no watcher on the bus, so the
// toolkit's is always the XEmbed icon.
#include "qt/notify_icon.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QSystemTrayIcon>

#include "driver/notify_icon.h"
#include "qt/status_item.h"

namespace win16::qt {
namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

class TrayIcon {
public:
    explicit TrayIcon(driver::NotifyIconEvents& events) {
        QObject::connect(&tray_, &QSystemTrayIcon::activated, [&events](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) events.Clicked();
        });
        tray_.setContextMenu(&menu_);
    }

    void SetPictures(const std::vector<QImage>& images) {
        QIcon icon;
        for (const QImage& image : images) icon.addPixmap(QPixmap::fromImage(image));
        tray_.setIcon(icon);
    }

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
    explicit PanelIcon(driver::NotifyIconEvents& events)
        : events_(events),
          watcher_(kWatcher, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForOwnerChange) {
        QObject::connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged,
                         [this](const QString&, const QString&, const QString& owner) {
                             if (shown_) Place(!owner.isEmpty());
                         });
    }

    void SetPictures(const std::vector<std::span<const unsigned char>>& pngs) override {
        images_.clear();
        for (const auto& png : pngs) {
            QImage image;
            if (image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG")) images_.push_back(image);
        }
        if (item_) item_->SetPictures(images_);
        if (tray_) tray_->SetPictures(images_);
    }

    void SetTip(const std::string& utf8) override {
        tip_ = QString::fromStdString(utf8);
        if (item_) item_->SetTip(tip_);
        if (tray_) tray_->SetTip(tip_);
    }

    void SetTitle(const std::string& utf8) override {
        title_ = QString::fromStdString(utf8);
        if (item_) item_->SetTitle(title_);
    }

    void SetMenu(const std::vector<driver::NotifyMenuEntry>& entries) override {
        menu_ = entries;
        if (item_) item_->SetMenu(menu_);
        if (tray_) tray_->SetMenu(menu_, events_);
    }

    void Show() override {
        shown_ = true;
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        Place(bus && bus->isServiceRegistered(kWatcher));
    }

private:
    // A new watcher (one that replaced another as well) is told of the item again.
    void Place(bool watcher) {
        if (watcher) {
            tray_.reset();
            if (!item_) {
                item_ = std::make_unique<StatusItem>(events_);
                item_->SetPictures(images_);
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
        tray_->SetPictures(images_);
        tray_->SetTip(tip_);
        tray_->SetMenu(menu_, events_);
        tray_->Show();
    }

    // Only X has a tray that may come later; elsewhere (Wayland, offscreen) the toolkit
    // would have nothing to show the icon in.
    static bool TrayPossible() {
        return QGuiApplication::platformName() == QLatin1String("xcb") || QSystemTrayIcon::isSystemTrayAvailable();
    }

    driver::NotifyIconEvents& events_;
    std::vector<QImage> images_;
    QString tip_;
    QString title_;
    std::vector<driver::NotifyMenuEntry> menu_;
    bool shown_ = false;
    QDBusServiceWatcher watcher_;
    std::unique_ptr<StatusItem> item_;
    std::unique_ptr<TrayIcon> tray_;
};

std::unique_ptr<driver::NotifyIconPeer> MakePanelIcon(driver::NotifyIconEvents& events) {
    return std::make_unique<PanelIcon>(events);
}

}  // namespace

void InstallNotifyIcons() { driver::InstallNotifyIconFactory(MakePanelIcon); }

}  // namespace win16::qt
