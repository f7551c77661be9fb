// The font dialogs are measured and drawn in: the desktop's default UI font, which
// stands in for the system font of the templates. The toolkit side installs the peer
// once at start-up; the dialog manager lays out and fits its dialogs with it.
#pragma once

#include <memory>
#include <string>

#include "win16/types.h"

namespace win16::driver {

// The controls whose text must fit, by how much of their rectangle the text may take.
enum class TextControl { Static, BorderedStatic, PushButton, CheckBox, RadioButton };

// The dialog font as the dialog manager measures in it.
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

class DialogFontPeer : public DialogFontMeasure {
public:
    // The desktop font's average character width and its height, in pixels.
    virtual SIZE BaseUnits() = 0;
    // The desktop font's size in pixels, where the dialog font starts.
    virtual int DesktopSize() = 0;
};

void InstallDialogFont(std::unique_ptr<DialogFontPeer> peer);
// None while no toolkit is installed.
DialogFontPeer* DialogFont();

}  // namespace win16::driver
