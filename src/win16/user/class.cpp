/*
 * Keeps the program's window classes in one list for the whole run and finds them by name without
 * regard to case.
 */
#include "user/class.h"

#include <strings.h>

#include <deque>

namespace win16 {
namespace {

std::deque<WindowClass>& Classes() {
    static std::deque<WindowClass> classes;  // deque: a class keeps its address
    return classes;
}

}  // namespace

const WindowClass* FindClass(const char* name) {
    if (!name) return nullptr;
    for (const WindowClass& c : Classes())
        if (strcasecmp(c.name.c_str(), name) == 0) return &c;
    return nullptr;
}

}  // namespace win16

WORD RegisterClass(const WNDCLASS* wc) {
    using namespace win16;
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || !*wc->lpszClassName) return 0;
    if (reinterpret_cast<uintptr_t>(wc->lpszClassName) <= 0xFFFF) return 0;  // names only
    // A name already taken is refused, also in other letter case: after "Main", registering "MAIN"
    // gives 0.
    if (FindClass(wc->lpszClassName)) return 0;
    std::string menu;
    if (wc->lpszMenuName && reinterpret_cast<uintptr_t>(wc->lpszMenuName) > 0xFFFF) menu = wc->lpszMenuName;
    Classes().push_back(WindowClass{wc->lpszClassName, wc->style, wc->lpfnWndProc, wc->hInstance, wc->hIcon,
                                    wc->hCursor, wc->hbrBackground, menu});
    // The count already includes the new class, so the first one gets 0xC001 and the second
    // 0xC002.
    return static_cast<WORD>(0xC000 + Classes().size());
}
