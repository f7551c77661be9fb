// Clipboard formats as they travel on the bus: by name.
#pragma once

#include <string>
#include <string_view>

#include "win16/types.h"

namespace win16::dde {

// "TEXT" for CF_TEXT, the standard names for the other predefined numbers, the
// registered name otherwise; the empty text for a number that is neither.
std::string FormatName(UINT format);
// The number of a predefined or registered format name, without regard to case; 0 when
// the name is neither. Never registers, so names a peer sends cost nothing.
UINT FindFormat(std::string_view name);
// The number of a name, registering it when it is new.
UINT RegisterFormat(std::string_view name);

}  // namespace win16::dde
