// DDEML's bus peer on the D-Bus session bus.
#pragma once

namespace win16::qt {

void InstallDdeBus();

}  // namespace win16::qt
