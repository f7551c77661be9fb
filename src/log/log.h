// The activity log and the Logging dialog.
#pragma once

#include "win16.h"

int LogEvent(LPCSTR event);
int AppendLogLine(LPCSTR line);
int RunLoggingDialog(HWND owner);
