// The window's icon in the desktop's panel (the notification area).
#pragma once

#include "win16/resource.h"
#include "win16/types.h"

// Actions of NotifyIcon.
#define NIM_ADD 0
#define NIM_MODIFY 1
#define NIM_DELETE 2

// Which fields of NOTIFYICON an add or a modify sets.
#define NIF_MESSAGE 0x0001
#define NIF_ICON 0x0002
#define NIF_TIP 0x0004
#define NIF_MENU 0x0008
#define NIF_TITLE 0x0010

// One icon is named by its window and an identifier of the program's choosing. A click
// on it comes to the window as callbackMessage with wParam the identifier and lParam
// WM_LBUTTONUP. Its menu is a flat list of items (MF_SEPARATOR, MF_GRAYED); choosing
// one sends the window WM_COMMAND with the item's identifier, as the window's own menu
// does, and nothing while the window is disabled. The platform copies the tip and the
// menu. Where the desktop has no panel that shows such icons, nothing is shown and the
// calls still succeed.
typedef struct tagNOTIFYICON {
    HWND hwnd;
    UINT id;
    UINT flags;  // NIF_*
    UINT callbackMessage;
    HICON icon;
    LPCSTR tip;  // may hold line breaks
    const MenuResourceItem* menu;
    int menuCount;
    LPCSTR title;  // what the panel names the icon by, plain text
} NOTIFYICON;

// FALSE for a window that does not exist, an add of an icon that is there, and a
// modify or delete of one that is not.
BOOL NotifyIcon(UINT action, const NOTIFYICON* icon);
