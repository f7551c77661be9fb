// Texts as they cross to the desktop and back. The program's texts are 8-bit: valid
// UTF-8 is read as UTF-8; a text that is not is read as Windows-1252, one byte per
// character. Both sides of the driver boundary follow this one rule.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace win16 {

bool IsValidUtf8(std::string_view text);
// The length of the valid UTF-8 sequence that text starts with (1 for ASCII), or 0 when
// it starts with a byte that is no part of one.
size_t Utf8SequenceLength(std::string_view text);

// The characters of the text, read by the rule above.
std::u32string DecodeAnsi(std::string_view text);

// The text as UTF-8: unchanged when it is valid UTF-8, else decoded as Windows-1252.
std::string AnsiToUtf8(std::string_view text);

// The bytes that AnsiToUtf8 decodes as Windows-1252 into this UTF-8 text; false when
// the text holds a character Windows-1252 does not have.
bool Utf8ToWindows1252(std::string_view text, std::string* bytes);

}  // namespace win16
