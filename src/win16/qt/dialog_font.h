// The font dialogs are measured and drawn in: the desktop's default UI font, which
// stands in for the system font of the templates.
#pragma once

#include <QFont>

#include "user/dialog_fit.h"
#include "user/dialog_layout.h"

namespace win16::qt {

// The dialog units of the desktop font.
DialogBaseUnits SystemDialogBaseUnits();
// The desktop font's size in pixels, where the dialog font starts.
int DesktopDialogFontSize();
// The desktop font at a pixel size.
QFont DialogFontAt(int size);
// Measures in the dialog font with the desktop style's controls.
DialogFontMeasure& DialogFont();

}  // namespace win16::qt
