// Where a dialog template puts the dialog and its controls, in pixels. A template
// measures in dialog units: a quarter of the dialog font's average character width
// across, an eighth of its character height down.
#pragma once

#include <vector>

#include "win16/resource.h"

namespace win16 {

struct DialogBaseUnits {
    int x;  // average character width, pixels
    int y;  // character height, pixels
};

RECT DialogUnitsToPixels(int x, int y, int cx, int cy, DialogBaseUnits units);

struct DialogGeometry {
    POINT offset;  // of the dialog's client area from the owner's client origin
    int clientWidth, clientHeight;
    std::vector<RECT> controls;  // in the dialog's client coordinates, template order
};

DialogGeometry LayOutDialog(const DialogResource& dialog, DialogBaseUnits units);

// The frame moved as little as needed to lie on the work area; a frame larger than the
// work area keeps its top-left corner, and so its caption, on it.
RECT KeepOnScreen(const RECT& frame, const RECT& workArea);

}  // namespace win16
