#include <cstdio>

#include "core/timer_record.h"
#include "log/log.h"

BOOL NotALogReported;

// Said once for each loaded timer, not at every event: the timer goes on counting and
// keeps its settings.
void ReportNotALog(LPCSTR path) {
    static char shown[SHOWN_PATH_SIZE];
    static char text[SHOWN_PATH_SIZE + 64];
    if (NotALogReported) return;
    NotALogReported = TRUE;
    ShowablePath(path, shown, sizeof shown);
    std::snprintf(text, sizeof text, "%s is not an activity log.\nNothing was written to it.", shown);
    MessageBox(NULL, text, "Warning", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

// The line goes out in one write at the end of the file, so the lines of several copies
// sharing a log never mix and none is lost. A log is never locked: a reader holds up no
// timer.
int AppendLogLine(LPCSTR line) {
    UINT length = static_cast<UINT>(lstrlen(line));
    int written = AppendSharedFile(Timer.LogFileName, line, length, IsTrustedFullPath, IsActivityLogTail);
    if (written == HFILE_REFUSED) {
        ReportNotALog(Timer.LogFileName);
        return -1;
    }
    if (written == HFILE_ERROR) {
        MessageBox(NULL, Timer.LogFileName, "Couldn't Open File", MB_OK | MB_TASKMODAL);
        return -1;
    }
    return static_cast<int>(length);
}

// A log that is not there, or that is no regular file, passes silently; one that is no
// log is reported.
BOOL RemoveLogFileAt(LPCSTR path, PATHFILTER trusted) {
    int removed = RemoveSharedFile(path, trusted, IsActivityLogTail);
    if (removed == HFILE_REFUSED) ReportNotALog(path);
    return removed == TRUE;
}

// Only where this user confirmed that this timer may delete its log.
void DeleteLogFile(void) {
    if (LogDeletionConfirmed) RemoveLogFileAt(Timer.LogFileName, IsTrustedFullPath);
}
