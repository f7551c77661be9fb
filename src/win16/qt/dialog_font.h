// The font dialogs are measured and drawn in: the desktop's default UI font, which
// stands in for the system font of the templates.
#pragma once

#include "user/dialog_layout.h"

namespace win16::qt {

DialogBaseUnits SystemDialogBaseUnits();

}  // namespace win16::qt
