// The session's idle time as the desktop tells it: the X server's screen-saver
// extension, or on Wayland the desktop's idle interface on the session bus.
#include <QGuiApplication>

#include <memory>

#include "driver/idle.h"
#include "qt/idle_source.h"
#include "qt/shared_bus.h"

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
        BusConnection* bus = SharedSessionBus();
        if (!bus) return std::nullopt;
        std::uint64_t milliseconds = 0;
        if (Ask(*bus, "org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                "org.gnome.Mutter.IdleMonitor", "GetIdletime", 't', &milliseconds))
            return milliseconds;
        std::uint32_t session = 0;
        if (Ask(*bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
                "GetSessionIdleTime", 'u', &session))
            return session;  // milliseconds, as the desktops that offer it count
        return std::nullopt;
    }

private:
    static constexpr std::uint64_t kWaitMicroseconds = 250000;

    // Whether the desktop answered with one value of that type.
    static bool Ask(BusConnection& bus, const char* service, const char* path, const char* interface,
                    const char* member, char type, void* value) {
        sd_bus_message* call = nullptr;
        sd_bus_message* reply = nullptr;
        sd_bus_error error{};  // empty, as SD_BUS_ERROR_NULL (a C compound literal)
        const char types[] = {type, 0};
        bool answered = sd_bus_message_new_method_call(bus.get(), &call, service, path, interface, member) >= 0 &&
                        sd_bus_call(bus.get(), call, kWaitMicroseconds, &error, &reply) >= 0 &&
                        sd_bus_message_read(reply, types, value) > 0;
        sd_bus_message_unref(reply);
        sd_bus_message_unref(call);
        sd_bus_error_free(&error);
        bus.Rearm();  // what arrived during the wait is served from the loop
        return answered;
    }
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
        InstallBusIdleSource();
    }
}

void InstallBusIdleSource() { driver::InstallIdlePeer(std::make_unique<BusIdle>()); }

}  // namespace win16::qt
