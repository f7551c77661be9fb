// The copy of the chosen figure to the clipboard, with its live link.
#pragma once

#include "win16.h"

void CopyToClipboard(HWND owner);
