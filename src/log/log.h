// The activity log and the Logging dialog.
#pragma once

#include "win16.h"

#define LOG_PATH_SIZE 160  // a stored log path has at most 159 characters
#define FULL_PATH_SIZE 4096
#define SHOWN_PATH_SIZE (6 * FULL_PATH_SIZE)  // every byte of a full path escaped

int LogEvent(LPCSTR event);
int LogEventAt(LPCSTR event, LONG when);  // dated then, with the figures as they are now
int AppendLogLine(LPCSTR line);
void DeleteLogFile(void);
int RunLoggingDialog(HWND owner);

// A log is only ever a log: nothing is written to or removed from a file that is there
// unless its last line is one of the log's.
BOOL IsActivityLogTail(LPCSTR tail, UINT length);
BOOL RemoveLogFileAt(LPCSTR path, PATHFILTER trusted);
void ReportNotALog(LPCSTR path);
extern BOOL NotALogReported;  // once per load

// Log paths this user chose or confirmed, by their full paths. A timer file from
// elsewhere has its log path confirmed when it is loaded, and its deleting the log at
// File, Reset confirmed for that timer file; a link is followed only to a trusted file.
BOOL IsTrustedFullPath(LPCSTR full);
BOOL IsTrustedLogPath(LPCSTR path);
void TrustLogPath(LPCSTR path);
void ConfirmLogPath(HWND hwnd);
void ConfirmLogDeletion(void);
extern BOOL LogDeletionConfirmed;  // for this timer file and its log, as loaded or set

// Characters of a path from elsewhere.
int Utf8SequenceLength(const unsigned char* text);  // 0 where no UTF-8 character begins
void ShowablePath(LPCSTR path, LPSTR shown, int size);
