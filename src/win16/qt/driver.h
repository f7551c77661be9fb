// The Qt driver: every peer the API side reaches the desktop through, on Qt.
#pragma once

namespace win16::qt {

// Installs each peer; the toolkit itself starts on the first peer's first need.
void InstallDriver();

}  // namespace win16::qt
