// The idle time as a Wayland desktop tells it on the session bus, against a stand-in
// desktop served from a thread of its own: the idle monitor's answer first, the screen
// saver's where only it answers or the monitor stays silent, nothing where neither
// answers.
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>

#include "driver/idle.h"
#include "qt/idle_source.h"

namespace {

// Claims the names of two idle services on the session bus, answers with the values a case
// prescribes, and checks what the installed idle peer makes of them. Each case builds a
// StandInDesktop, whose thread serves the calls while the test thread waits inside the query, and
// tears it down before the next case claims the same names. Silent differs from None: the
// monitor's name is on the bus and takes the call, but no answer comes.
enum class Answer { None, Value, Silent };

constexpr std::uint64_t kMonitorIdle = 4'000'000'123ull;  // past 32 bits: the monitor's is a t
constexpr std::uint32_t kSaverIdle = 65'432;

// A positive return tells sd-bus the call was handled, so in the silent case no reply goes out,
// not even an error, and the asker has to give up by itself.
int MonitorIdle(sd_bus_message* m, void* silent, sd_bus_error*) {
    return *static_cast<bool*>(silent) ? 1 : sd_bus_reply_method_return(m, "t", kMonitorIdle);
}
int SaverIdle(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "u", kSaverIdle); }

const sd_bus_vtable kMonitor[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetIdletime", "", "t", MonitorIdle, 0),
    SD_BUS_VTABLE_END,
};
const sd_bus_vtable kSaver[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetSessionIdleTime", "", "u", SaverIdle, 0),
    SD_BUS_VTABLE_END,
};

class StandInDesktop {
public:
    StandInDesktop(Answer monitor, bool saver) : silent_(monitor == Answer::Silent) {
        EXPECT_GE(sd_bus_open_user(&bus_), 0);
        if (monitor != Answer::None) Offer("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                                           "org.gnome.Mutter.IdleMonitor", kMonitor);
        if (saver) Offer("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
                         kSaver);
        // Started last, with objects and names in place: from here until the join only this thread
        // may use the connection, which sd-bus does not lock.
        serving_ = std::thread([this] {
            while (!stop_) {
                while (sd_bus_process(bus_, nullptr) > 0) {
                }
                // The wait is in microseconds, so stop_ is looked at again after about 20 ms even
                // when no call arrives.
                sd_bus_wait(bus_, 20'000);
            }
        });
    }
    ~StandInDesktop() {
        stop_ = true;
        serving_.join();
        for (const char* name : names_) sd_bus_release_name(bus_, name);  // free for the next case at once
        sd_bus_flush_close_unref(bus_);
    }

private:
    void Offer(const char* name, const char* path, const char* interface, const sd_bus_vtable* vtable) {
        // MonitorIdle gets &silent_ as its userdata and reads it on the serving thread, so the
        // flag must outlive that thread.
        EXPECT_GE(sd_bus_add_object_vtable(bus_, nullptr, path, interface, vtable, &silent_), 0);
        EXPECT_GE(sd_bus_request_name(bus_, name, 0), 0) << name << " is taken on this bus";
        names_.push_back(name);
    }

    sd_bus* bus_ = nullptr;
    bool silent_;
    std::vector<const char*> names_;
    std::atomic<bool> stop_{false};
    std::thread serving_;
};

TEST(BusIdleSource, TheMonitorsAnswerFirstThenTheScreenSaversThenNone) {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus for a stand-in desktop";
    win16::qt::InstallBusIdleSource();
    win16::driver::IdlePeer* idle = win16::driver::Idle();
    ASSERT_NE(idle, nullptr);
    const struct {
        Answer monitor;
        bool saver;
        std::optional<std::uint64_t> told;
    } cases[] = {
        {Answer::Value, true, kMonitorIdle},  {Answer::Value, false, kMonitorIdle}, {Answer::None, true, kSaverIdle},
        {Answer::Silent, true, kSaverIdle}, {Answer::None, false, std::nullopt},
    };
    for (const auto& c : cases) {
        StandInDesktop desktop(c.monitor, c.saver);
        EXPECT_EQ(idle->IdleMilliseconds(), c.told)
            << "monitor " << static_cast<int>(c.monitor) << ", screen saver " << c.saver;
    }
    win16::driver::InstallIdlePeer(nullptr);
}

}  // namespace
