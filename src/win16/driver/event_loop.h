// The desktop's event loop, as the program's queue waits in it. The queue (user/message.cpp)
// decides what to wait for and how long; the peer only waits and delivers the desktop's
// events, which reach the API side through the events of the other peers.
#pragma once

#include <memory>

namespace win16::driver {

class EventLoopPeer {
public:
    virtual ~EventLoopPeer() = default;
    // Delivers the desktop events that are pending, without waiting.
    virtual void ProcessPending() = 0;
    // Waits until a desktop event arrives or the time is up (-1: no limit), and delivers it.
    virtual void Wait(int milliseconds) = 0;
    // Ends a wait at once: the program's queue has something.
    virtual void WakeUp() = 0;
};

// Installed once at start-up by the toolkit side.
void InstallEventLoop(std::unique_ptr<EventLoopPeer> peer);
// A loop that delivers nothing and never waits while none is installed.
EventLoopPeer& EventLoop();

}  // namespace win16::driver
