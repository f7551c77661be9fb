// The toolkit's application object, made on first need by whichever part of the
// platform needs the toolkit first.
#pragma once

namespace win16::qt {

// A plain application (event loop, timers, socket notifiers, the bus) unless the
// desktop part has installed how to make its own.
void EnsureApplication();

// Makes the desktop's application object instead; installed before main.
using ApplicationMaker = void (*)(int& argc, char** argv);
void InstallApplicationMaker(ApplicationMaker make);

}  // namespace win16::qt
