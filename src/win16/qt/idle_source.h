// The idle-time peer of this desktop, installed at start-up where the desktop has one.
#pragma once

namespace win16::qt {

void InstallIdleSource();

}  // namespace win16::qt
