// The size of the dialog font at which every text of a dialog is shown whole. The
// layout keeps the desktop font's dialog units, so a dialog is as large as the user's
// font makes it; only the text is drawn smaller where the template's rectangles are
// too tight for the desktop's face.
#pragma once

#include <string>

#include "user/dialog_layout.h"

namespace win16 {

// The controls whose text must fit, by how much of their rectangle the text may take.
enum class TextControl { Static, BorderedStatic, PushButton, CheckBox, RadioButton };

// The dialog font as the dialog manager measures in it (qt/dialog_font.cpp).
class DialogFontMeasure {
public:
    virtual ~DialogFontMeasure() = default;
    // The extent of a control's text at a pixel size of the font, its "&" marks not
    // counted: wrapped at `wrapWidth` when that is above 0, and always one line tall at
    // least, since the program may fill an empty text in.
    virtual SIZE TextExtent(int size, const std::string& text, int wrapWidth) = 0;
    // The part of a control's rectangle its text is drawn in: inside a push button's
    // bevel, right of a check mark, inside a static's border.
    virtual RECT TextRoom(TextControl kind, const RECT& control) = 0;
};

// The smallest size the font is stepped down to; a text too long even then is cut.
inline constexpr int kSmallestDialogFont = 6;

// The largest pixel size from `desktopSize` down at which every static, button, check
// box and radio button text of the dialog fits its room in `geometry`.
int FitDialogFont(const DialogResource& dialog, const DialogGeometry& geometry, int desktopSize,
                  DialogFontMeasure& measure);

}  // namespace win16
