// The invalid region and the paint cycle of a window that paints itself.
#include <algorithm>

#include "driver/observer.h"
#include "gdi/dc.h"
#include "user/window.h"

using namespace win16;

// With no window given it marks each top-level window and still reports success, even when there
// is none. Child windows are not visited here.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd) {
        for (Window* w : TopLevelWindows()) w->Invalidate(rect, erase != FALSE);
        return TRUE;
    }
    Window* w = FromHandle(hwnd);
    if (!w) return FALSE;
    w->Invalidate(rect, erase != FALSE);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    Window* w = FromHandle(hwnd);
    if (!w || !ps) return nullptr;
    PaintState& paint = w->Paint();
    // A copy, not a reference: Clear below empties the vector that Rects refers to, while the
    // canvas and the DC still need these rectangles.
    const std::vector<RECT> region = paint.Rects();
    const bool erase = paint.Erase();
    const RECT bounds = paint.Bounds();
    paint.Clear();  // painting validates the region, whatever the procedure draws
    const HDC hdc = MakeDc(hwnd, w->OpenCanvas(&region), true);
    FromDcHandle(hdc)->region = region;
    driver::Observed().PaintBegun(hwnd, bounds, erase);
    ps->hdc = hdc;
    ps->rcPaint = bounds;
    // WM_ERASEBKGND goes out only if an erase was asked for; fErase stays true when the procedure
    // answered 0, which leaves the background to the caller.
    ps->fErase = erase && !w->Call(WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
    return hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps) return;
    const Win16Dc* dc = FromDcHandle(ps->hdc);
    Window* w = FromHandle(hwnd);
    // Must come before FreeDc, as the region and the drawn texts are read from the DC.
    if (dc && dc->painting && w && dc->hwnd == hwnd) w->TextsPainted(dc->region, dc->drawn);
    FreeDc(ps->hdc);
}

HDC GetDC(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w) return nullptr;
    return MakeDc(hwnd, w->OpenCanvas(nullptr), false);
}

int ReleaseDC(HWND, HDC hdc) {
    if (!FromDcHandle(hdc)) return 0;
    FreeDc(hdc);
    return 1;
}

// Right and bottom are outside: with left 0 and right 10, x = 9 is in and x = 10 is not.
BOOL PtInRect(const RECT* rect, POINT point) {
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}
