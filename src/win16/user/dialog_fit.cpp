/*
 * Steps the font size down a pixel at a time until each text, measured through the caller's
 * DialogFontMeasure, fits the rectangle laid out for its control. Controls are first sorted by
 * class and style, because the kind decides the room and whether words wrap.
 */
#include "user/dialog_fit.h"

#include <strings.h>

#include <algorithm>
#include <optional>

#include "user/static.h"

namespace win16 {
namespace {

// An empty result means the control has no say in the font size, as with an edit field or a group
// box.
std::optional<TextControl> TextControlOf(const DialogControlResource& c) {
    if (!c.className) return std::nullopt;
    if (strcasecmp(c.className, "STATIC") == 0) {
        const StaticKind kind = StaticKindOf(c.style);
        if (kind == StaticKind::BlackRect || kind == StaticKind::Icon) return std::nullopt;
        return (c.style & WS_BORDER) ? TextControl::BorderedStatic : TextControl::Static;
    }
    if (strcasecmp(c.className, "BUTTON") != 0) return std::nullopt;
    // The low four bits are one number, not flags: BS_AUTORADIOBUTTON (9) contains the bit of
    // BS_DEFPUSHBUTTON (1).
    switch (c.style & 0x0F) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            return TextControl::PushButton;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
            return TextControl::CheckBox;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return TextControl::RadioButton;
        default:
            return std::nullopt;
    }
}

bool EveryTextFits(const DialogResource& dialog, const DialogGeometry& geometry, int size, DialogFontMeasure& measure) {
    for (int i = 0; i < dialog.controlCount; ++i) {
        const DialogControlResource& c = dialog.controls[i];
        const std::optional<TextControl> kind = TextControlOf(c);
        if (!kind) continue;
        const RECT room = measure.TextRoom(*kind, geometry.controls[static_cast<size_t>(i)]);
        const int width = room.right - room.left, height = room.bottom - room.top;
        // A static wraps its words; a button's text, and a bordered static's (a field),
        // stays on one line.
        const bool wraps = *kind == TextControl::Static;
        // A width of 0 asks for one line, so a wrapping static without room passes 1 instead.
        const SIZE extent = measure.TextExtent(size, c.text ? c.text : "", wraps ? std::max(width, 1) : 0);
        if (extent.cx > width || extent.cy > height) return false;
    }
    return true;
}

}  // namespace

int FitDialogFont(const DialogResource& dialog, const DialogGeometry& geometry, int desktopSize,
                  DialogFontMeasure& measure) {
    // A desktop size of 4 starts at 6 and is never measured, so a result of 6 does not promise a
    // fit.
    int size = std::max(desktopSize, kSmallestDialogFont);
    while (size > kSmallestDialogFont && !EveryTextFits(dialog, geometry, size, measure)) --size;
    return size;
}

}  // namespace win16
