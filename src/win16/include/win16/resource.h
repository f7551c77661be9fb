// The program's resources as data. The program hands its table to the platform once
// at start-up; the platform looks resources up in it by name, without regard to case.
#pragma once

#include "win16/types.h"

// A menu is a flat list: an entry with MF_POPUP opens a drop-down whose items follow;
// an entry with MF_END closes the level it stands in (a drop-down, or the bar).
struct MenuResourceItem {
    UINT flags;  // MF_POPUP, MF_SEPARATOR, MF_CHECKED, MF_END
    UINT id;
    LPCSTR text;
};

struct AcceleratorResourceEntry {
    BYTE flags;  // FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL, FALT
    WORD key;    // a virtual key with FVIRTKEY, else a character code
    WORD id;
};

// One control of a dialog template, in template (and tab) order. Positions and sizes
// are in dialog units.
struct DialogControlResource {
    LPCSTR className;  // "BUTTON", "EDIT", "STATIC"
    int id;
    LPCSTR text;
    DWORD style;  // WS_*, BS_*, ES_*, SS_*
    int x, y, cx, cy;
};

struct DialogResource {
    LPCSTR name;
    DWORD style;  // WS_POPUP, WS_CAPTION, WS_SYSMENU, DS_MODALFRAME ...
    int x, y, cx, cy;
    LPCSTR caption;
    const DialogControlResource* controls;
    int controlCount;
};

struct MenuResource {
    LPCSTR name;
    const MenuResourceItem* items;
    int itemCount;
};

struct AcceleratorResource {
    LPCSTR name;
    const AcceleratorResourceEntry* entries;
    int entryCount;
};

struct StringResource {
    UINT id;
    LPCSTR text;
};

// An icon: its drawings, largest first, as PNG bytes, and its scalable SVG.
struct IconImage {
    const unsigned char* png;
    size_t size;
};

struct IconResource {
    LPCSTR name;
    const IconImage* images;
    int imageCount;
};

struct ResourceTable {
    const MenuResource* menus;
    int menuCount;
    const AcceleratorResource* accelerators;
    int acceleratorCount;
    const DialogResource* dialogs;
    int dialogCount;
    const StringResource* strings;
    int stringCount;
    const IconResource* icons;
    int iconCount;
    LPCSTR helpHtml;  // the program's help, one HTML page with anchors per topic
};

void SetResourceTable(HINSTANCE instance, const ResourceTable* table);
