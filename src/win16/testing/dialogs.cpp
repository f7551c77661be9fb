// Dialogs worked by the test's handlers: each runs once, in the next dialog to show.
#include "testing/observer.h"
#include "user/dialog.h"

namespace win16::testing {

void TestObserver::DialogShown(HWND hwnd, const std::function<bool()>& open) {
    if (!Active()) return;
    // What showing the dialog set off (its first paint, what it posted) comes first.
    automation::ProcessEvents();
    if (open() && !dialogHandlers.empty()) {
        const std::function<void(HWND)> handler = std::move(dialogHandlers.front());
        dialogHandlers.pop_front();
        handler(hwnd);
        automation::ProcessEvents();
    }
    // A dialog left open is cancelled as Escape would; one that ignores Cancel gets OK.
    if (open()) ChooseButton(*FromHandle(hwnd), IDCANCEL);
    if (open()) ChooseButton(*FromHandle(hwnd), IDOK);
}

}  // namespace win16::testing

namespace automation {

void OnNextDialog(std::function<void(HWND dialog)> handler) {
    win16::testing::NoteUse();
    win16::testing::Observer().dialogHandlers.push_back(std::move(handler));
}

int DropDialogHandlers() {
    auto& handlers = win16::testing::Observer().dialogHandlers;
    const int count = static_cast<int>(handlers.size());
    handlers.clear();
    return count;
}

}  // namespace automation
