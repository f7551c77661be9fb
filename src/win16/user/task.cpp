// Registered messages and messages to other running copies of the program.
#include <cstdint>
#include <string>

#include "qt/task_bus.h"
#include "win16.h"

namespace {

// A message from another copy joins the queue only under a name this copy registered.
void Deliver(const std::string& name, uint64_t wParam, int64_t lParam) {
    char registered[256];
    for (UINT message = 0xC000; GetClipboardFormatName(message, registered, sizeof registered); ++message) {
        if (lstrcmpi(registered, name.c_str()) == 0) {
            PostMessage(nullptr, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
            return;
        }
    }
}

}  // namespace

// Window messages and clipboard formats share one table of names, so a number never
// stands for both.
UINT RegisterWindowMessage(LPCSTR name) {
    const UINT message = RegisterClipboardFormat(name);
    if (message) win16::qt::OfferTaskService(Deliver);
    return message;
}

BOOL PostAppMessage(HTASK task, UINT message, WPARAM wParam, LPARAM lParam) {
    if (task == GetCurrentTask()) return PostMessage(nullptr, message, wParam, lParam);
    char name[256];
    if (!task || !GetClipboardFormatName(message, name, sizeof name)) return FALSE;
    const auto pid = static_cast<long>(reinterpret_cast<uintptr_t>(task));
    return win16::qt::PostToTask(pid, name, static_cast<uint64_t>(wParam), static_cast<int64_t>(lParam));
}
