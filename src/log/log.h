// The activity log and the Logging dialog.
#pragma once

#include "win16.h"

#define LOG_PATH_SIZE 160  // a stored log path has at most 159 characters

int LogEvent(LPCSTR event);
int LogEventAt(LPCSTR event, LONG when);  // dated then, with the figures as they are now
int AppendLogLine(LPCSTR line);
void DeleteLogFile(void);
int RunLoggingDialog(HWND owner);

// Log paths this user chose or confirmed. A timer file from elsewhere has its log path
// confirmed when it is loaded; a link is followed only to a trusted file.
BOOL IsTrustedLogPath(LPCSTR path);
void TrustLogPath(LPCSTR path);
void ConfirmLogPath(HWND hwnd);
