// The desktop part of the driver's start-up: the desktop's application object and the
// desktop peer, the start-up's connection to the desktop.
#pragma once

namespace win16::qt {

void InstallDesktop();

}  // namespace win16::qt
