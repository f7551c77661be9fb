// The pages of the help window.
#pragma once

#include <string>

namespace win16 {

enum class HelpPage { Contents, HowToUseHelp };

// The page's HTML: the program's help for the contents, a page of our own on using the
// help window.
std::string HelpPageHtml(HelpPage page);

}  // namespace win16
