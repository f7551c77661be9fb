// The idle-time peer of this desktop, installed at start-up where the desktop has one.
#pragma once

namespace win16::qt {

void InstallIdleSource();
// The desktop's idle time asked on the session bus, as a Wayland desktop tells it.
void InstallBusIdleSource();

}  // namespace win16::qt
