// Program texts as the desktop shows them, and back.
#include "kernel/text.h"

#include <algorithm>
#include <iterator>

namespace win16 {

// Reads a text as UTF-8 when the whole of it is valid, and otherwise byte by byte as Windows-1252,
// so a single bad sequence changes how the entire text is read. This function alone judges a
// sequence, and returns 0 for a bad one; it reads the first byte at once, so the text must not be
// empty. The decoding steps make no checks of their own and rely on IsValidUtf8 having passed
// first. The way back to Windows-1252 fails rather than substitute a character.
size_t Utf8SequenceLength(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length;
    char32_t code;
    char32_t least;
    // C0 and C1 are left out because they could only begin overlong forms of codes below 0x80.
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
    // The bytes E0 80 AF give 0x2F, below the 0x800 that three bytes must reach, and ED A0 80
    // gives the surrogate 0xD800; both are refused.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

namespace {

char32_t DecodeUtf8(std::string_view sequence) {
    const auto lead = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1) return lead;
    // The shift leaves the lead byte's payload: 0x1F, 0x0F or 0x07 for two, three or four bytes.
    // E2 82 AC starts with 2 and ends as 0x20AC.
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

// Three bytes are enough here: the codes come from DecodeWindows1252, whose largest is 0x2122.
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

}  // namespace

std::u32string DecodeAnsi(std::string_view text) {
    std::u32string codes;
    if (IsValidUtf8(text)) {
        while (!text.empty()) {
            // Never 0 after the check above, so the loop always advances.
            const size_t length = Utf8SequenceLength(text);
            codes += DecodeUtf8(text.substr(0, length));
            text.remove_prefix(length);
        }
    } else {
        for (char c : text) codes += DecodeWindows1252(static_cast<unsigned char>(c));
    }
    return codes;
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

// On failure *bytes is left as it was.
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
        // Codes 0x80 to 0x9F also come here: 0x81 is in the table and maps to itself, while 0x80
        // is not and fails. 0x20AC, at index 0, becomes byte 0x80.
        const char16_t* high = std::find(std::begin(kWindows1252High), std::end(kWindows1252High), code);
        if (high == std::end(kWindows1252High)) return false;
        out += static_cast<char>(0x80 + (high - kWindows1252High));
    }
    *bytes = std::move(out);
    return true;
}

}  // namespace win16
