// Icons in the desktop's panel. The API side keeps each icon's state and hands the
// peer only what changed, so a tip refreshed at every tick with the same text costs
// nothing on the bus.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "driver/notify_icon.h"
#include "gdi/icon.h"
#include "kernel/strings.h"
#include "win16/notifyicon.h"
#include "win16/user.h"

namespace {

using win16::driver::NotifyMenuEntry;

class PanelIcon final : public win16::driver::NotifyIconEvents {
public:
    PanelIcon(HWND hwnd, UINT id) : hwnd_(hwnd), id_(id) {}

    bool Is(HWND hwnd, UINT id) const { return hwnd_ == hwnd && id_ == id; }

    void Set(const NOTIFYICON& from, bool adding) {
        if (from.flags & NIF_MESSAGE) callbackMessage_ = from.callbackMessage;
        if ((from.flags & NIF_ICON) && from.icon != icon_) {
            icon_ = from.icon;
            if (peer_) peer_->SetPictures(Pictures());
        }
        if (from.flags & NIF_TIP) {
            std::string tip = win16::AnsiToUtf8(from.tip ? from.tip : "");
            if (tip != tip_) {
                tip_ = std::move(tip);
                if (peer_) peer_->SetTip(tip_);
            }
        }
        if (from.flags & NIF_TITLE) {
            std::string title = win16::AnsiToUtf8(from.title ? from.title : "");
            if (title != title_) {
                title_ = std::move(title);
                if (peer_) peer_->SetTitle(title_);
            }
        }
        if (from.flags & NIF_MENU) {
            std::vector<NotifyMenuEntry> menu = MenuOf(from);
            if (menu != menu_) {
                menu_ = std::move(menu);
                if (peer_) peer_->SetMenu(menu_);
            }
        }
        if (adding) Attach();
    }

    void Clicked() override {
        if (callbackMessage_ && IsWindow(hwnd_)) PostMessage(hwnd_, callbackMessage_, id_, WM_LBUTTONUP);
    }

    // A menu the toolkit still shows may be older than the one set last: only an item
    // offered now counts, and a disabled window takes no command, as with its own menu.
    void Chosen(unsigned id) override {
        const bool offered = std::any_of(menu_.begin(), menu_.end(), [&](const NotifyMenuEntry& e) {
            return !e.separator && !e.grayed && e.id == id;
        });
        if (offered && IsWindow(hwnd_) && IsWindowEnabled(hwnd_)) PostMessage(hwnd_, WM_COMMAND, id, 0);
    }

private:
    void Attach() {
        peer_ = win16::driver::CreateNotifyIconPeer(*this);
        if (!peer_) return;
        peer_->SetPictures(Pictures());
        peer_->SetTip(tip_);
        peer_->SetTitle(title_);
        peer_->SetMenu(menu_);
        peer_->Show();
    }

    std::vector<std::span<const unsigned char>> Pictures() const {
        std::vector<std::span<const unsigned char>> pngs;
        if (icon_ && icon_->resource)
            for (int i = 0; i < icon_->resource->imageCount; ++i)
                pngs.emplace_back(icon_->resource->images[i].png, icon_->resource->images[i].size);
        return pngs;
    }

    static std::vector<NotifyMenuEntry> MenuOf(const NOTIFYICON& from) {
        std::vector<NotifyMenuEntry> menu;
        for (int i = 0; from.menu && i < from.menuCount; ++i) {
            const MenuResourceItem& item = from.menu[i];
            menu.push_back(NotifyMenuEntry{item.id, win16::AnsiToUtf8(item.text ? item.text : ""),
                                           (item.flags & MF_SEPARATOR) != 0, (item.flags & MF_GRAYED) != 0});
        }
        return menu;
    }

    HWND hwnd_;
    UINT id_;
    UINT callbackMessage_ = 0;
    HICON icon_ = nullptr;
    std::string tip_;
    std::string title_;
    std::vector<NotifyMenuEntry> menu_;
    std::unique_ptr<win16::driver::NotifyIconPeer> peer_;  // none where no toolkit serves icons
};

// Icons live to the end of the process: a toolkit icon must not be torn down by the
// exit handlers after the toolkit itself, as when the display goes away.
std::vector<std::unique_ptr<PanelIcon>>& Icons() {
    static auto* icons = new std::vector<std::unique_ptr<PanelIcon>>;
    return *icons;
}

}  // namespace

BOOL NotifyIcon(UINT action, const NOTIFYICON* icon) {
    if (!icon || !IsWindow(icon->hwnd)) return FALSE;
    auto& icons = Icons();
    auto it = std::find_if(icons.begin(), icons.end(), [&](const auto& p) { return p->Is(icon->hwnd, icon->id); });
    switch (action) {
        case NIM_ADD:
            if (it != icons.end()) return FALSE;
            icons.push_back(std::make_unique<PanelIcon>(icon->hwnd, icon->id));
            icons.back()->Set(*icon, true);
            return TRUE;
        case NIM_MODIFY:
            if (it == icons.end()) return FALSE;
            (*it)->Set(*icon, false);
            return TRUE;
        case NIM_DELETE:
            if (it == icons.end()) return FALSE;
            icons.erase(it);
            return TRUE;
    }
    return FALSE;
}
