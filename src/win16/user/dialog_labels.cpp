/*
 * Pairs edit fields with static texts purely by where the template places them, in dialog units,
 * without needing any window to exist.
 */
#include "user/dialog_labels.h"

#include <strings.h>

#include "win16/user.h"

namespace win16 {
namespace {

bool IsEdit(const DialogControlResource& c) { return strcasecmp(c.className, "EDIT") == 0; }

bool IsText(const DialogControlResource& c) {
    // The low four bits hold the static's type as one number; icons and rectangles are thereby
    // left out.
    const DWORD look = c.style & 0x0F;
    return strcasecmp(c.className, "STATIC") == 0 && (look == SS_LEFT || look == SS_CENTER || look == SS_RIGHT) &&
           c.text && c.text[0];
}

}  // namespace

int LabelOfField(const DialogResource& dialog, int index) {
    if (index < 0 || index >= dialog.controlCount || !IsEdit(dialog.controls[index])) return -1;
    const DialogControlResource& field = dialog.controls[index];
    int nearest = -1;
    for (int i = 0; i < dialog.controlCount; ++i) {
        const DialogControlResource& c = dialog.controls[i];
        // The vertical spans must overlap: a text ending at 20 is not on the line of a field
        // starting at 20.
        const bool sameLine = c.y < field.y + field.cy && field.y < c.y + c.cy;
        // A label may reach a little into the field, as hand-placed templates do.
        const bool before = c.x < field.x && c.x + c.cx <= field.x + 2;
        // The right edge furthest right wins, so of texts ending at 40 and 60 the second is taken;
        // on a tie the earlier stays.
        if (IsText(c) && sameLine && before &&
            (nearest < 0 || c.x + c.cx > dialog.controls[nearest].x + dialog.controls[nearest].cx))
            nearest = i;
    }
    return nearest;
}

bool IsOnlyField(const DialogResource& dialog, int index) {
    if (index < 0 || index >= dialog.controlCount || !IsEdit(dialog.controls[index])) return false;
    for (int i = 0; i < dialog.controlCount; ++i)
        if (i != index && IsEdit(dialog.controls[i])) return false;
    return true;
}

}  // namespace win16
