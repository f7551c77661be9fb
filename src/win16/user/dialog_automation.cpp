// The automation's handlers of dialogs: each runs once, in the next dialog to show.
#include <deque>

#include "user/dialog.h"
#include "user/recording.h"
#include "win16/automation.h"

namespace win16 {
namespace {

std::deque<std::function<void(HWND)>>& Handlers() {
    static std::deque<std::function<void(HWND)>> handlers;
    return handlers;
}

}  // namespace

void RunDialogAutomation(DialogState& state) {
    if (!AutomationActive()) return;
    const HWND hwnd = state.hwnd;
    auto open = [&] { return !state.ended && IsWindow(hwnd); };
    // What showing the dialog set off (its first paint, what it posted) comes first.
    automation::ProcessEvents();
    if (open() && !Handlers().empty()) {
        const std::function<void(HWND)> handler = std::move(Handlers().front());
        Handlers().pop_front();
        handler(hwnd);
        automation::ProcessEvents();
    }
    // A dialog left open is cancelled as Escape would; one that ignores Cancel gets OK.
    if (open()) ChooseButton(*FromHandle(hwnd), IDCANCEL);
    if (open()) ChooseButton(*FromHandle(hwnd), IDOK);
}

}  // namespace win16

namespace automation {

void OnNextDialog(std::function<void(HWND dialog)> handler) {
    win16::NoteAutomation();
    win16::Handlers().push_back(std::move(handler));
}

int DropDialogHandlers() {
    const int count = static_cast<int>(win16::Handlers().size());
    win16::Handlers().clear();
    return count;
}

}  // namespace automation
