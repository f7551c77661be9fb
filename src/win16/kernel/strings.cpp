// Strings in the ANSI code page, string resources, and the text helpers behind them.
#include "kernel/strings.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "kernel/resources.h"
#include "win16/kernel.h"
#include "win16/user.h"

namespace win16 {

size_t Utf8SequenceLength(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length;
    char32_t code;
    char32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

namespace {

char32_t DecodeUtf8(std::string_view sequence) {
    const auto lead = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1) return lead;
    char32_t code = lead & (0x7F >> sequence.size());
    for (size_t i = 1; i < sequence.size(); ++i) code = (code << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
    return code;
}

// Windows-1252 at 0x80..0x9F; the five unassigned bytes stay the control characters
// of the same number, as Windows decodes them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t DecodeWindows1252(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : byte;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::u32string DecodeAnsi(std::string_view text) {
    std::u32string codes;
    if (IsValidUtf8(text)) {
        while (!text.empty()) {
            const size_t length = Utf8SequenceLength(text);
            codes += DecodeUtf8(text.substr(0, length));
            text.remove_prefix(length);
        }
    } else {
        for (char c : text) codes += DecodeWindows1252(static_cast<unsigned char>(c));
    }
    return codes;
}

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

bool IsValidUtf8(std::string_view text) {
    while (!text.empty()) {
        const size_t length = Utf8SequenceLength(text);
        if (length == 0) return false;
        text.remove_prefix(length);
    }
    return true;
}

std::string AnsiToUtf8(std::string_view text) {
    if (IsValidUtf8(text)) return std::string(text);
    std::string out;
    for (char c : text) AppendUtf8(out, DecodeWindows1252(static_cast<unsigned char>(c)));
    return out;
}

bool Utf8ToWindows1252(std::string_view text, std::string* bytes) {
    if (!IsValidUtf8(text)) return false;
    std::string out;
    while (!text.empty()) {
        const size_t length = Utf8SequenceLength(text);
        const char32_t code = DecodeUtf8(text.substr(0, length));
        text.remove_prefix(length);
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            out += static_cast<char>(code);
            continue;
        }
        const char16_t* high = std::find(std::begin(kWindows1252High), std::end(kWindows1252High), code);
        if (high == std::end(kWindows1252High)) return false;
        out += static_cast<char>(0x80 + (high - kWindows1252High));
    }
    *bytes = std::move(out);
    return true;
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
