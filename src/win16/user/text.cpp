#include "user/text.h"

#include <cstring>

namespace win16 {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t SequenceLength(char c) {
    const auto lead = static_cast<unsigned char>(c);
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

}  // namespace

int CopyToBuffer(const std::string& text, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    size_t n = text.size();
    if (n > static_cast<size_t>(size - 1)) {
        n = static_cast<size_t>(size - 1);
        size_t lead = n;
        while (lead > 0 && n - lead < 4 && IsContinuation(text[lead])) --lead;
        const size_t length = SequenceLength(text[lead]);
        bool whole = lead + length <= text.size() && !IsContinuation(text[lead]);
        for (size_t i = 1; whole && i < length; ++i) whole = IsContinuation(text[lead + i]);
        // A valid character that the cut would split goes whole; bytes that are not
        // UTF-8 are single characters and may be cut anywhere.
        if (whole && lead < n && lead + length > n) n = lead;
    }
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace win16
