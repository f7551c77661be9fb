#include "user/session.h"

#include "user/window.h"

namespace win16 {

bool AskEndSession() {
    for (Window* w : TopLevelWindows()) {
        const HWND hwnd = w->Handle();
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

}  // namespace win16
