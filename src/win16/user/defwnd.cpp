// What DefWindowProc does: for every window, and for the frames of registered classes.
#include <cctype>

#include "gdi/dc.h"
#include "kernel/strings.h"
#include "user/class.h"
#include "user/frame_window.h"
#include "user/message.h"

namespace win16 {
namespace {

bool IsKeyOrClick(UINT msg) {
    switch (msg) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
            return true;
        default:
            return false;
    }
}

}  // namespace

LRESULT Window::DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (IsKeyOrClick(msg)) {
        // Focus moves only through a dialog, never by a control itself.
        const bool tab = (msg == WM_KEYDOWN || msg == WM_KEYUP) && wParam == VK_TAB;
        // The widget gets the key or click as it came, now that the loop has let it by.
        if (driver::NativeInput* in = tab ? nullptr : CurrentInput(handle_, msg, wParam, lParam)) in->Deliver();
        return 0;
    }
    switch (msg) {
        case WM_SETTEXT:
            SetText(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
            return TRUE;
        case WM_GETTEXT:
            return CopyText(Text(), reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(Text().size());
        case WM_CLOSE:
            DestroyWindow(handle_);
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_CHAR:
            if (peer_) peer_->TypeCharacter(static_cast<unsigned char>(wParam));
            return 0;
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
            // Alt and F10 on a control work the menu of its top-level window.
            if (parent_) return TopLevel()->DefaultProc(msg, wParam, lParam);
            return 0;
        default:
            return 0;
    }
}

LRESULT FrameWindow::DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The client area is the program's own: keys and clicks do nothing there by default.
    if (IsKeyOrClick(msg) || msg == WM_CHAR) return 0;
    switch (msg) {
        case WM_ERASEBKGND: {
            const WindowClass* cls = Class();
            if (!cls || !cls->background) return 0;
            const RECT r = ClientRect();
            FillRect(reinterpret_cast<HDC>(wParam), &r, cls->background);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(Handle(), &ps);
            EndPaint(Handle(), &ps);
            return 0;
        }
        case WM_SYSCHAR:
            OpenMenuByMnemonic(static_cast<char>(std::tolower(static_cast<int>(wParam & 0xFF))));
            return 0;
        case WM_SYSKEYDOWN:
            if (wParam == VK_F4 && (lParam & (1 << 29)))
                SendMessage(Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
            else if (wParam == VK_F10)
                OpenFirstMenu();
            return 0;
        case WM_SYSKEYUP:
            if (wParam == VK_MENU && (lParam & driver::kAltAlone)) OpenFirstMenu();
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(Handle(), WM_CLOSE, 0, 0);
            return 0;
        default:
            return Window::DefaultProc(msg, wParam, lParam);
    }
}

}  // namespace win16

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    win16::Window* w = win16::FromHandle(hwnd);
    return w ? w->DefaultProc(msg, wParam, lParam) : 0;
}
