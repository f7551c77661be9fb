// Message filter hooks: the modal loops of dialogs and message boxes offer each message
// they take to the program's filters first, so that a message with no window (one that
// another copy posted, say) is not lost while a dialog is open.
#include <algorithm>
#include <memory>
#include <vector>

#include "win16.h"

struct Win16Hook {
    HOOKPROC proc;
};

namespace {

// The newest filter is called first.
std::vector<std::unique_ptr<Win16Hook>>& Filters() {
    static std::vector<std::unique_ptr<Win16Hook>> filters;
    return filters;
}

}  // namespace

HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE, HTASK task) {
    if (idHook != WH_MSGFILTER || !proc || (task && task != GetCurrentTask())) return nullptr;
    auto& filters = Filters();
    filters.insert(filters.begin(), std::make_unique<Win16Hook>(Win16Hook{proc}));
    return filters.front().get();
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    return std::erase_if(Filters(), [hook](const std::unique_ptr<Win16Hook>& h) { return h.get() == hook; }) != 0;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    auto& filters = Filters();
    auto it = std::find_if(filters.begin(), filters.end(), [hook](const auto& h) { return h.get() == hook; });
    if (it == filters.end() || ++it == filters.end()) return 0;
    return (*it)->proc(code, wParam, lParam);
}

BOOL CallMsgFilter(LPMSG msg, int code) {
    if (!msg || Filters().empty()) return FALSE;
    return Filters().front()->proc(code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}
