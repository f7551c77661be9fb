// The session manager's query and the termination signals, as the end of the session.
#pragma once

namespace win16::qt {

// Watches the session manager and SIGTERM / SIGHUP (once). After a signal whose end the
// windows allowed, the program's loop gets the quit message.
void WatchSessionEnd();

}  // namespace win16::qt
