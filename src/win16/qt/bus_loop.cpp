/*
 * Drives an sd-bus connection from Qt's event loop. Socket notifiers and a one-shot timer lead to
 * Dispatch, which processes what is pending, calls Rearm to match the watchers to the bus's state,
 * and then runs the installed callback. Sending outside a dispatch needs Rearm too, or queued
 * output could wait unwatched.
 */
#include "qt/bus_loop.h"

#include <poll.h>

#include <QSocketNotifier>
#include <QTimer>
#include <ctime>

#include "qt/application.h"

namespace win16::qt {

// The socket's readiness and the bus's next deadline, as the event loop watches them.
class BusLoop {
public:
    explicit BusLoop(sd_bus* bus)
        : bus_(bus),
          read_(sd_bus_get_fd(bus), QSocketNotifier::Read),
          write_(sd_bus_get_fd(bus), QSocketNotifier::Write) {
        timer_.setSingleShot(true);
        QObject::connect(&read_, &QSocketNotifier::activated, [this] { Dispatch(); });
        QObject::connect(&write_, &QSocketNotifier::activated, [this] { Dispatch(); });
        QObject::connect(&timer_, &QTimer::timeout, [this] { Dispatch(); });
        Rearm();
    }

    void Dispatch() {
        // Each call does one step of work; zero means idle and a negative result an error, and
        // both end the loop.
        while (sd_bus_process(bus_, nullptr) > 0) {
        }
        Rearm();
        if (!dispatched_) return;
        std::function<void()> dispatched = dispatched_;  // it may replace itself
        dispatched();
    }

    void Rearm() {
        // A connection the bus ended has closed its socket: nothing left to watch.
        if (sd_bus_get_fd(bus_) < 0) {
            read_.setEnabled(false);
            write_.setEnabled(false);
            timer_.stop();
            return;
        }
        int events = sd_bus_get_events(bus_);
        // A socket is writable most of the time, so watching for it with nothing to send would
        // spin the event loop.
        write_.setEnabled(events > 0 && (events & POLLOUT));
        uint64_t deadline = 0;
        if (sd_bus_get_timeout(bus_, &deadline) < 0) deadline = UINT64_MAX;
        // An equal deadline still needs a new start once the timer has fired, as after a capped
        // wait.
        if (deadline == armed_ && (deadline == UINT64_MAX || timer_.isActive())) return;  // as it is
        armed_ = deadline;
        if (deadline == UINT64_MAX) {
            timer_.stop();
            return;
        }
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        uint64_t nowUs = uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
        // Rounded up, so 1500 microseconds wait 2 ms: waking early would find nothing due.
        uint64_t waitMs = deadline > nowUs ? (deadline - nowUs + 999u) / 1000u : 0;
        // After a capped wait, Dispatch rearms for the remainder.
        timer_.start(int(waitMs > 60000u ? 60000u : waitMs));
    }

    std::function<void()> dispatched_;

private:
    sd_bus* bus_;
    uint64_t armed_ = UINT64_MAX;
    QSocketNotifier read_;
    QSocketNotifier write_;
    QTimer timer_;
};

BusConnection::BusConnection(sd_bus* bus) : bus_(bus), loop_(std::make_unique<BusLoop>(bus)) {}

BusConnection::~BusConnection() {
    // The notifiers must go before the socket they watch is closed.
    loop_.reset();
    sd_bus_flush_close_unref(bus_);
}

bool BusConnection::Send(sd_bus_message* message) {
    bool sent = sd_bus_send(bus_, message, nullptr) >= 0;
    Rearm();
    return sent;
}

void BusConnection::Rearm() { loop_->Rearm(); }

void BusConnection::SetDispatched(std::function<void()> dispatched) { loop_->dispatched_ = std::move(dispatched); }

std::unique_ptr<BusConnection> OpenSessionBus(const char* description) {
    EnsureApplication();
    // The session's address ($DBUS_SESSION_BUS_ADDRESS, else the user's runtime folder).
    sd_bus* bus = nullptr;
    if (sd_bus_open_user_with_description(&bus, description) < 0) return nullptr;
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<BusConnection>(new BusConnection(bus));
}

}  // namespace win16::qt
