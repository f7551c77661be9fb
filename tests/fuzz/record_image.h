// The timer record as the bytes of its file, for the targets that load one.
#pragma once

#include <string>

#include "core/timer_record.h"

std::string Image(const TimerRecord& record);
std::string DefaultImage();  // as a new timer holds it

// What a read of these bytes must leave in the record before it is applied: the file's
// leading bytes, the defaults behind a short file, and a text without its NUL ended at
// its last byte.
std::string ExpectedImage(const std::string& file);
