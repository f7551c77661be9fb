// The message box's peer: the toolkit's dialog, shown without blocking; the window, its
// answer and the loop are the API side's.
#pragma once

#include "win16/types.h"

class QPushButton;

namespace win16::qt {

// The box's button of that answer; none where the box does not offer it.
QPushButton* MessageBoxButton(HWND box, int answer);

}  // namespace win16::qt
