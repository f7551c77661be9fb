// The "Static" class: labels, black rectangles and icon places.
#pragma once

#include "user/window.h"

namespace win16 {

using driver::StaticKind;

// Text left, centred or right (the words wrapped), a black rectangle, or an icon place.
StaticKind StaticKindOf(DWORD style);

std::unique_ptr<Window> MakeStatic(const CreateParams& params);

}  // namespace win16
