/*
 * Gives out icons and cursors as pointers to static objects, which stay valid for the whole run,
 * and draws icons through a context's canvas.
 */
#include "gdi/icon.h"

#include <deque>

#include "gdi/dc.h"
#include "kernel/resources.h"

namespace {

// A number in place of a name is no address, so this test must come before the text is read.
bool IsNumber(LPCSTR name) { return reinterpret_cast<uintptr_t>(name) <= 0xFFFF; }

}  // namespace

HICON LoadIcon(HINSTANCE, LPCSTR name) {
    static Win16Icon application{nullptr};
    static std::deque<Win16Icon> icons;  // one handle per resource, for the whole run
    if (!name) return nullptr;
    if (IsNumber(name)) return name == IDI_APPLICATION ? &application : nullptr;
    const IconResource* res = win16::FindIconResource(name);
    if (!res) return nullptr;
    for (Win16Icon& icon : icons)
        if (icon.resource == res) return &icon;
    // A deque leaves its elements in place when it grows at the end, so handles given out earlier
    // stay valid.
    icons.push_back(Win16Icon{res});
    return &icons.back();
}

HCURSOR LoadCursor(HINSTANCE, LPCSTR name) {
    static Win16Cursor arrow{32512};
    return name == IDC_ARROW ? &arrow : nullptr;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    Win16Dc* dc = win16::FromDcHandle(hdc);
    if (!dc || !icon) return FALSE;
    if (dc->canvas) dc->canvas->Icon(x, y, icon ? icon->resource : nullptr);
    return TRUE;
}
