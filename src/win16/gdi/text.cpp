#include <cstring>

#include "gdi/dc.h"
#include "user/recording.h"

using namespace win16;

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
    if (dc->painting && AutomationActive() && !PaintLog().empty() && PaintLog().back().hwnd == dc->hwnd)
        PaintLog().back().texts.push_back(
            automation::DrawTextRecord{s, *rect, format, font ? font->height : 0, font ? font->weight : FW_NORMAL});
    if (!dc->canvas) return 0;
    return dc->canvas->Text(s, *rect, format, font, dc->text, dc->background, dc->backgroundMode == OPAQUE);
}
