// Modal loops, and the message pump the automation runs in place of the program's loop.
#include "user/modal.h"

#include <chrono>
#include <vector>

#include "driver/event_loop.h"
#include "user/accelerator.h"
#include "user/message.h"
#include "user/recording.h"
#include "user/timer.h"
#include "user/window.h"
#include "win16/automation.h"

namespace win16 {
namespace {

struct ModalFrame {
    HWND modal;
    const std::function<bool(MSG*)>* preTranslate;
};

std::vector<ModalFrame>& Frames() {
    static std::vector<ModalFrame> frames;
    return frames;
}

// Takes and handles one message as the innermost loop would; false when none waits or
// the quit message came (it is put back).
bool PumpOne() {
    MSG msg;
    if (!TakeMessage(&msg, nullptr, 0, 0, true)) return false;
    if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
    }
    if (!Frames().empty()) {
        if (CallMsgFilter(&msg, MSGF_DIALOGBOX)) return true;
        const auto* pre = Frames().back().preTranslate;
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

}  // namespace

void RunModalLoop(HWND owner, const std::function<bool()>& done, HWND modal,
                  const std::function<bool(MSG*)>& preTranslate) {
    Window* top = FromHandle(owner) ? FromHandle(owner)->TopLevel() : nullptr;
    const HWND topHandle = top ? top->Handle() : nullptr;
    const bool disable = top && top->IsEnabled();
    if (disable) EnableWindow(topHandle, FALSE);
    Frames().push_back(ModalFrame{modal, &preTranslate});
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
    for (auto it = Frames().rbegin(); it != Frames().rend(); ++it)
        if (IsWindow(it->modal)) return it->modal;
    return nullptr;
}

}  // namespace win16

namespace automation {

void ProcessEvents(int milliseconds) {
    using Clock = std::chrono::steady_clock;
    win16::NoteAutomation();
    const auto end = Clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    for (;;) {
        while (win16::PumpOne()) {
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return;
        const int timer = win16::MillisecondsToNextTimer();
        win16::driver::EventLoop().Wait(timer >= 0 && timer < left ? timer : static_cast<int>(left));
    }
}

HWND ActiveModal() { return win16::ActiveModalWindow(); }

}  // namespace automation
