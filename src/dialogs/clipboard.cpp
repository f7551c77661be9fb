#include "dialogs/clipboard.h"

#include "core/charges.h"
#include "core/timer_file.h"
#include "core/timer_record.h"
#include "dde/binding.h"

#define CLIPBOARD_FLAGS (GMEM_MOVEABLE | GMEM_DDESHARE)
#define LINK_APPLICATION "KBX"

static UINT LinkFormat;  // "Link", registered at the first copy that needs it

// The text of the chosen figure and the DDE item that serves it live.
static LPCSTR FormatCopiedFigure(char* text, int size) {
    switch (Timer.CopySelection) {
        case COPY_TIME:
            FormatElapsed(CurrentSeconds(), text, size);
            return "Time";
        case COPY_COST:
            FormatAmount(text, size, TimeCost(CurrentSeconds()));
            return "Cost";
        case COPY_ADDIN:
            FormatAmount(text, size, Timer.AddIn);
            return "AddIn";
        default:  // never configured, or a value this program does not write
            FormatAmount(text, size, TotalCharge(CurrentSeconds()));
            return "Total";
    }
}

static HGLOBAL MakeTextBlock(LPCSTR text) {
    HGLOBAL block = GlobalAlloc(CLIPBOARD_FLAGS, static_cast<DWORD>(lstrlen(text) + 1));
    if (!block) return NULL;
    LPSTR p = static_cast<LPSTR>(GlobalLock(block));
    if (!p) {
        GlobalFree(block);
        return NULL;
    }
    lstrcpy(p, text);
    GlobalUnlock(block);
    return block;
}

// Application, topic and item, each ended by NUL, and one more NUL. The block is sized
// for the path it carries.
static HGLOBAL MakeLinkBlock(LPCSTR item) {
    int pathLength = lstrlen(CurrentPath);
    int itemLength = lstrlen(item);
    HGLOBAL block =
        GlobalAlloc(CLIPBOARD_FLAGS, static_cast<DWORD>(sizeof LINK_APPLICATION + pathLength + 1 + itemLength + 1 + 1));
    if (!block) return NULL;
    LPSTR p = static_cast<LPSTR>(GlobalLock(block));
    if (!p) {
        GlobalFree(block);
        return NULL;
    }
    lstrcpy(p, LINK_APPLICATION);
    p += sizeof LINK_APPLICATION;
    MakeTimerTopic(p, pathLength + 1);
    p += pathLength + 1;
    lstrcpy(p, item);
    p += itemLength + 1;
    *p = '\0';
    GlobalUnlock(block);
    return block;
}

// Hands a block to the clipboard, which owns it from then on; one it refuses is freed.
static void GiveToClipboard(UINT format, HGLOBAL block) {
    if (!SetClipboardData(format, block)) GlobalFree(block);
}

// Every failure ends the copy silently and leaves no block behind.
void CopyToClipboard(HWND owner) {
    char text[MONEY_TEXT_SIZE];
    LPCSTR item = FormatCopiedFigure(text, sizeof text);
    HGLOBAL textBlock = MakeTextBlock(text);
    HGLOBAL linkBlock = NULL;

    if (!textBlock) return;
    if (CurrentPath[0] != '\0') {
        linkBlock = MakeLinkBlock(item);
        if (!linkBlock) {
            GlobalFree(textBlock);
            return;
        }
        if (LinkFormat == 0) LinkFormat = RegisterClipboardFormat("Link");
    }
    if (!OpenClipboard(owner)) {
        GlobalFree(textBlock);
        if (linkBlock) GlobalFree(linkBlock);
        return;
    }
    EmptyClipboard();
    GiveToClipboard(CF_TEXT, textBlock);
    if (linkBlock && LinkFormat != 0)
        GiveToClipboard(LinkFormat, linkBlock);
    else if (linkBlock)
        GlobalFree(linkBlock);
    CloseClipboard();
}
