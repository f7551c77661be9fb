// Text helpers shared inside the platform. Texts are 8-bit: valid UTF-8 is read as
// UTF-8; a text that is not is read as Windows-1252, one byte per character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

bool IsValidUtf8(std::string_view text);
// The length of the valid UTF-8 sequence that text starts with (1 for ASCII), or 0 when
// it starts with a byte that is no part of one.
size_t Utf8SequenceLength(std::string_view text);

// The text as UTF-8: unchanged when it is valid UTF-8, else decoded as Windows-1252.
std::string AnsiToUtf8(std::string_view text);

// The bytes that AnsiToUtf8 decodes as Windows-1252 into this UTF-8 text; false when
// the text holds a character Windows-1252 does not have.
bool Utf8ToWindows1252(std::string_view text, std::string* bytes);

}  // namespace win16
