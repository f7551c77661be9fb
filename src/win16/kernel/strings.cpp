// Strings in the ANSI code page, string resources, and the text helpers behind them.
#include "kernel/strings.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kernel/resources.h"
#include "win16/kernel.h"
#include "win16/user.h"

namespace win16 {
namespace {

// Case folding of the letters the ANSI code page has: ASCII, Latin-1 and the few
// Windows-1252 adds.
char32_t FoldCase(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    switch (c) {
        case 0x160:
            return 0x161;
        case 0x152:
            return 0x153;
        case 0x17D:
            return 0x17E;
        case 0x178:
            return 0xFF;
        default:
            return c;
    }
}

template <typename T>
void AppendFormatted(std::string& out, const std::string& conversion, T value) {
    const int n = std::snprintf(nullptr, 0, conversion.c_str(), value);
    if (n <= 0) return;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(n) + 1);
    std::snprintf(out.data() + at, static_cast<size_t>(n) + 1, conversion.c_str(), value);
    out.resize(at + static_cast<size_t>(n));
}

// Windows never writes more than this into a wsprintf buffer, the NUL included.
constexpr int kWsprintfLimit = 1024;

}  // namespace

size_t FitText(std::string_view text, size_t maxBytes) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t length = std::max<size_t>(Utf8SequenceLength(text.substr(end)), 1);
        if (end + length > maxBytes) break;
        end += length;
    }
    return end;
}

int CopyText(std::string_view text, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    const size_t length = FitText(text, static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

}  // namespace win16

int lstrlen(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

LPSTR lstrcpy(LPSTR dst, LPCSTR src) { return dst && src ? std::strcpy(dst, src) : nullptr; }

int lstrcmpi(LPCSTR a, LPCSTR b) {
    const std::u32string left = win16::DecodeAnsi(a ? a : ""), right = win16::DecodeAnsi(b ? b : "");
    for (size_t i = 0; i < left.size() && i < right.size(); ++i) {
        const char32_t l = win16::FoldCase(left[i]), r = win16::FoldCase(right[i]);
        if (l != r) return l < r ? -1 : 1;
    }
    if (left.size() == right.size()) return 0;
    return left.size() < right.size() ? -1 : 1;
}

// The conversions Windows offers: %[-#0][width][.precision][l|h](d i u x X c s) and
// %%. LONG arguments are 32 bits, so "l" reads the same int that "d" does.
int wsprintf(LPSTR buffer, LPCSTR format, ...) {
    if (!buffer || !format) return 0;
    std::string out;
    va_list args;
    va_start(args, format);
    for (const char* p = format; *p;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            out += *p++;
            continue;
        }
        while (*p && std::strchr("-#0", *p)) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        std::string conversion(start, p);
        if (*p == 'l' || *p == 'h') ++p;
        const char type = *p;
        if (!type || !std::strchr("diuxXcs", type)) {
            out.append(start, p);  // not a conversion: shown as written
            continue;
        }
        ++p;
        conversion += type;
        if (type == 's') {
            const char* s = va_arg(args, const char*);
            win16::AppendFormatted(out, conversion, s ? s : "(null)");
        } else if (type == 'd' || type == 'i' || type == 'c') {
            win16::AppendFormatted(out, conversion, va_arg(args, int));
        } else {
            win16::AppendFormatted(out, conversion, va_arg(args, unsigned));
        }
        if (out.size() >= win16::kWsprintfLimit) break;
    }
    va_end(args);
    return win16::CopyText(out, buffer, win16::kWsprintfLimit);
}

int LoadString(HINSTANCE, UINT id, LPSTR buffer, int size) {
    const LPCSTR text = win16::FindStringResource(id);
    if (!text) {
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    return win16::CopyText(text, buffer, size);
}
