/*
 * Turns 8-bit texts into toolkit strings by way of UTF-8; a null pointer gives an empty string, a
 * negative length means NUL-terminated.
 */
#include "qt/text.h"

#include <cstring>

#include "kernel/text.h"

namespace win16::qt {

QString FromAnsi(const char* text, int length) {
    if (!text) return {};
    const size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    return QString::fromStdString(AnsiToUtf8(std::string_view(text, n)));
}

QString FromAnsi(const std::string& text) { return QString::fromStdString(AnsiToUtf8(text)); }

}  // namespace win16::qt
