// Windows, messages, timers, menus, accelerators, painting, dialogs, message
// boxes, the clipboard and help.
#pragma once

#include "win16/types.h"

// Window messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_GETMINMAXINFO 0x0024
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
// Numbers from here up belong to the window class, so the control messages below are offsets from
// it and may coincide: EM_SETSEL and BM_SETCHECK are both 0x0401. The receiving window's class
// decides the meaning, so a message sent to the wrong kind of control is misread rather than
// rejected.
#define WM_USER 0x0400

// WM_SYSCOMMAND commands.
#define SC_CLOSE 0xF060

// Mouse message key states (wParam).
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008

// WM_SIZE kinds.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_MAXIMIZE 0x01000000L
// Equal to WS_BORDER | WS_DLGFRAME. A test for a caption must compare both bits, (style &
// WS_CAPTION) == WS_CAPTION, since a plain border alone already makes the masked value nonzero.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. The bits mean grouping and
// tab stops on a dialog's controls, and caption boxes on a framed window.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define DS_MODALFRAME 0x0080L

// The literal does not fit a signed int, hence the cast. The result is the lowest int,
// -2147483648, which no sensible position or size uses.
#define CW_USEDEFAULT (static_cast<int>(0x80000000))

// Control styles.
#define BS_PUSHBUTTON 0x00L
#define BS_DEFPUSHBUTTON 0x01L
#define BS_CHECKBOX 0x02L
// The button kinds are numbers, not flags: 0x03 is also BS_DEFPUSHBUTTON | BS_CHECKBOX. Mask out
// the kind and compare it whole; testing single bits would take this for a default push button.
#define BS_AUTOCHECKBOX 0x03L
#define BS_RADIOBUTTON 0x04L
#define BS_AUTORADIOBUTTON 0x09L
#define ES_LEFT 0x0000L
#define ES_AUTOHSCROLL 0x0080L
#define SS_LEFT 0x00L
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ICON 0x03L
#define SS_BLACKRECT 0x04L

// Control messages and notifications.
#define EM_SETSEL (WM_USER + 1)
#define EM_LIMITTEXT (WM_USER + 21)
#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_SETSTYLE (WM_USER + 4)
#define EN_CHANGE 0x0300
#define BN_CLICKED 0

// Show commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

// SetWindowPos.
#define HWND_TOP (reinterpret_cast<HWND>(0))
// These two are marker values, not windows. Compare them before treating insertAfter as a handle,
// and never follow them as pointers.
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))
// The SWP flags say what to leave alone. With flags of 0, SetWindowPos applies position, size and
// stacking order together, so a caller wanting one change must mask the others.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010

// Menus.
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
// Zero, like MF_BYCOMMAND, so it cannot be found with &; it is the absence of MF_CHECKED.
// CheckMenuItem takes how to find the item and its new state in one value: MF_BYPOSITION |
// MF_CHECKED is 0x0408.
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_POPUP 0x0010
#define MF_SEPARATOR 0x0800
#define MF_HELP 0x4000
#define MF_END 0x0080

// Accelerator entry flags.
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

// Virtual keys.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F10 0x79
#define VK_F12 0x7B
// 'A'..'Z' and '0'..'9' are their own virtual keys.

// Message boxes.
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x0020
// The icon is a number in the 0x00F0 digit, not a set of bits: 0x0030 is also MB_ICONHAND |
// MB_ICONQUESTION. Buttons, icon, default button and modality each have their own hex digit, so
// MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 gives 0x0124.
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// System colours.
#define COLOR_WINDOW 5
#define COLOR_WINDOWTEXT 8
#define COLOR_BTNFACE 15

// Stock cursors and icons, by number.
#define IDC_ARROW MAKEINTRESOURCE(32512)
// The same number as IDC_ARROW. LoadIcon and LoadCursor tell them apart, so passing one to the
// other's loader compiles without complaint.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)

