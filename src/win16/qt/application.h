// The toolkit's application object, made on first need by whichever part of the
// platform needs the toolkit first.
#pragma once

namespace win16::qt {

void EnsureApplication();

// The desktop peer of the driver: the start-up's connection to the desktop.
void InstallDesktop();

}  // namespace win16::qt
