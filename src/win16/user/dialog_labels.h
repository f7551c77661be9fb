// What names an edit field of a dialog template for assistive technology: the field
// shows no text of its own that tells what it is for.
#pragma once

#include "win16/resource.h"

namespace win16 {

// The control that labels the edit field at `index`: the nearest static text to its
// left on its line; -1 when there is none (or the control is no edit field).
int LabelOfField(const DialogResource& dialog, int index);
// Whether it is the dialog's only edit field: then, without a label, the dialog's
// caption tells what it is for.
bool IsOnlyField(const DialogResource& dialog, int index);

}  // namespace win16
