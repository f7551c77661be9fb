// The session manager's query and the termination signals, as the end of the session.
#pragma once

namespace win16::qt {

void InstallSessionWatch();

}  // namespace win16::qt
