// Registered messages and messages to other running copies of the program.
#include <cstdint>
#include <string>

#include "driver/task_bus.h"
#include "win16.h"

namespace {

// A message from another copy joins the queue only under a name this copy registered.
class TaskMessages final : public win16::driver::TaskBusEvents {
public:
    void Posted(const std::string& name, uint64_t wParam, int64_t lParam) override {
        char registered[256];
        for (UINT message = 0xC000; GetClipboardFormatName(message, registered, sizeof registered); ++message) {
            if (lstrcmpi(registered, name.c_str()) == 0) {
                PostMessage(nullptr, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
                return;
            }
        }
    }
};

}  // namespace

// Window messages and clipboard formats share one table of names, so a number never
// stands for both.
UINT RegisterWindowMessage(LPCSTR name) {
    const UINT message = RegisterClipboardFormat(name);
    static TaskMessages messages;
    if (message)
        if (win16::driver::TaskBusPeer* bus = win16::driver::TaskBus()) bus->Offer(messages);
    return message;
}

BOOL PostAppMessage(HTASK task, UINT message, WPARAM wParam, LPARAM lParam) {
    if (task == GetCurrentTask()) return PostMessage(nullptr, message, wParam, lParam);
    char name[256];
    if (!task || !GetClipboardFormatName(message, name, sizeof name)) return FALSE;
    const auto pid = static_cast<long>(reinterpret_cast<uintptr_t>(task));
    win16::driver::TaskBusPeer* bus = win16::driver::TaskBus();
    return bus && bus->Post(pid, name, static_cast<uint64_t>(wParam), static_cast<int64_t>(lParam));
}
