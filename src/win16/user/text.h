// Texts handed out to the program's buffers.
#pragma once

#include <string>

#include "win16/types.h"

namespace win16 {

// Copies as much of the text as fits with its NUL, never cutting a UTF-8 character;
// returns the bytes copied without the NUL.
int CopyToBuffer(const std::string& text, LPSTR buffer, int size);

}  // namespace win16
