// The font dialogs are measured and drawn in: the desktop's default UI font, which
// stands in for the system font of the templates.
#pragma once

#include <QFont>
#include <memory>

#include "driver/dialog_font.h"

namespace win16::qt {

// The desktop font at a pixel size.
QFont DialogFontAt(int size);
// Measures in the dialog font with the desktop style's controls.
std::unique_ptr<driver::DialogFontPeer> MakeDialogFont();

}  // namespace win16::qt
