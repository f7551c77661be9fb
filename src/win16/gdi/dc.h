// Device contexts: the drawing state and the canvas of a window. An HDC is the device
// context's number (kernel/handle_table.h), not its address.
#pragma once

#include <memory>
#include <vector>

#include "driver/canvas.h"
#include "driver/window.h"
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
    // A paint's: its region, and the texts drawn, for the window's off-screen model.
    std::vector<RECT> region;
    std::vector<win16::driver::DrawnText> drawn;
};

namespace win16 {

HDC MakeDc(HWND hwnd, std::unique_ptr<Canvas> canvas, bool painting);
void FreeDc(HDC hdc);
// The live device context of a handle, or none.
Win16Dc* FromDcHandle(HDC hdc);
// The font a device context draws with; none for the default.
const FontSpec* SelectedFont(const Win16Dc& dc);

}  // namespace win16
