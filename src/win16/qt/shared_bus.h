// The process's own connection to the session bus, for the few calls and names that need
// no connection of their own: whether the bus is there at all, the panel icon's watch of
// the panel, messages between copies, the desktop's idle time.
#pragma once

#include "qt/bus_loop.h"

namespace win16::qt {

// Opened at its first use and kept for the life of the process; null when the bus
// cannot be reached.
BusConnection* SharedSessionBus();

}  // namespace win16::qt
