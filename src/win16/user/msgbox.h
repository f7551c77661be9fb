// The message box's window: its buttons, its answer and whether it is gone. MessageBox
// runs its modal loop; a test may open one without it.
#pragma once

#include <string>

#include "win16/user.h"

namespace win16 {

// Shows the box (in front of the owner's top-level window, if any) and returns its
// window, or none when it cannot be made.
HWND OpenMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT style);
// The identifier of the button pressed; 0 while none is.
int MessageBoxAnswer(HWND box);
// Whether the box closed without a button (its owner was destroyed, say).
bool MessageBoxGone(HWND box);

}  // namespace win16
