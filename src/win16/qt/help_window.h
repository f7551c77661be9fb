// The help window: one per program, not modal.
#pragma once

#include <string>

#include "user/help.h"

namespace win16::qt {

// The help window's object name, which finds it among the top-level widgets.
constexpr const char* kHelpWindowName = "kbx-help";

// Shows the window at the top of the page; with search, the search field gets the
// focus and, when key is not empty, holds it and finds its first place.
void ShowHelp(HelpPage page, bool search = false, const std::string& key = {});
void CloseHelp();

}  // namespace win16::qt
