#include <algorithm>
#include <cstring>

#include "driver/observer.h"
#include "gdi/dc.h"

using namespace win16;

namespace {

// Where a line's ink is inside its formatting rectangle, as the format places it; a
// text wider than the rectangle is cut (or ends in "...") at its edges.
RECT InkRect(const RECT& rect, UINT format, SIZE extent) {
    const int width = std::min<int>(extent.cx, rect.right - rect.left);
    const int height = std::min<int>(extent.cy, rect.bottom - rect.top);
    RECT ink = rect;
    if (format & DT_RIGHT)
        ink.left = rect.right - width;
    else if (format & DT_CENTER)
        ink.left = rect.left + (rect.right - rect.left - width) / 2;
    ink.right = ink.left + width;
    if (format & DT_BOTTOM)
        ink.top = rect.bottom - height;
    else if (format & DT_VCENTER)
        ink.top = rect.top + (rect.bottom - rect.top - height) / 2;
    ink.bottom = ink.top + height;
    return ink;
}

// Whether a text drawn there can show in the paint's region: only then is it measured.
bool InRegion(const RECT& rect, const std::vector<RECT>& region) {
    return std::any_of(region.begin(), region.end(), [&rect](const RECT& r) {
        return rect.left < r.right && r.left < rect.right && rect.top < r.bottom && r.top < rect.bottom;
    });
}

}  // namespace

int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
    Win16Dc* dc = FromDcHandle(hdc);
    if (!dc || !text || !rect) return 0;
    const size_t length = count < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(count));
    const std::string s(text, length);
    const FontSpec* font = SelectedFont(*dc);
    if (format & DT_CALCRECT) {
        if (!dc->canvas) return 0;
        const SIZE extent = dc->canvas->Extent(s, format, font);
        rect->right = rect->left + extent.cx;
        rect->bottom = rect->top + extent.cy;
        return extent.cy;
    }
    if (dc->painting) {
        driver::Observed().TextPainted(dc->hwnd, s, *rect, format, font ? font->height : 0,
                                       font ? font->weight : FW_NORMAL);
        if (InRegion(*rect, dc->region)) {
            const RECT ink = dc->canvas ? InkRect(*rect, format, dc->canvas->Extent(s, format, font)) : *rect;
            dc->drawn.push_back(driver::DrawnText{s, ink});
        }
    }
    if (!dc->canvas) return 0;
    return dc->canvas->Text(s, *rect, format, font, dc->text, dc->background, dc->backgroundMode == OPAQUE);
}
