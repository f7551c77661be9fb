#include "core/timer_record.h"
#include "log/log.h"

// The line goes out in one write at the end of the file, so the lines of several copies
// sharing a log never mix and none is lost. A log is never locked: a reader holds up no
// timer.
int AppendLogLine(LPCSTR line) {
    UINT length = static_cast<UINT>(lstrlen(line));
    if (AppendSharedFile(Timer.LogFileName, line, length, IsTrustedLogPath) == HFILE_ERROR) {
        MessageBox(NULL, Timer.LogFileName, "Couldn't Open File", MB_OK | MB_TASKMODAL);
        return -1;
    }
    return static_cast<int>(length);
}

// A log that is not there, or that is no regular file, passes silently.
void DeleteLogFile(void) { RemoveSharedFile(Timer.LogFileName, IsTrustedLogPath); }
