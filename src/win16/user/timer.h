// Window timers, as the queue sees them.
#pragma once

#include "win16/user.h"

namespace win16 {

// A WM_TIMER for a due timer (of this window, or any with none); the queue stamps its time.
bool TakeTimer(HWND hwnd, MSG* msg, bool remove);
// Milliseconds until the next timer is due; -1 when none is armed.
int MillisecondsToNextTimer();

}  // namespace win16
