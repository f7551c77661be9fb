// What the file operations share inside the platform.
#pragma once

#include "win16/types.h"

namespace win16 {

// Records the reason GetFileErrorText gives and sets errno; returns HFILE_ERROR.
HFILE FileFailure(int error, const char* reason = nullptr);

// Takes the lock of a share mode on an open file: 0, or the failure already recorded.
HFILE TakeShareLock(int fd, UINT mode);

}  // namespace win16
