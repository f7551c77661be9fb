// The size of the dialog font at which every text of a dialog is shown whole. The
// layout keeps the desktop font's dialog units, so a dialog is as large as the user's
// font makes it; only the text is drawn smaller where the template's rectangles are
// too tight for the desktop's face.
#pragma once

#include <string>

#include "driver/dialog_font.h"
#include "user/dialog_layout.h"

namespace win16 {

using driver::DialogFontMeasure;
using driver::TextControl;

// The smallest size the font is stepped down to; a text too long even then is cut.
inline constexpr int kSmallestDialogFont = 6;

// The largest pixel size from `desktopSize` down at which every static, button, check
// box and radio button text of the dialog fits its room in `geometry`.
int FitDialogFont(const DialogResource& dialog, const DialogGeometry& geometry, int desktopSize,
                  DialogFontMeasure& measure);

}  // namespace win16
