// The peer behind one icon in the desktop's panel. The API side (user/notify_icon.cpp)
// keeps what the icon shows and tells the peer what changed; the toolkit reports
// clicks and menu choices through NotifyIconEvents.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace win16::driver {

struct NotifyMenuEntry {
    unsigned id = 0;
    std::string text;  // UTF-8, with its '&' mnemonic
    bool separator = false;
    bool grayed = false;
    bool operator==(const NotifyMenuEntry&) const = default;
};

class NotifyIconEvents {
public:
    virtual void Clicked() = 0;
    virtual void Chosen(unsigned id) = 0;  // an item of the menu as last set

protected:
    ~NotifyIconEvents() = default;
};

class NotifyIconPeer {
public:
    virtual ~NotifyIconPeer() = default;  // the icon leaves the panel
    // PNG drawings of the icon, largest first: an icon resource's, which outlive the peer.
    virtual void SetPictures(const std::vector<std::span<const unsigned char>>& pngs) = 0;
    virtual void SetTip(const std::string& utf8) = 0;
    // What the panel names the icon by, plain text.
    virtual void SetTitle(const std::string& utf8) = 0;
    virtual void SetMenu(const std::vector<NotifyMenuEntry>& entries) = 0;
    // Puts the icon into the panel once its first pictures, tip and menu are set.
    virtual void Show() = 0;
};

using NotifyIconFactory = std::unique_ptr<NotifyIconPeer> (*)(NotifyIconEvents& events);

// Installed once at start-up by the toolkit side.
void InstallNotifyIconFactory(NotifyIconFactory factory);
// None while no toolkit is installed: the icon is then kept but shown nowhere.
std::unique_ptr<NotifyIconPeer> CreateNotifyIconPeer(NotifyIconEvents& events);

}  // namespace win16::driver
