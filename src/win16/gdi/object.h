// Fonts and brushes behind HGDIOBJ. An HGDIOBJ is the object's number
// (kernel/handle_table.h), not its address.
#pragma once

#include "driver/canvas.h"
#include "win16/gdi.h"

struct Win16GdiObject {
    enum class Kind { Font, Brush } kind;
    win16::FontSpec font;  // of a font
    COLORREF colour = 0;   // of a brush
};

namespace win16 {

// The live object of a handle, or none.
Win16GdiObject* FromGdiHandle(HGDIOBJ object);
// The font a device context holds before the program selects one: the default size.
HFONT DefaultFont();
// The colour a brush paints: a solid brush's own, or the system colour of a brush
// given as a colour index plus one, as window classes may.
COLORREF BrushColor(HBRUSH brush);

}  // namespace win16
