// Texts from a log (tasks, paths) as UTF-8 for the report.
#pragma once

#include <string>
#include <string_view>

namespace report {

// The bytes as they are when they are UTF-8, else decoded as Windows-1252, the code page
// the timer writes.
std::string ToUtf8(std::string_view bytes);

// A UTF-8 text fit for a terminal: control characters, C0 and C1, become blanks.
std::string Printable(std::string_view utf8);

// The count of characters of a UTF-8 text, for aligning columns.
std::size_t Width(std::string_view utf8);

}  // namespace report
