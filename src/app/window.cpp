// The main window: its class, its creation with the three buttons, and its procedure.
#include "app/app.h"
#include "res/kbx.h"

BOOL RegisterMainWindowClass(HINSTANCE instance) {
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = MainWindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, "KBX");
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);  // the desktop's, as it is now
    wc.lpszMenuName = "KBX";
    wc.lpszClassName = "KBX";
    return RegisterClass(&wc) != 0;
}

// The window is created without WS_VISIBLE, so it stays hidden until StartProgram or
// ApplyTimerRecord shows it. Messages handled during CreateWindow run before the buttons exist.
HWND CreateMainWindow(HINSTANCE instance) {
    HWND hwnd =
        CreateWindow("KBX", "Kobaltix", WS_OVERLAPPED | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                     CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, NULL, NULL, instance, NULL);
    if (hwnd) CreateButtons(hwnd, instance);
    return hwnd;
}

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            OnSize(hwnd);
            return 0;
        case WM_MOVE:
            OnMove(hwnd);
            return 0;
        case WM_GETMINMAXINFO:
            OnGetMinMaxInfo(lParam);
            return 0;
        case WM_PAINT:
            OnPaint(hwnd);
            return 0;
        case WM_TIMER:
            // ApplyTimerRecord also posts this message once by hand, so a tick can arrive while
            // the timer is stopped.
            if (wParam == TICK_TIMER) {
                OnTick(hwnd);
                CheckIdleTime(hwnd);
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            OnDoubleClick(hwnd, lParam);
            return 0;
        case WM_COMMAND:
            return OnCommand(hwnd, wParam, lParam);
        case WM_CLOSE:
            // DefWindowProc would destroy the window on WM_CLOSE; returning 0 leaves that decision
            // to OnClose.
            OnClose(hwnd);
            return 0;
        case WM_QUERYENDSESSION:
            // The result is the answer to the system: FALSE refuses the end of the session.
            return OnQueryEndSession(hwnd);
        case WM_TRAYICON:
            OnTrayIcon(hwnd, lParam);
            return 0;
        case WM_DESTROY:
            OnDestroy(hwnd);
            return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
