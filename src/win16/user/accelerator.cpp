#include "user/accelerator.h"

#include <deque>

#include "kernel/resources.h"
#include "user/message.h"
#include "user/window.h"

struct Win16Accel {
    const AcceleratorResource* resource;
};

namespace win16 {
namespace {

std::deque<Win16Accel>& Tables() {
    static std::deque<Win16Accel> tables;  // one handle per resource, for the whole run
    return tables;
}

HACCEL lastLoaded = nullptr;

bool Valid(HACCEL accel) {
    for (Win16Accel& t : Tables())
        if (&t == accel) return true;
    return false;
}

// Whether Shift, Ctrl and Alt are as the entry asks: the key messages carry Alt
// themselves; Shift and Ctrl are read from the keyboard.
bool ModifiersMatch(BYTE flags, bool alt) {
    return ((flags & FALT) != 0) == alt && ((flags & FCONTROL) != 0) == KeyIsDown(VK_CONTROL) &&
           ((flags & FSHIFT) != 0) == KeyIsDown(VK_SHIFT);
}

bool Matches(const AcceleratorResourceEntry& e, const MSG& msg) {
    const bool alt = (msg.lParam & (1 << 29)) != 0;
    if (e.flags & FVIRTKEY) {
        if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
        return msg.wParam == e.key && ModifiersMatch(e.flags, alt);
    }
    // A character entry matches the character typed; with FALT only as typed with Alt.
    if (msg.message != WM_CHAR && msg.message != WM_SYSCHAR) return false;
    if (msg.wParam != e.key) return false;
    return ((e.flags & FALT) != 0) == (msg.message == WM_SYSCHAR);
}

}  // namespace

HACCEL LastLoadedAccelerators() { return lastLoaded; }

}  // namespace win16

using namespace win16;

HACCEL LoadAccelerators(HINSTANCE, LPCSTR name) {
    const AcceleratorResource* res = FindAcceleratorResource(name);
    if (!res) return nullptr;
    for (Win16Accel& t : Tables())
        if (t.resource == res) return lastLoaded = &t;
    Tables().push_back(Win16Accel{res});
    return lastLoaded = &Tables().back();
}

int TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg) {
    if (!msg || !Valid(accel) || !IsWindow(hwnd)) return 0;
    const AcceleratorResource& table = *accel->resource;
    for (int i = 0; i < table.entryCount; ++i) {
        const AcceleratorResourceEntry& e = table.entries[i];
        if (!Matches(e, *msg)) continue;
        // The command arrives as a menu's would; the bar is not highlighted, with or
        // without FNOINVERT, since nothing here highlights it.
        SendMessage(hwnd, WM_COMMAND, e.id, MAKELPARAM(0, 1));
        return 1;
    }
    return 0;
}
