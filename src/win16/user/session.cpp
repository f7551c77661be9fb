/*
 * Carries the desktop's end-of-session question and verdict to the top-level windows as sent
 * messages. The driver's session calls a listener, which either passes on the question and the
 * verdict separately or, on termination, runs both in turn and then posts the quit message if no
 * window refused.
 */
#include "user/session.h"

#include "driver/session.h"
#include "user/window.h"

namespace win16 {

bool AskEndSession() {
    for (Window* w : TopLevelWindows()) {
        const HWND hwnd = w->Handle();
        // The first window to return 0 ends the round, so those after it are not asked.
        if (IsWindow(hwnd) && !SendMessage(hwnd, WM_QUERYENDSESSION, 0, 0)) return false;
    }
    return true;
}

void TellEndSession(bool ending) {
    for (Window* w : TopLevelWindows()) {
        const HWND hwnd = w->Handle();
        if (IsWindow(hwnd)) SendMessage(hwnd, WM_ENDSESSION, ending, 0);
    }
}

namespace {

class SessionListener final : public driver::SessionEvents {
public:
    bool EndAsked() override { return AskEndSession(); }
    void EndTold(bool ending) override { TellEndSession(ending); }

    void Terminated() override {
        if (asking_) return;  // a question of the program may run its own loop meanwhile
        asking_ = true;
        const bool ending = AskEndSession();
        // Told after a refusal too, with false, so windows that had already agreed learn that the
        // session goes on.
        TellEndSession(ending);
        asking_ = false;
        if (ending) PostQuitMessage(0);
    }

private:
    bool asking_ = false;
};

}  // namespace

void WatchSessionEnd() {
    // Static, so the listener is still there whenever the session calls it after this function
    // returns.
    static SessionListener listener;
    if (driver::SessionPeer* session = driver::Session()) session->Watch(listener);
}

}  // namespace win16
