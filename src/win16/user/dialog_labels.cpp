#include "user/dialog_labels.h"

#include <strings.h>

#include "win16/user.h"

namespace win16 {
namespace {

bool IsEdit(const DialogControlResource& c) { return strcasecmp(c.className, "EDIT") == 0; }

bool IsText(const DialogControlResource& c) {
    const DWORD look = c.style & 0x0F;
    return strcasecmp(c.className, "STATIC") == 0 && (look == SS_LEFT || look == SS_CENTER || look == SS_RIGHT) &&
           c.text && c.text[0];
}

}  // namespace

std::string LabelOfField(const DialogResource& dialog, int index) {
    if (index < 0 || index >= dialog.controlCount) return {};
    const DialogControlResource& field = dialog.controls[index];
    if (!IsEdit(field)) return {};
    const DialogControlResource* nearest = nullptr;
    int fields = 0;
    for (int i = 0; i < dialog.controlCount; ++i) {
        const DialogControlResource& c = dialog.controls[i];
        fields += IsEdit(c);
        const bool sameLine = c.y < field.y + field.cy && field.y < c.y + c.cy;
        // A label may reach a little into the field, as hand-placed templates do.
        const bool before = c.x < field.x && c.x + c.cx <= field.x + 2;
        if (IsText(c) && sameLine && before && (!nearest || c.x + c.cx > nearest->x + nearest->cx)) nearest = &c;
    }
    if (nearest) return nearest->text;
    if (fields == 1 && dialog.caption) return dialog.caption;
    return {};
}

}  // namespace win16
