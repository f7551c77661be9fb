// The toolkit's event loop, as the program's queue waits in it.
#pragma once

namespace win16::qt {

// Delivers the toolkit events that are pending, without waiting.
void ProcessPendingEvents();
// Waits until a toolkit event arrives or the time is up (-1: no limit), and delivers it.
void WaitForEvents(int milliseconds);
// Ends a wait at once: the program's queue has something.
void WakeUp();

}  // namespace win16::qt
