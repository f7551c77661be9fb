// Window timers, as the queue sees them.
#pragma once

#include <utility>
#include <vector>

#include "win16/user.h"

namespace win16 {

// A WM_TIMER for a due timer (of this window, or any with none); the queue stamps its time.
bool TakeTimer(HWND hwnd, MSG* msg, bool remove);
// Milliseconds until the next timer is due; -1 when none is armed.
int MillisecondsToNextTimer();
// The (identifier, interval) of each timer of the window, in the order they were set.
std::vector<std::pair<UINT, UINT>> TimersOf(HWND hwnd);

}  // namespace win16
