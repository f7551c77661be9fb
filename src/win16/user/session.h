// The end of the desktop session, as the program's windows hear of it.
#pragma once

namespace win16 {

// Asks each top-level window (WM_QUERYENDSESSION) until one refuses; true when none did.
bool AskEndSession();
// Tells each top-level window whether the session ends (WM_ENDSESSION).
void TellEndSession(bool ending);
// Listens to the desktop's session from now on (once): after a termination signal
// whose end the windows allowed, the program's loop gets the quit message.
void WatchSessionEnd();

}  // namespace win16
