/*
 * Connects a program's top-level window to its desktop frame. On creation the class's icon,
 * background and menu are copied into the peer's request; later menu changes follow one item at a
 * time through the menu's callback. Size and position reports from the desktop become WM_SIZE and
 * WM_MOVE, sent directly and only when something changed, while close and menu choices are posted
 * to the queue. The window owns its menu and destroys it in Detach.
 */
#include "user/frame_window.h"

#include <algorithm>

#include "gdi/icon.h"
#include "gdi/object.h"
#include "user/class.h"
#include "user/menu.h"

namespace win16 {
namespace {

// Copies the menu tree, popups included, without dropping any item, so an index into menu.items is
// also the index of the peer's entry.
std::vector<driver::MenuEntry> EntriesOf(const Win16Menu& menu) {
    std::vector<driver::MenuEntry> out;
    for (const MenuItem& item : menu.items) {
        driver::MenuEntry e;
        e.id = item.id;
        e.text = item.text;
        e.separator = (item.flags & MF_SEPARATOR) != 0;
        // Either flag grays the entry; the peer has a single state for both.
        e.grayed = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        e.checked = (item.flags & MF_CHECKED) != 0;
        if (item.popup) {
            e.dropDown = true;
            e.popup = EntriesOf(*item.popup);
        }
        out.push_back(std::move(e));
    }
    return out;
}

driver::PeerRequest FrameRequest(const CreateParams& params) {
    driver::PeerRequest request = RequestOf(driver::PeerKind::Frame, params);
    if (const WindowClass* cls = params.cls) {
        if (cls->icon) request.icon = cls->icon->resource;
        if (cls->background) request.background = BrushColor(cls->background);
    }
    return request;
}

}  // namespace

FrameWindow::FrameWindow(const CreateParams& params) : FrameWindow(params, FrameRequest(params)) {}

// The request has to be complete before MakePeer, which takes it over; the callback is set
// afterwards, since it talks to the peer.
FrameWindow::FrameWindow(const CreateParams& params, driver::PeerRequest request) : Window(params), menu_(params.menu) {
    Win16Menu* menu = FromMenuHandle(menu_);
    if (menu) {
        request.hasMenu = true;
        request.menu = EntriesOf(*menu);
    }
    MakePeer(std::move(request));
    if (!menu) return;
    // The bar shows every change to the menu's checks and graying.
    menu->changed = [this](UINT id) {
        // The menu is looked up by handle at each call, so a handle that no longer resolves is
        // simply ignored.
        Win16Menu* m = FromMenuHandle(menu_);
        const MenuItem* item = m ? FindMenuItem(*m, id) : nullptr;
        if (item && Peer())
            Peer()->SetMenuItem(id, (item->flags & MF_CHECKED) != 0, (item->flags & (MF_GRAYED | MF_DISABLED)) != 0);
    };
}

// The callback holds this window's pointer, so it is cleared before anything is torn down. The
// exchange empties menu_ before the menu goes, so a second Detach finds nothing to destroy.
void FrameWindow::Detach() {
    if (Win16Menu* m = FromMenuHandle(menu_)) m->changed = nullptr;
    Window::Detach();
    if (menu_) DestroyMenuObject(std::exchange(menu_, nullptr));
}

void FrameWindow::Invalidate(const RECT* rect, bool erase) {
    if (!Peer()) return;
    RECT all = Peer()->ClientRect();
    // A null rectangle means the whole client area; any other is clipped to it.
    Paint().Add(rect ? IntersectRects(*rect, all) : all, erase);
    Peer()->Invalidate();
}

// Two cases get past the first test: showing with no size sent yet, and a later change once one
// has been sent.
void FrameWindow::Resized(bool showing) {
    // The first size notification comes as the window is first shown, before its first
    // paint; after it, only a change is told.
    if (showing == Paint().sizeSent) return;
    const WPARAM kind = IsMinimized() ? SIZE_MINIMIZED : IsMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    const RECT c = ClientRect();
    if (!showing && lastSize_.kind == kind && lastSize_.width == c.right && lastSize_.height == c.bottom) return;
    // Recorded before the call, so a size report arriving while the program handles WM_SIZE is
    // compared with this one and not sent twice.
    lastSize_ = {kind, c.right, c.bottom};
    Paint().sizeSent = true;
    Call(WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
}

void FrameWindow::Moved() {
    // The program hears of no move before its first WM_SIZE.
    if (!Paint().sizeSent) return;
    const POINT o = ClientOrigin();
    if (o.x == lastMove_.x && o.y == lastMove_.y) return;
    lastMove_ = o;
    // Each coordinate is cut to 16 bits: an x of -8 travels as 0xFFF8 and must be read back as a
    // signed word.
    Call(WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(o.x), static_cast<WORD>(o.y)));
}

// The close box asks the program, which decides in its own time.
void FrameWindow::CloseAsked() {
    if (IsEnabled()) PostMessage(Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

SIZE FrameWindow::MinimumTrackSize() {
    // Zeroed first, so a program that leaves the structure alone asks for no minimum; negative
    // answers are raised to 0 below.
    MINMAXINFO info{};
    Call(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return SIZE{std::max<LONG>(info.ptMinTrackSize.x, 0), std::max<LONG>(info.ptMinTrackSize.y, 0)};
}

// The choice reaches the window from its queue, after the menu has closed.
void FrameWindow::MenuChosen(UINT id) { PostMessage(Handle(), WM_COMMAND, id, 0); }

// The letter must be in lower case, because MenuMnemonic returns it so.
void FrameWindow::OpenMenuByMnemonic(char letter) {
    Win16Menu* m = FromMenuHandle(menu_);
    if (!m || !Peer()) return;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& item = m->items[i];
        if ((item.flags & MF_SEPARATOR) || MenuMnemonic(item.text) != letter) continue;
        // A grayed match ends the search; a later item with the same letter is not tried.
        if (item.flags & (MF_GRAYED | MF_DISABLED)) return;
        if (item.popup)
            Peer()->OpenMenu(i);
        else
            PostMessage(Handle(), WM_COMMAND, item.id, 0);
        return;
    }
}

void FrameWindow::OpenFirstMenu() {
    Win16Menu* m = FromMenuHandle(menu_);
    if (!m || !Peer()) return;
    // Separators are skipped but still counted, since the peer numbers the bar's entries with them
    // included.
    for (size_t i = 0; i < m->items.size(); ++i)
        if (!(m->items[i].flags & MF_SEPARATOR)) return Peer()->OpenMenu(i);
}

}  // namespace win16
