// Device contexts: the drawing state and the canvas of a window. An HDC is the device
// context's number (kernel/handle_table.h), not its address.
#pragma once

#include <memory>

#include "driver/canvas.h"
#include "gdi/object.h"
#include "win16/gdi.h"
#include "win16/user.h"

struct Win16Dc {
    HWND hwnd = nullptr;
    std::unique_ptr<win16::Canvas> canvas;
    COLORREF background = 0x00FFFFFF;
    COLORREF text = 0;
    int backgroundMode = OPAQUE;
    HFONT font = win16::DefaultFont();
    bool painting = false;  // made by BeginPaint
};

namespace win16 {

HDC MakeDc(HWND hwnd, std::unique_ptr<Canvas> canvas, bool painting);
void FreeDc(HDC hdc);
// The live device context of a handle, or none.
Win16Dc* FromDcHandle(HDC hdc);
// The font a device context draws with; none for the default.
const FontSpec* SelectedFont(const Win16Dc& dc);

}  // namespace win16
