/*
 * Measures or draws a string with the font, colours and background mode stored in a device
 * context.
 */
#include <cstring>

#include "driver/observer.h"
#include "gdi/dc.h"

using namespace win16;

int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
    Win16Dc* dc = FromDcHandle(hdc);
    if (!dc || !text || !rect) return 0;
    // A positive count is only an upper limit: "abc" with count 10 gives 3, with count 2 gives 2.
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
    // This comes before the canvas test, so painting is reported even for a context without a
    // canvas.
    if (dc->painting)
        driver::Observed().TextPainted(dc->hwnd, s, *rect, format, font ? font->height : 0,
                                       font ? font->weight : FW_NORMAL);
    if (!dc->canvas) return 0;
    return dc->canvas->Text(s, *rect, format, font, dc->text, dc->background, dc->backgroundMode == OPAQUE);
}
