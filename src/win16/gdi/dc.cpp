/*
 * Keeps the live device contexts in one table and changes their drawing state. MakeDc enters a
 * context and gives its handle, each API call looks that handle up again, and FreeDc drops the
 * entry. The Set calls and SelectObject only store values that DrawText reads later, while
 * FillRect paints at once.
 */
#include "gdi/dc.h"

#include <utility>

#include "kernel/handle_table.h"

namespace win16 {
namespace {

HandleTable<HDC, Win16Dc>& Dcs() {
    static HandleTable<HDC, Win16Dc> dcs;
    return dcs;
}

}  // namespace

HDC MakeDc(HWND hwnd, std::unique_ptr<Canvas> canvas, bool painting) {
    auto dc = std::make_unique<Win16Dc>();
    dc->hwnd = hwnd;
    dc->canvas = std::move(canvas);
    dc->painting = painting;
    return Dcs().Add(std::move(dc));
}

void FreeDc(HDC hdc) { Dcs().Remove(hdc); }

Win16Dc* FromDcHandle(HDC hdc) { return Dcs().Find(hdc); }

const FontSpec* SelectedFont(const Win16Dc& dc) {
    // The default font gives the same null as a font deleted while selected, so callers handle
    // both alike.
    if (dc.font == DefaultFont()) return nullptr;
    const Win16GdiObject* o = FromGdiHandle(dc.font);
    return o && o->kind == Win16GdiObject::Kind::Font ? &o->font : nullptr;
}

}  // namespace win16

using namespace win16;

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    Win16Dc* dc = FromDcHandle(hdc);
    const Win16GdiObject* o = FromGdiHandle(object);
    if (!dc || !o) return nullptr;
    if (o->kind != Win16GdiObject::Kind::Font) return nullptr;  // brushes are passed to FillRect
    return std::exchange(dc->font, object);
}

COLORREF SetBkColor(HDC hdc, COLORREF colour) {
    Win16Dc* dc = FromDcHandle(hdc);
    // The mask drops the top byte: 0x12345678 is stored as 0x00345678. A result of 0 can also be a
    // previous black.
    return dc ? std::exchange(dc->background, colour & 0x00FFFFFF) : 0;
}

COLORREF SetTextColor(HDC hdc, COLORREF colour) {
    Win16Dc* dc = FromDcHandle(hdc);
    return dc ? std::exchange(dc->text, colour & 0x00FFFFFF) : 0;
}

int SetBkMode(HDC hdc, int mode) {
    Win16Dc* dc = FromDcHandle(hdc);
    // The modes are 1 and 2, so 0 can only mean failure.
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    return std::exchange(dc->backgroundMode, mode);
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    Win16Dc* dc = FromDcHandle(hdc);
    if (!dc || !rect || !brush) return 0;
    if (dc->canvas) dc->canvas->Fill(*rect, BrushColor(brush));
    return 1;
}
