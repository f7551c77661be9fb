// The program's one module.
#pragma once

#include "win16/types.h"

namespace win16 {

// The instance handle WinMain gets and the resource calls take.
HINSTANCE ProgramInstance();

}  // namespace win16
