// Modal loops, and the pump that delivers what waits as the innermost loop would.
#include "user/modal.h"

#include <vector>

#include "driver/event_loop.h"
#include "user/accelerator.h"
#include "user/message.h"
#include "user/timer.h"
#include "user/window.h"

namespace win16 {
namespace {

// preTranslate points at the function object the RunModalLoop caller passed, so a frame must not
// outlive that call; the loop pops its frame before returning.
struct ModalFrame {
    HWND modal;
    const std::function<bool(MSG*)>* preTranslate;
};

std::vector<ModalFrame>& Frames() {
    static std::vector<ModalFrame> frames;
    return frames;
}

}  // namespace

bool PumpMessage() {
    MSG msg;
    if (!TakeMessage(&msg, nullptr, 0, 0, true)) return false;
    if (msg.message == WM_QUIT) {
        // Taking the quit message cleared the queue's quit flag. Posting it again sets the flag
        // with the same exit code, so the loop further out ends too.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
    }
    if (!Frames().empty()) {
        if (CallMsgFilter(&msg, MSGF_DIALOGBOX)) return true;
        const auto* pre = Frames().back().preTranslate;
        // The pointer is set in each frame, but the function behind it may be empty, the default
        // argument of RunModalLoop; calling an empty one would throw.
        if (pre && *pre && (*pre)(&msg)) return true;
    } else if (HACCEL accel = LastLoadedAccelerators()) {
        // Outside any modal loop the program's own loop offers keys to its table.
        Window* w = FromHandle(msg.hwnd);
        if (w && TranslateAccelerator(w->TopLevel()->Handle(), accel, &msg)) return true;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    return true;
}

void RunModalLoop(HWND owner, const std::function<bool()>& done, HWND modal,
                  const std::function<bool(MSG*)>& preTranslate) {
    Window* top = FromHandle(owner) ? FromHandle(owner)->TopLevel() : nullptr;
    // The handle is kept for the end of the loop, not the pointer, because messages dispatched
    // meanwhile may destroy the window.
    const HWND topHandle = top ? top->Handle() : nullptr;
    // A nested loop with the same owner finds the window already disabled and leaves it so at its
    // end; only the loop that disabled it enables it again.
    const bool disable = top && top->IsEnabled();
    if (disable) EnableWindow(topHandle, FALSE);
    Frames().push_back(ModalFrame{modal, &preTranslate});
    // The condition is tested before each message, so once an answer is in, what is still queued
    // stays for the loop below.
    while (!done()) {
        MSG msg;
        if (!TakeMessage(&msg, nullptr, 0, 0, true)) {
            WaitForMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (CallMsgFilter(&msg, MSGF_DIALOGBOX)) continue;
        if (preTranslate && preTranslate(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    Frames().pop_back();
    if (disable) EnableWindow(topHandle, TRUE);
}

HWND ActiveModalWindow() {
    // Searches from the innermost frame outwards and passes over frames without a live window,
    // such as a loop started with no modal handle.
    for (auto it = Frames().rbegin(); it != Frames().rend(); ++it)
        if (IsWindow(it->modal)) return it->modal;
    return nullptr;
}

}  // namespace win16
