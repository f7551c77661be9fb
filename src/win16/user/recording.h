// What the automation interface records, and whether it records at all: it does once a
// test has used it, or when the desktop is one no user sees (the offscreen platform).
#pragma once

#include <vector>

#include "win16/automation.h"

namespace win16 {

bool AutomationActive();
void NoteAutomation();
std::vector<automation::PaintRecord>& PaintLog();

}  // namespace win16
