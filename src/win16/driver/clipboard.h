// The desktop clipboard. The API side (user/clipboard.cpp) collects what a program
// hands over between OpenClipboard and CloseClipboard and gives it to the peer in one
// piece at the close.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace win16::driver {

struct ClipboardContent {
    std::optional<std::string> text;                           // UTF-8, as text/plain
    std::vector<std::pair<std::string, std::string>> formats;  // (name, bytes) of registered formats
};

class ClipboardPeer {
public:
    virtual ~ClipboardPeer() = default;
    // Replaces what the desktop clipboard holds; empty content clears it.
    virtual void Publish(const ClipboardContent& content) = 0;
};

// Installed once at start-up by the toolkit side.
void InstallClipboardPeer(std::unique_ptr<ClipboardPeer> peer);
// None while no toolkit is installed: the content then goes nowhere.
ClipboardPeer* Clipboard();

}  // namespace win16::driver
