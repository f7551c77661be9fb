// Menus: the model behind HMENU. The menu bar of the window that has it shows it and
// hears of every change to it. An HMENU is the menu's number (kernel/handle_table.h),
// not its address.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win16/user.h"

struct Win16Menu;

namespace win16 {

struct MenuItem {
    UINT flags;  // MF_CHECKED, MF_GRAYED, MF_SEPARATOR, MF_POPUP
    UINT id;
    std::string text;  // with its '&' mnemonic
    std::unique_ptr<Win16Menu> popup;
};

// The menu resource of that name, made anew; none when there is no such resource.
HMENU LoadMenuResource(const char* name);
void DestroyMenuObject(HMENU menu);
Win16Menu* FromMenuHandle(HMENU menu);
// The item with that command anywhere in the menu, or none.
MenuItem* FindMenuItem(Win16Menu& menu, UINT id);
// The letter after the '&', lower case; 0 when the text has none.
char MenuMnemonic(const std::string& text);

}  // namespace win16

struct Win16Menu {
    std::vector<win16::MenuItem> items;
    std::function<void(UINT id)> changed;  // set by the frame window that shows it
};
