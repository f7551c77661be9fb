/*
 * Builds menu trees from flat resources, keeps them in a handle table and answers the program's
 * calls on them. Items are found by identifier through the whole tree or by position in the top
 * level. CheckMenuItem changes the tree first and then calls the menu's changed callback, through
 * which an owner can bring its display up to date.
 */
#include "user/menu.h"

#include <cctype>
#include <utility>

#include "kernel/handle_table.h"
#include "kernel/resources.h"

namespace win16 {
namespace {

HandleTable<HMENU, Win16Menu>& Menus() {
    static HandleTable<HMENU, Win16Menu> menus;
    return menus;
}

// The resource is a flat list: a drop-down's items follow it, MF_END closes a level.
void Parse(const MenuResourceItem* items, int count, int& i, Win16Menu& into) {
    // The index is shared by all levels of the recursion, so the caller resumes after the popup's
    // last item. For File (popup), Open, Exit (end), Help (end), the inner call takes Open and
    // Exit, and Help joins File at the top.
    while (i < count) {
        const MenuResourceItem& r = items[i++];
        MenuItem item{r.flags & ~static_cast<UINT>(MF_END), r.id, r.text ? r.text : "", nullptr};
        if (r.flags & MF_POPUP) {
            item.popup = std::make_unique<Win16Menu>();
            Parse(items, count, i, *item.popup);
        }
        into.items.push_back(std::move(item));
        // Tested on the resource's flags, as the item's copy has MF_END removed, and only after
        // the popup's own items are read, so a popup can be the last of its level.
        if (r.flags & MF_END) return;
    }
}

MenuItem* FindItem(Win16Menu& menu, UINT id, UINT flags) {
    // A position counts separators and popups too, and reaches only the top level.
    if (flags & MF_BYPOSITION) return id < menu.items.size() ? &menu.items[id] : nullptr;
    return FindMenuItem(menu, id);
}

}  // namespace

HMENU LoadMenuResource(const char* name) {
    const MenuResource* res = FindMenuResource(name);
    if (!res) return nullptr;
    auto menu = std::make_unique<Win16Menu>();
    int i = 0;
    Parse(res->items, res->itemCount, i, *menu);
    return Menus().Add(std::move(menu));
}

void DestroyMenuObject(HMENU menu) { Menus().Remove(menu); }

Win16Menu* FromMenuHandle(HMENU menu) { return Menus().Find(menu); }

// Searches depth first, and the first match wins. A popup is never matched by its own identifier,
// only searched.
MenuItem* FindMenuItem(Win16Menu& menu, UINT id) {
    for (MenuItem& item : menu.items) {
        if (item.popup) {
            if (MenuItem* inner = FindMenuItem(*item.popup, id)) return inner;
        } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

char MenuMnemonic(const std::string& text) {
    // A doubled ampersand is a literal one and is skipped as a pair: "Save && E&xit" gives 'x'. An
    // ampersand at the very end marks nothing.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

}  // namespace win16

using namespace win16;

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
    Win16Menu* m = FromMenuHandle(menu);
    MenuItem* item = m ? FindItem(*m, id, flags) : nullptr;
    if (!item) return static_cast<UINT>(-1);
    // For a popup the item count goes above the low byte of flags: three items with only MF_POPUP
    // (0x10) set give 0x310.
    if (item->popup) return (item->flags & 0xFF) | (static_cast<UINT>(item->popup->items.size()) << 8);
    return item->flags;
}

DWORD CheckMenuItem(HMENU menu, UINT id, UINT flags) {
    Win16Menu* m = FromMenuHandle(menu);
    MenuItem* item = m ? FindItem(*m, id, flags) : nullptr;
    if (!item) return static_cast<DWORD>(-1);
    const DWORD previous = item->flags & MF_CHECKED;
    // Only the check bit is taken from the caller's flags, so MF_BYPOSITION does not end up in the
    // item.
    item->flags = (item->flags & ~static_cast<UINT>(MF_CHECKED)) | (flags & MF_CHECKED);
    // The callback gets the item's identifier, as the id passed in may have been a position.
    if (m->changed) m->changed(item->id);
    return previous;
}
