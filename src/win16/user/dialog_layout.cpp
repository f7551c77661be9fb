/*
 * Turns a template's dialog units into pixel rectangles and moves a finished frame onto the work
 * area. LayOutDialog passes the dialog's rectangle and then each control's through
 * DialogUnitsToPixels, so they all share one rounding rule. KeepOnScreen works on pixels alone and
 * keeps the frame's size.
 */
#include "user/dialog_layout.h"

#include <algorithm>

namespace win16 {
namespace {

// a * b / c rounded to the nearest, halves away from zero.
int MulDiv(int a, int b, int c) {
    // Widened before multiplying, so the product of two large ints does not overflow.
    long long product = static_cast<long long>(a) * b;
    long long half = c / 2;
    // Division truncates toward zero, so the half is added on the side of the product's sign: 2 *
    // 7 / 4 gives (14 + 2) / 4 = 4, and -2 gives -4. This relies on a positive c.
    long long rounded = product >= 0 ? (product + half) / c : (product - half) / c;
    return static_cast<int>(rounded);
}

}  // namespace

RECT DialogUnitsToPixels(int x, int y, int cx, int cy, DialogBaseUnits units) {
    RECT r;
    r.left = MulDiv(x, units.x, 4);
    r.top = MulDiv(y, units.y, 8);
    // Sizes scale on their own, so equal sizes stay equal wherever they stand.
    r.right = r.left + MulDiv(cx, units.x, 4);
    r.bottom = r.top + MulDiv(cy, units.y, 8);
    return r;
}

DialogGeometry LayOutDialog(const DialogResource& dialog, DialogBaseUnits units) {
    DialogGeometry g;
    RECT frame = DialogUnitsToPixels(dialog.x, dialog.y, dialog.cx, dialog.cy, units);
    // The dialog's position becomes the offset alone; the control rectangles are not shifted by
    // it.
    g.offset = {frame.left, frame.top};
    g.clientWidth = frame.right - frame.left;
    g.clientHeight = frame.bottom - frame.top;
    // A negative count would turn into a huge size_t here; as 0 it reserves nothing, and the loop
    // below does not run.
    g.controls.reserve(static_cast<size_t>(std::max(dialog.controlCount, 0)));
    for (int i = 0; i < dialog.controlCount; ++i) {
        const DialogControlResource& c = dialog.controls[i];
        g.controls.push_back(DialogUnitsToPixels(c.x, c.y, c.cx, c.cy, units));
    }
    return g;
}

RECT KeepOnScreen(const RECT& frame, const RECT& workArea) {
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // The left limit is applied last so that it wins. On a work area from 0 to 800, a frame 300
    // wide at 700 moves to 500; one 1000 wide gets -200 from the min and then 0 from the max.
    const int x = std::max(std::min(frame.left, workArea.right - width), workArea.left);
    const int y = std::max(std::min(frame.top, workArea.bottom - height), workArea.top);
    return RECT{x, y, x + width, y + height};
}

}  // namespace win16
