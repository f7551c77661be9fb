/*
 * Owns the event loop peer and substitutes one that does nothing while none is installed, so
 * callers get a usable reference without a null check.
 */
#include "driver/event_loop.h"

namespace win16::driver {
namespace {

class NoEventLoop : public EventLoopPeer {
public:
    void ProcessPending() override {}
    void Wait(int) override {}
    void WakeUp() override {}
};

std::unique_ptr<EventLoopPeer> installed;

}  // namespace

void InstallEventLoop(std::unique_ptr<EventLoopPeer> peer) { installed = std::move(peer); }

EventLoopPeer& EventLoop() {
    static NoEventLoop none;
    return installed ? *installed : none;
}

}  // namespace win16::driver
