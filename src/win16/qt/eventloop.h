// The toolkit's event loop, as the program's queue waits in it.
#pragma once

namespace win16::qt {

// Delivers the toolkit events that are pending, without waiting.
void ProcessPendingEvents();
// Ends a wait at once: the program's queue has something.
void WakeUp();

// The event-loop peer of the driver, on these.
void InstallEventLoop();

}  // namespace win16::qt
