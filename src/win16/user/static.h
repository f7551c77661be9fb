// Static controls: which kind a style makes. The toolkit's part is qt/static_window.cpp.
#pragma once

#include "win16/user.h"

namespace win16 {

enum class StaticKind { Left, Center, Right, BlackRect, Icon };

// Text left, centred or right (the words wrapped), a black rectangle, or an icon place.
StaticKind StaticKindOf(DWORD style);

}  // namespace win16
