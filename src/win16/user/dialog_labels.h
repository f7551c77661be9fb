// What names an edit field of a dialog template for assistive technology: the field
// shows no text of its own that tells what it is for.
#pragma once

#include <string>

#include "win16/resource.h"

namespace win16 {

// The label of the edit field at `index`: the text of the nearest static text to its
// left on its line; else, in a dialog of one edit field, the dialog's caption; else
// none. Texts keep their '&'.
std::string LabelOfField(const DialogResource& dialog, int index);

}  // namespace win16
