// A connection to the session bus served on the main thread's event loop: its calls
// are dispatched, and what is sent goes out, without a thread of its own.
#pragma once

#include <systemd/sd-bus.h>

#include <functional>
#include <memory>

namespace win16::qt {

class BusLoop;

// One connection; closing it flushes what was sent before.
class BusConnection {
public:
    ~BusConnection();
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    sd_bus* get() const { return bus_; }
    // Sends a message from outside a dispatch; what the socket does not take at once
    // goes out when it can.
    bool Send(sd_bus_message* message);
    // Call after anything else was queued outside a dispatch (a call's send).
    void Rearm();
    // Runs after each dispatch, once sd-bus has returned, so that what it runs may wait
    // for answers on this connection too; it must not destroy the connection. Replaces
    // the one before; empty for none.
    void SetDispatched(std::function<void()> dispatched);

private:
    friend std::unique_ptr<BusConnection> OpenSessionBus(const char* description);
    explicit BusConnection(sd_bus* bus);
    sd_bus* bus_;
    std::unique_ptr<BusLoop> loop_;
};

// A new connection of its own to the session bus, named for what it is for in the
// bus's diagnostics; null when the bus cannot be reached.
std::unique_ptr<BusConnection> OpenSessionBus(const char* description);

}  // namespace win16::qt
