// The program's 8-bit texts and the toolkit's strings.
#pragma once

#include <QString>
#include <string>

namespace win16::qt {

// UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString FromAnsi(const std::string& text);
QString FromAnsi(const char* text, int length = -1);

}  // namespace win16::qt