// WinHelp commands.
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
// Here WinHelp's data is the address of a keyword string, while for HELP_CONTEXT it is a plain
// number; its uintptr_t type has room for either.
#define HELP_PARTIALKEY 0x0105

// Predefined clipboard formats.
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_PENDATA 10
#define CF_RIFF 11
#define CF_WAVE 12

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// Unlike a WNDPROC, a dialog procedure returns whether it handled the message, and it does not
// call DefWindowProc for the rest.
typedef BOOL(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT, DWORD);

typedef struct tagWNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASS;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

// What WM_CREATE carries in lParam.
// What WM_GETMINMAXINFO asks in lParam: the smallest outer size the user can give the
// window by dragging its frame (0: no limit of the program's). The program's own moves
// are not limited.
typedef struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
} MINMAXINFO;

// WM_CREATE's lParam points to this. The fields run in the reverse order of CreateWindow's
// parameters, so cy comes before cx and y before x; fill them by name, not by position.
typedef struct tagCREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    // Signed, while CreateWindow takes a DWORD: WS_POPUP sets the top bit, so a popup's style
    // reads as negative here. Test bits rather than comparing sizes.
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
} CREATESTRUCT, *LPCREATESTRUCT;

// BeginPaint fills this and EndPaint needs the same one back. A nonzero fErase leaves erasing the
// background to the painter.
typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
} PAINTSTRUCT, *LPPAINTSTRUCT;

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Classes and windows.
WORD RegisterClass(const WNDCLASS* wc);
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmdShow);
void UpdateWindow(HWND hwnd);
void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
void SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int size);
void GetClientRect(HWND hwnd, LPRECT rect);
void GetWindowRect(HWND hwnd, LPRECT rect);
void ScreenToClient(HWND hwnd, LPPOINT point);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus(void);
HWND GetParent(HWND hwnd);
int GetDlgCtrlID(HWND hwnd);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Messages.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last);
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Calls the window procedure and returns its result, so the receiver may run again inside the
// caller's own handler. PostMessage only queues the message and cannot bring back an answer.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// Makes GetMessage return 0 once WM_QUIT is reached, which ends the message loop; exitCode arrives
// in that message's wParam.
void PostQuitMessage(int exitCode);

// Timers.
UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

// Menus and accelerators.
HMENU GetMenu(HWND hwnd);
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT id, UINT flags);
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
// Goes before TranslateMessage and DispatchMessage in the loop. A nonzero result means the key has
// already become a command; dispatching it as well would handle it twice.
int TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg);

// Painting.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Belongs in the WM_PAINT handler and must be matched by EndPaint. It clears the window's invalid
// area; a handler that skips it keeps receiving WM_PAINT.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
DWORD GetSysColor(int index);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
// The right and bottom edges lie outside: a rectangle from 0,0 to 10,10 contains 9,9 but not 10,5.
BOOL PtInRect(const RECT* rect, POINT point);

// Message boxes.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);

// Dialogs.
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
// The result becomes DialogBox's return value. A modal dialog is closed this way, not with
// DestroyWindow, which would bypass that result.
void EndDialog(HWND dlg, int result);
HWND GetDlgItem(HWND dlg, int id);
void SetDlgItemText(HWND dlg, int id, LPCSTR text);
int GetDlgItemText(HWND dlg, int id, LPSTR buffer, int size);
LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);
void CheckDlgButton(HWND dlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND dlg, int id);
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);

// Strings.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);

// Clipboard.
UINT RegisterClipboardFormat(LPCSTR name);
int GetClipboardFormatName(UINT format, LPSTR buffer, int size);
BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard(void);
// Call it between OpenClipboard and CloseClipboard, after EmptyClipboard has made the caller the
// owner. Once it succeeds the data belongs to the clipboard, and the caller must not free it.
HANDLE SetClipboardData(UINT format, HANDLE data);
BOOL CloseClipboard(void);

// Help.
BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, uintptr_t data);
