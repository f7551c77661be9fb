// The desktop clipboard, as the clipboard calls hand it over on closing.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace win16::qt {

struct ClipboardContent {
    std::optional<std::string> text;                           // UTF-8, as text/plain
    std::vector<std::pair<std::string, std::string>> formats;  // (name, bytes) of registered formats
};

// Replaces what the desktop clipboard holds; empty content clears it.
void PublishClipboard(const ClipboardContent& content);

}  // namespace win16::qt
