// The modal loop that message boxes, dialogs and the file chooser run: it fetches and
// dispatches the program's messages (so the main window keeps its ticks and paints and
// the DDE server keeps answering) until the modal thing is done.
#pragma once

#include <functional>

#include "win16/user.h"

namespace win16 {

// Disables the owner's top-level window while it runs, and enables it again after.
void RunModalLoop(HWND owner, const std::function<bool()>& done);

}  // namespace win16
