// The clipboard. What a program hands over between OpenClipboard and CloseClipboard
// goes onto the desktop clipboard at the close, all in one piece: CF_TEXT as plain
// text, a registered format under its own name with its bytes as they stand.
#include <strings.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "driver/clipboard.h"
#include "driver/observer.h"
#include "kernel/strings.h"
#include "win16/kernel.h"
#include "win16/user.h"

namespace {

constexpr UINT kFirstRegistered = 0xC000;

// Names are only appended, so a format number, once given, keeps its name for the whole run.
std::vector<std::string> registeredNames;  // format kFirstRegistered + i

bool isOpen = false;
// Tells a close after EmptyClipboard, which publishes even with nothing handed over, from a close
// that changed nothing and leaves the desktop clipboard alone.
bool emptied = false;
std::map<UINT, HGLOBAL> handedOver;  // owned by the clipboard until the close

bool IsRegistered(UINT format) {
    return format >= kFirstRegistered && format - kFirstRegistered < registeredNames.size();
}

std::string BlockBytes(HGLOBAL block) {
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    std::string content(bytes, GlobalSize(block));
    GlobalUnlock(block);
    return content;
}

void FreeHandedOver() {
    for (const auto& [format, block] : handedOver) GlobalFree(block);
    handedOver.clear();
}

}  // namespace

UINT RegisterClipboardFormat(LPCSTR name) {
    if (!name || !*name) return 0;
    for (size_t i = 0; i < registeredNames.size(); ++i)
        if (strcasecmp(registeredNames[i].c_str(), name) == 0) return kFirstRegistered + static_cast<UINT>(i);
    // The last number to give is 0xFFFF, at index 0x3FFF; with 0x4000 names registered the range
    // is full.
    if (registeredNames.size() > 0xFFFF - kFirstRegistered) return 0;
    registeredNames.emplace_back(name);
    return kFirstRegistered + static_cast<UINT>(registeredNames.size() - 1);
}

int GetClipboardFormatName(UINT format, LPSTR buffer, int size) {
    if (!IsRegistered(format)) {
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    return win16::CopyText(registeredNames[format - kFirstRegistered], buffer, size);
}

BOOL OpenClipboard(HWND) {
    if (isOpen || win16::driver::Observed().ClipboardHeldElsewhere()) return FALSE;
    isOpen = true;
    emptied = false;
    return TRUE;
}

BOOL EmptyClipboard(void) {
    if (!isOpen) return FALSE;
    FreeHandedOver();
    emptied = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    // A refused block stays the caller's; an accepted one belongs to the clipboard, which frees
    // it.
    if (!isOpen || GlobalSize(data) == 0) return nullptr;
    if (format != CF_TEXT && !IsRegistered(format)) return nullptr;
    // A second block for the same format replaces the first, which is freed here. Handing over the
    // same block again must not free it, as it stays in the map.
    if (const auto it = handedOver.find(format); it != handedOver.end() && it->second != data) GlobalFree(it->second);
    handedOver[format] = data;
    return data;
}

BOOL CloseClipboard(void) {
    if (!isOpen) return FALSE;
    isOpen = false;
    if (!emptied && handedOver.empty()) return TRUE;
    win16::driver::ClipboardContent content;
    for (const auto& [format, block] : handedOver) {
        std::string bytes = BlockBytes(block);
        // Text ends at its first zero byte, whatever the block's size: a 16-byte block that starts
        // with "abc" and a zero gives three characters. A block without a zero is taken whole,
        // since c_str() adds one.
        if (format == CF_TEXT)
            content.text = win16::AnsiToUtf8(bytes.substr(0, std::strlen(bytes.c_str())));
        else
            content.formats.emplace_back(registeredNames[format - kFirstRegistered], std::move(bytes));
    }
    // The content holds copies of the bytes by now, so the blocks can go before it is published.
    FreeHandedOver();
    emptied = false;
    if (win16::driver::ClipboardPeer* desktop = win16::driver::Clipboard()) desktop->Publish(content);
    return TRUE;
}
