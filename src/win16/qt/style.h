// The desktop's style for the program's windows.
#pragma once

namespace win16::qt {

// Before the first window: the style the toolkit would choose, its start-up pictures
// read without the toolkit's image plugins.
void InstallStyle();

}  // namespace win16::qt
