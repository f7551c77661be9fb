// Clicks and keys sent as the desktop sends them, left in the program's queue. The
// automation's Click and PressKey then deliver them as the running loop would.
#pragma once

#include "win16/types.h"

namespace win16::qt {

void SendClick(HWND hwnd, int x, int y, bool twice);  // client coordinates; -1: the middle
void SendKey(HWND hwnd, int virtualKey, unsigned modifiers);

}  // namespace win16::qt
