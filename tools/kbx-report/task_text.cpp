/*
 * Makes the bytes of tasks and paths into UTF-8, blanks control characters and counts characters.
 * ToUtf8 decides for the text as a whole: a single bad sequence makes it decode each byte as
 * Windows-1252. Printable and Width take valid UTF-8 for granted, so raw bytes must go through
 * ToUtf8 first.
 */
#include "task_text.h"

namespace report {
namespace {

// The code points of Windows-1252 bytes 0x80 to 0x9F; 0 where the code page has none.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// For each lead byte, n is the number of bytes that must follow and min the smallest code point
// that needs this length. 0xC0 and 0xC1 are left out because they could only start overlong forms.
bool ValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        char32_t min;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1, min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2, min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3, min = 0x10000;
        } else {
            return false;
        }
        // The last byte of the sequence is at i + n, so a sequence cut off by the end of the text
        // is refused.
        if (i + n >= s.size()) return false;
        // The mask keeps the lead byte's payload: five bits for n = 1, four for 2, three for 3. C3
        // A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
        char32_t cp = c & (0x3F >> n);
        for (std::size_t k = 1; k <= n; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // Refuses overlong forms (E0 80 80 gives 0, below 0x800), values past Unicode's end and
        // surrogates.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// Three bytes are enough here, as the table and the single bytes stay below 0x10000. 0x20AC
// becomes E2 82 AC.
void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string ToUtf8(std::string_view bytes) {
    if (ValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char b : bytes) {
        unsigned char c = static_cast<unsigned char>(b);
        // Outside 0x80 to 0x9F a Windows-1252 byte equals its code point. A zero in the table
        // becomes U+FFFD, the replacement character.
        if (c >= 0x80 && c < 0xA0)
            Append(out, kHigh[c - 0x80] ? kHigh[c - 0x80] : 0xFFFD);
        else
            Append(out, c);
    }
    return out;
}

std::string Printable(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // Each control character becomes exactly one blank, so Width is the same before and after.
        if (c < 0x20 || c == 0x7F) {
            out += ' ';
        } else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
            out += ' ';  // U+0080 to U+009F: a terminal may take them for controls too
            ++i;
        } else {
            out += utf8[i];
        }
    }
    return out;
}

std::size_t Width(std::string_view utf8) {
    std::size_t n = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted: C3 A9 counts as 1.
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace report
