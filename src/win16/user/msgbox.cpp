// Message boxes: the toolkit's dialog, run by the modal loop, answered by the user or,
// in a test, by its observer through the box's own buttons.
#include <vector>

#include "driver/observer.h"
#include "qt/msgbox.h"
#include "user/modal.h"
#include "user/window.h"

using namespace win16;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    if (owner && !IsWindow(owner)) owner = nullptr;
    const HWND box = qt::OpenMessageBox(owner, text ? text : "", caption ? caption : "Error", style);
    if (!box) return 0;
    driver::Observed().MessageBoxShown(box);
    // A task-modal box (or a system-modal one) holds off all of the program's windows.
    std::vector<HWND> heldOff;
    if (style & (MB_TASKMODAL | MB_SYSTEMMODAL)) {
        for (Window* w : TopLevelWindows())
            if (w->Handle() != box && w->IsEnabled()) heldOff.push_back(w->Handle());
        for (HWND w : heldOff) EnableWindow(w, FALSE);
    }
    RunModalLoop(
        owner, [box] { return qt::MessageBoxAnswer(box) != 0 || qt::MessageBoxGone(box); }, box);
    for (HWND w : heldOff)
        if (IsWindow(w)) EnableWindow(w, TRUE);
    int result = qt::MessageBoxAnswer(box);
    // Ended by the quit message, or closed otherwise: the box goes as Escape would
    // dismiss it.
    if (!result) result = qt::MessageBoxEscapeAnswer(box);
    DestroyWindow(box);
    driver::Observed().MessageBoxAnswered(owner, text ? text : "", caption ? caption : "Error", style, result);
    return result;
}
