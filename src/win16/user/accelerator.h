// Accelerator tables, as the pump that stands in for the program's loop uses them.
#pragma once

#include "win16/user.h"

namespace win16 {

// The table the program loaded last: the one its own loop offers messages to.
HACCEL LastLoadedAccelerators();

}  // namespace win16
