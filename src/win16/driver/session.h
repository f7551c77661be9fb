// The end of the desktop session: the session manager's question and the termination
// signals. The API side (user/session.cpp) answers through SessionEvents what its windows
// say; the peer only listens to the desktop.
#pragma once

#include <memory>

namespace win16::driver {

class SessionEvents {
public:
    // The session manager asks whether the session may end; false when a window refused.
    virtual bool EndAsked() = 0;
    // The outcome of the question: whether the session ends.
    virtual void EndTold(bool ending) = 0;
    // A termination signal arrived: the program ends as at the end of the session.
    virtual void Terminated() = 0;

protected:
    ~SessionEvents() = default;
};

class SessionPeer {
public:
    virtual ~SessionPeer() = default;
    // Starts listening (once); later calls change nothing.
    virtual void Watch(SessionEvents& events) = 0;
};

// Installed once at start-up by the toolkit side; without one no session end is heard.
void InstallSessionPeer(std::unique_ptr<SessionPeer> peer);
SessionPeer* Session();

}  // namespace win16::driver
