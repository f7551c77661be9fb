// Delivering what waits as the program's loop would, and the end of the session.
#include <chrono>

#include "driver/event_loop.h"
#include "testing/observer.h"
#include "user/modal.h"
#include "user/session.h"
#include "user/timer.h"

namespace automation {

void ProcessEvents(int milliseconds) {
    using Clock = std::chrono::steady_clock;
    win16::testing::NoteUse();
    // A negative time counts as 0: the queue is emptied once and the call returns without waiting.
    const auto end = Clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    for (;;) {
        while (win16::PumpMessage()) {
        }
        // Rounded up, so that 0.4 ms left still waits 1 ms and the call does not return early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return;
        // Sleeps no longer than the next timer allows: with 100 ms left and a timer due in 30, it
        // waits 30 and pumps again. A negative value leaves the whole rest.
        const int timer = win16::MillisecondsToNextTimer();
        win16::driver::EventLoop().Wait(timer >= 0 && timer < left ? timer : static_cast<int>(left));
    }
}

bool QueryEndSession() {
    win16::testing::NoteUse();
    const bool ending = win16::AskEndSession();
    win16::TellEndSession(ending);
    return ending;
}

}  // namespace automation
