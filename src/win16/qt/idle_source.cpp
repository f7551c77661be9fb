// The session's idle time as the desktop tells it: the X server's screen-saver
// extension, or on Wayland the desktop's idle interface on the session bus.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QGuiApplication>

#include <memory>

#include "driver/idle.h"
#include "qt/idle_source.h"

// Last: Xlib's macros (Bool, Status, None) break the toolkit's headers.
#include <X11/extensions/scrnsaver.h>

namespace win16::qt {
namespace {

class ScreenSaverIdle final : public driver::IdlePeer {
public:
    explicit ScreenSaverIdle(Display* display) : display_(display), info_(XScreenSaverAllocInfo()) {}
    ~ScreenSaverIdle() override { XFree(info_); }
    ScreenSaverIdle(const ScreenSaverIdle&) = delete;
    ScreenSaverIdle& operator=(const ScreenSaverIdle&) = delete;

    std::optional<std::uint64_t> IdleMilliseconds() override {
        if (!info_ || !XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info_)) return std::nullopt;
        return info_->idle;
    }

private:
    Display* display_;  // the toolkit's, for the life of the application
    XScreenSaverInfo* info_;
};

// Each call asks the desktop afresh; one that stops answering reads as not telling.
// The desktop answers within a moment or not at all, so a call waits a short while.
class BusIdle final : public driver::IdlePeer {
public:
    std::optional<std::uint64_t> IdleMilliseconds() override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return std::nullopt;
        QDBusMessage mutter =
            QDBusMessage::createMethodCall("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                                           "org.gnome.Mutter.IdleMonitor", "GetIdletime");
        QDBusReply<qulonglong> milliseconds = bus.call(mutter, QDBus::Block, kWaitMilliseconds);
        if (milliseconds.isValid()) return milliseconds.value();
        QDBusMessage screenSaver =
            QDBusMessage::createMethodCall("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                           "org.freedesktop.ScreenSaver", "GetSessionIdleTime");
        QDBusReply<uint> session = bus.call(screenSaver, QDBus::Block, kWaitMilliseconds);
        if (session.isValid()) return session.value();  // milliseconds, as the desktops that offer it count
        return std::nullopt;
    }

private:
    static constexpr int kWaitMilliseconds = 250;
};

}  // namespace

void InstallIdleSource() {
    const QString platform = QGuiApplication::platformName();
    if (platform == "xcb") {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        Display* display = x11 ? x11->display() : nullptr;
        int event = 0, error = 0;
        if (display && XScreenSaverQueryExtension(display, &event, &error))
            driver::InstallIdlePeer(std::make_unique<ScreenSaverIdle>(display));
    } else if (platform.startsWith("wayland")) {
        driver::InstallIdlePeer(std::make_unique<BusIdle>());
    }
}

}  // namespace win16::qt
