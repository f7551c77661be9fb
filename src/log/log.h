// The activity log and the Logging dialog.
#pragma once

#include "win16.h"

#define LOG_PATH_SIZE 160  // a stored log path has at most 159 characters

extern char LogPathBuffer[LOG_PATH_SIZE];

int LogEvent(LPCSTR event);
int AppendLogLine(LPCSTR line);
BOOL ChooseLogFile(HWND owner);
int RunLoggingDialog(HWND owner);
