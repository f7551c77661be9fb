// The window operations of the API, over the window objects and their registry.
#include "kernel/strings.h"
#include "user/class.h"
#include "user/frame_window.h"
#include "user/menu.h"
#include "user/modal.h"
#include "user/window.h"

using namespace win16;

// Turns handles into window objects with FromHandle and carries out each operation on the object,
// so an unknown handle ends in a failure value, an empty result or no action. A window enters the
// registry through Adopt in CreateWindow and leaves it through Retire in DestroyWindow. In
// between, Call runs the window's own message handling before returning. Such a handler may
// destroy the window, which is why creation checks the handle again before going on.
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE, LPVOID param) {
    // Values up to 0xFFFF are class atoms rather than pointers, and reading one as a string would
    // fault, so they are refused before FindClass.
    if (!className || reinterpret_cast<uintptr_t>(className) <= 0xFFFF) return nullptr;
    Window* parentWindow = FromHandle(parent);
    if (parent && !parentWindow) return nullptr;
    const bool child = (style & WS_CHILD) != 0;
    if (child && !parentWindow) return nullptr;

    CreateParams p;
    p.cls = FindClass(className);
    p.className = className;
    p.text = windowName ? windowName : "";
    p.style = style;
    p.x = x, p.y = y, p.width = width, p.height = height;
    p.parent = child ? parentWindow : nullptr;
    p.param = param;
    // The menu argument has two meanings: for a child it carries the control's id, for a top-level
    // window a menu handle, with the class's menu as the fallback.
    if (child) {
        p.id = static_cast<int>(reinterpret_cast<uintptr_t>(menu));
    } else {
        p.menu = menu;
        if (!p.menu && p.cls && !p.cls->menuName.empty()) p.menu = LoadMenuResource(p.cls->menuName.c_str());
    }

    // A registered class makes a top-level frame, an unregistered name makes a child control. The
    // other two combinations leave this empty and creation fails.
    std::unique_ptr<Window> made;
    if (p.cls && !child)
        made = std::make_unique<FrameWindow>(p);
    else if (!p.cls && child)
        made = MakeControl(p);
    if (!made) return nullptr;

    const HWND hwnd = Adopt(std::move(made));
    Window* w = FromHandle(hwnd);
    CREATESTRUCT cs{param,      nullptr,  p.menu, parent, height, width, y, x, static_cast<LONG>(style),
                    windowName, className};
    // A result of -1 from WM_CREATE refuses the window, which by now is registered and so must go
    // through the full DestroyWindow.
    if (w->Call(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The WM_CREATE handler may have destroyed the window itself. The handle is asked, because w
    // could then point to a dead object.
    if (!IsWindow(hwnd)) return nullptr;
    if (style & WS_VISIBLE) w->Show(child ? SW_SHOW : SW_SHOWNORMAL);
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    // When BeginDestroy returns false the call stops here, with no WM_DESTROY sent and nothing
    // retired.
    if (!w || !w->BeginDestroy()) return FALSE;
    w->Call(WM_DESTROY, 0, 0);
    // The parent hears WM_DESTROY while its children still exist. The loop walks a copy of the
    // list, since destroying a child can change the original.
    for (Window* c : std::vector<Window*>(w->Children())) DestroyWindow(c->Handle());
    Retire(w);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FromHandle(hwnd) != nullptr; }

BOOL ShowWindow(HWND hwnd, int cmdShow) {
    Window* w = FromHandle(hwnd);
    if (!w) return FALSE;
    const bool was = w->IsShown();
    w->Show(cmdShow);
    return was;
}

// A window that a modal dialog or message box holds off brings that one along on top,
// as a click on it would.
BOOL BringWindowToTop(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w) return FALSE;
    w->BringToTop();
    if (Window* modal = FromHandle(ActiveModalWindow()); modal && modal != w) modal->BringToTop();
    return TRUE;
}

void UpdateWindow(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (w && w->PaintsItself() && !w->Paint().Empty() && w->IsShown()) w->Call(WM_PAINT, 0, 0);
}

void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    if (Window* w = FromHandle(hwnd)) w->Move(x, y, width, height);
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = FromHandle(hwnd);
    if (!w) return FALSE;
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST) w->SetTopmost(true);
        if (insertAfter == HWND_NOTOPMOST) w->SetTopmost(false);
    }
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        RECT r = w->WindowRect();
        if (Window* parent = w->Parent()) {
            const POINT o = parent->ClientOrigin();
            // Move takes a child's position relative to its parent's client area. With that origin
            // at (100, 50), a window at (110, 70) on screen becomes (10, 20).
            r = RECT{r.left - o.x, r.top - o.y, r.right - o.x, r.bottom - o.y};
        }
        if (!(flags & SWP_NOMOVE)) r = RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
        // The size comes after the position because it is measured from the new left and top.
        // Under SWP_NOMOVE, (10, 20) with cx 200 and cy 40 gives right 210 and bottom 60.
        if (!(flags & SWP_NOSIZE)) r.right = r.left + cx, r.bottom = r.top + cy;
        w->Move(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    return TRUE;
}

void SetWindowText(HWND hwnd, LPCSTR text) { SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    if (!IsWindow(hwnd)) {
        CopyText("", buffer, size);
        return 0;
    }
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

void GetClientRect(HWND hwnd, LPRECT rect) {
    if (!rect) return;
    Window* w = FromHandle(hwnd);
    *rect = w ? w->ClientRect() : RECT{0, 0, 0, 0};
}

void GetWindowRect(HWND hwnd, LPRECT rect) {
    if (!rect) return;
    Window* w = FromHandle(hwnd);
    *rect = w ? w->WindowRect() : RECT{0, 0, 0, 0};
}

void ScreenToClient(HWND hwnd, LPPOINT point) {
    Window* w = FromHandle(hwnd);
    if (!w || !point) return;
    const POINT o = w->ClientOrigin();
    point->x -= o.x;
    point->y -= o.y;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && w->IsMinimized();
}

BOOL IsZoomed(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && w->IsMaximized();
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = FromHandle(hwnd);
    if (!w) return FALSE;
    const bool wasDisabled = !w->IsEnabled();
    // Already in the requested state: neither the focus nor WM_ENABLE is touched. The result tells
    // whether the window was disabled before, not whether the call succeeded.
    if (wasDisabled == !enable) return wasDisabled;
    w->SetEnabled(enable != FALSE);
    if (!enable && GetFocus() == hwnd) NoteFocus(nullptr);
    w->Call(WM_ENABLE, enable != FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && w->IsEnabled();
}

HWND SetFocus(HWND hwnd) {
    const HWND previous = GetFocus();
    if (!hwnd) {
        NoteFocus(nullptr);
        return previous;
    }
    Window* w = FromHandle(hwnd);
    // An unknown handle leaves the focus where it was, whereas a null one above clears it.
    if (!w) return nullptr;
    w->Focus();
    NoteFocus(hwnd);
    return previous;
}

HWND GetParent(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && w->Parent() ? w->Parent()->Handle() : nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && w->Parent() ? w->Id() : 0;
}

HMENU GetMenu(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w ? w->Menu() : nullptr;
}
