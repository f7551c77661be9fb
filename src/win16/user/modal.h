// The modal loop that message boxes, dialogs and the file chooser run: it fetches and
// dispatches the program's messages (so the main window keeps its ticks and paints and
// the DDE server keeps answering) until the modal thing is done.
#pragma once

#include <functional>

#include "win16/user.h"

namespace win16 {

// Disables the owner's top-level window while it runs, and enables it again after.
// `modal` is the window the loop is for (ActiveModalWindow names it); when
// `preTranslate` is given it sees each message first and returns true for one it has
// handled (a dialog takes its Tab, Return and Escape so). The loop also ends when the
// quit message arrives; that message stays queued for the loop below.
void RunModalLoop(HWND owner, const std::function<bool()>& done, HWND modal = nullptr,
                  const std::function<bool(MSG*)>& preTranslate = {});

// The innermost modal loop's window, or none.
HWND ActiveModalWindow();

// Takes and handles one message as the innermost loop would (outside any, as the
// program's loop with the accelerator table it loaded last); false when none waits or
// the quit message came (it is put back).
bool PumpMessage();

}  // namespace win16
