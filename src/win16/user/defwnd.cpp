#include "user/window.h"

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    win16::Window* w = win16::FromHandle(hwnd);
    return w ? w->DefaultProc(msg, wParam, lParam) : 0;
}
