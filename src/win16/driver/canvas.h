// What a device context draws on: a window's backing image, cut to the region being
// painted. The window's peer makes it; a device context holds one.
#pragma once

#include <string>
#include <vector>

#include "win16/resource.h"
#include "win16/types.h"

namespace win16::driver {

// A font as CreateFont was asked for it.
struct FontSpec {
    int height = 0;  // > 0 cell height, < 0 character height, 0 the default size
    int width = 0;
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::string face;
};

class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void Fill(const RECT& rect, COLORREF colour) = 0;
    // Draws as DrawText does and returns the height of the text; font none: the default.
    virtual int Text(const std::string& text, const RECT& rect, UINT format, const FontSpec* font, COLORREF colour,
                     COLORREF background, bool opaque) = 0;
    // The width and height DrawText's text would take, as DT_CALCRECT gives them.
    virtual SIZE Extent(const std::string& text, UINT format, const FontSpec* font) = 0;
    // An icon's images; none: the desktop's own application icon.
    virtual void Icon(int x, int y, const IconResource* icon) = 0;
};

}  // namespace win16::driver

namespace win16 {
using driver::Canvas;
using driver::FontSpec;
}  // namespace win16
