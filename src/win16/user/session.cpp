#include "user/session.h"

#include "user/recording.h"
#include "user/window.h"
#include "win16/automation.h"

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

namespace automation {

bool QueryEndSession() {
    win16::NoteAutomation();
    const bool ending = win16::AskEndSession();
    win16::TellEndSession(ending);
    return ending;
}

}  // namespace automation
