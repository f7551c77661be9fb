#include "core/timer_record.h"
#include "log/log.h"

static HFILE OpenLogForAppending(void) {
    OFSTRUCT of;
    if (OpenFile(Timer.LogFileName, &of, OF_EXIST) == HFILE_ERROR)
        return OpenFile(Timer.LogFileName, &of, OF_CREATE | OF_WRITE | OF_SHARE_EXCLUSIVE);
    HFILE file = OpenFile(Timer.LogFileName, &of, OF_WRITE | OF_SHARE_EXCLUSIVE);
    if (file != HFILE_ERROR) _llseek(file, 0, 2);
    return file;
}

// The line goes out in one write, so lines of several copies sharing a log never mix.
int AppendLogLine(LPCSTR line) {
    UINT length = static_cast<UINT>(lstrlen(line));
    HFILE file = OpenLogForAppending();
    BOOL whole = FALSE;

    if (file != HFILE_ERROR) {
        whole = _lwrite(file, line, length) == length;
        // A new file comes into being at the close, which fails if any write did.
        if (_lclose(file) == HFILE_ERROR) whole = FALSE;
    }
    if (!whole) {
        MessageBox(NULL, Timer.LogFileName, "Couldn't Open File", MB_OK | MB_TASKMODAL);
        return -1;
    }
    return static_cast<int>(length);
}
