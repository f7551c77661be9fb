// Icons and cursors behind HICON and HCURSOR.
#pragma once

#include "win16/resource.h"

struct Win16Icon {
    const IconResource* resource;  // none: the desktop's own application icon
};

struct Win16Cursor {
    int shape;  // the stock cursor's number
};
