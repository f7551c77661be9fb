#include <cstdio>

#include "log/log.h"

int Utf8SequenceLength(const unsigned char* text) {
    int length;
    if (text[0] < 0x80)
        return 1;
    else if (text[0] >= 0xC2 && text[0] <= 0xDF)
        length = 2;
    else if (text[0] >= 0xE0 && text[0] <= 0xEF)
        length = 3;
    else if (text[0] >= 0xF0 && text[0] <= 0xF4)
        length = 4;
    else
        return 0;
    for (int i = 1; i < length; i++)
        if ((text[i] & 0xC0) != 0x80) return 0;
    // Overlong forms, surrogates and what lies beyond U+10FFFF are no characters.
    if (length == 3 && ((text[0] == 0xE0 && text[1] < 0xA0) || (text[0] == 0xED && text[1] >= 0xA0))) return 0;
    if (length == 4 && ((text[0] == 0xF0 && text[1] < 0x90) || (text[0] == 0xF4 && text[1] >= 0x90))) return 0;
    return length;
}

static unsigned long CodePoint(const unsigned char* text, int length) {
    static const unsigned char LeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    unsigned long c = text[0] & LeadBits[length];
    for (int i = 1; i < length; i++) c = (c << 6) | (text[i] & 0x3F);
    return c;
}

// Characters that print nothing, or that reorder or hide what follows: the controls,
// the bidi marks, embeddings, overrides and isolates, and the other invisible formats.
static BOOL PrintsNothing(unsigned long c) {
    static const unsigned long Ranges[][2] = {
        {0x0000, 0x001F}, {0x007F, 0x009F}, {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C},
        {0x115F, 0x1160}, {0x180B, 0x180E}, {0x200B, 0x200F}, {0x2028, 0x202E}, {0x2060, 0x206F},
        {0x3164, 0x3164}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF9, 0xFFFB},
        {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    for (const auto& range : Ranges)
        if (c >= range[0] && c <= range[1]) return TRUE;
    return FALSE;
}

// Each character that prints nothing becomes \uXXXX, each byte that begins no character
// \xNN, and a backslash \\, so that no escape can be forged; the rest stays as it is.
void ShowablePath(LPCSTR path, LPSTR shown, int size) {
    const unsigned char* text = reinterpret_cast<const unsigned char*>(path);
    int out = 0;
    for (int length; *text && out < size - 1; text += length) {
        char escape[12] = "";
        length = Utf8SequenceLength(text);
        if (length == 0) {
            length = 1;
            std::snprintf(escape, sizeof escape, "\\x%02X", text[0]);
        } else if (text[0] == '\\') {
            std::snprintf(escape, sizeof escape, "\\\\");
        } else if (unsigned long c = CodePoint(text, length); PrintsNothing(c)) {
            std::snprintf(escape, sizeof escape, c > 0xFFFF ? "\\U%08lX" : "\\u%04lX", c);
        }
        const char* piece = escape[0] ? escape : reinterpret_cast<const char*>(text);
        int count = escape[0] ? lstrlen(escape) : length;
        if (out + count >= size) break;
        for (int i = 0; i < count; i++) shown[out++] = piece[i];
    }
    shown[out] = '\0';
}
