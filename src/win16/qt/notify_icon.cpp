// A panel icon is a QSystemTrayIcon: the toolkit speaks the StatusNotifierItem protocol
// where a watcher is on the session bus at the first icon, and the XEmbed tray
// otherwise. With neither, the icon is simply not shown.
#include "qt/notify_icon.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "driver/notify_icon.h"

namespace win16::qt {
namespace {

class TrayIcon final : public driver::NotifyIconPeer {
public:
    explicit TrayIcon(driver::NotifyIconEvents& events) : events_(events) {
        QObject::connect(&tray_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) events_.Clicked();
        });
        tray_.setContextMenu(&menu_);
    }

    void SetPictures(const std::vector<std::span<const unsigned char>>& pngs) override {
        QIcon icon;
        for (const auto& png : pngs) {
            QPixmap pixmap;
            if (pixmap.loadFromData(png.data(), static_cast<uint>(png.size()), "PNG")) icon.addPixmap(pixmap);
        }
        tray_.setIcon(icon);
    }

    void SetTip(const std::string& utf8) override { tray_.setToolTip(QString::fromStdString(utf8)); }

    void SetMenu(const std::vector<driver::NotifyMenuEntry>& entries) override {
        menu_.clear();
        for (const driver::NotifyMenuEntry& entry : entries) {
            if (entry.separator) {
                menu_.addSeparator();
                continue;
            }
            QAction* action = menu_.addAction(QString::fromStdString(entry.text));
            action->setEnabled(!entry.grayed);
            const unsigned id = entry.id;
            QObject::connect(action, &QAction::triggered, [this, id] { events_.Chosen(id); });
        }
    }

    void Show() override { tray_.show(); }

private:
    driver::NotifyIconEvents& events_;
    QMenu menu_;  // before the tray icon, which holds it
    QSystemTrayIcon tray_;
};

// Only X has a tray that may come later; elsewhere (Wayland without a watcher,
// offscreen) the toolkit would have nothing to show the icon in.
std::unique_ptr<driver::NotifyIconPeer> MakeTrayIcon(driver::NotifyIconEvents& events) {
    if (!QSystemTrayIcon::isSystemTrayAvailable() && QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return std::make_unique<TrayIcon>(events);
}

}  // namespace

void InstallNotifyIcons() { driver::InstallNotifyIconFactory(MakeTrayIcon); }

}  // namespace win16::qt
