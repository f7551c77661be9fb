// The panel icons on the toolkit's system tray icon.
#pragma once

namespace win16::qt {

void InstallNotifyIcons();

}  // namespace win16::qt
