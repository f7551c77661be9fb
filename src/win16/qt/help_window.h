// The help window: one per program, not modal.
#pragma once

#include <memory>

#include "driver/help_viewer.h"

namespace win16::qt {

// The help window's object name, which finds it among the top-level widgets.
constexpr const char* kHelpWindowName = "kbx-help";

std::unique_ptr<driver::HelpViewerPeer> MakeHelpViewer(driver::HelpEvents& events);

}  // namespace win16::qt
