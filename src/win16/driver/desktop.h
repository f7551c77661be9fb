// The desktop itself: reached once at start-up, before the program's WinMain.
#pragma once

#include <memory>

namespace win16::driver {

class DesktopPeer {
public:
    virtual ~DesktopPeer() = default;
    // Connects to the desktop; false when there is none to reach.
    virtual bool Open() = 0;
};

// Installed once at start-up by the toolkit side.
void InstallDesktop(std::unique_ptr<DesktopPeer> peer);
DesktopPeer* Desktop();

}  // namespace win16::driver
