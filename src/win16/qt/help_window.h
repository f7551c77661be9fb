// The help window: one per program, not modal.
#pragma once

#include <string>

#include "user/help.h"
#include "win16/automation.h"

namespace win16::qt {

// Shows the window at the top of the page; with search, the search field gets the
// focus and, when key is not empty, holds it and finds its first place.
void ShowHelp(HelpPage page, bool search = false, const std::string& key = {});
void CloseHelp();

automation::HelpWindowState HelpWindowState();

}  // namespace win16::qt
