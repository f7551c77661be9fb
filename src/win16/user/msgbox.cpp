// Message boxes: the toolkit's dialog, run by the modal loop, answered by the user or,
// in a test, by its observer through the box's own buttons.
#include <vector>

#include "driver/message_box.h"
#include "driver/observer.h"
#include "user/modal.h"
#include "user/window.h"

using namespace win16;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    if (owner && !IsWindow(owner)) owner = nullptr;
    driver::MessageBoxPeer* boxes = driver::MessageBoxes();
    const HWND box = boxes ? boxes->Open(owner, text ? text : "", caption ? caption : "Error", style) : nullptr;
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
        owner, [&] { return boxes->Answer(box) != 0 || boxes->Gone(box); }, box);
    for (HWND w : heldOff)
        if (IsWindow(w)) EnableWindow(w, TRUE);
    int result = boxes->Answer(box);
    // Ended by the quit message, or closed otherwise: the box goes as Escape would
    // dismiss it.
    if (!result) result = boxes->EscapeAnswer(box);
    DestroyWindow(box);
    driver::Observed().MessageBoxAnswered(owner, text ? text : "", caption ? caption : "Error", style, result);
    return result;
}
