// Text helpers shared inside the platform; how a text is read is in kernel/text.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kernel/text.h"
#include "win16/types.h"

namespace win16 {

// The longest leading part of text of at most maxBytes bytes that ends on a
// character boundary (a byte that is no part of a valid UTF-8 sequence counts as one
// character).
size_t FitText(std::string_view text, size_t maxBytes);

// Copies text into a buffer of size bytes, NUL-terminated, cut on a character
// boundary when it does not fit. Returns the count of bytes copied, without the NUL;
// 0 and nothing written when size is 0 or less.
int CopyText(std::string_view text, LPSTR buffer, int size);

}  // namespace win16
