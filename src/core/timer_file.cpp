#include "core/timer_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/timer_record.h"

char CurrentPath[PATH_SIZE];
LONG ForeignLength;

// CurrentPath's file as it was read, or its absence as the user agreed to create it;
// saves go to that file and to no other. NULL until a save binds a name not read.
// TimerFilePath is the name it was bound by: a save under another name binds anew.
static HBOUNDFILE TimerFile;
static char TimerFilePath[PATH_SIZE];

// What the last read found, until the program takes it or lets it go.
static HBOUNDFILE ReadFile;
static LONG ReadLength;

// A text field of a file not written here may lack its NUL; it then ends at its last
// byte. One that has its NUL keeps the bytes after it, so a resave changes nothing.
static void TerminateText(char* text, size_t size) {
    if (!std::memchr(text, '\0', size)) text[size - 1] = '\0';
}

static void TerminateTexts(void) {
    TerminateText(Timer.Title, sizeof Timer.Title);
    TerminateText(Timer.LogFileName, sizeof Timer.LogFileName);
    TerminateText(Timer.Task, sizeof Timer.Task);
}

// The file bound by this name becomes the timer's; a length not a record's is foreign.
static void KeepTimerFile(HBOUNDFILE file, LONG length, LPCSTR path) {
    if (TimerFile) UnbindFile(TimerFile);
    TimerFile = file;
    std::snprintf(TimerFilePath, sizeof TimerFilePath, "%s", path);
    ForeignLength = length == 0 || length == TIMER_RECORD_SIZE ? 0 : length;
}

void DropReadFile(void) {
    if (ReadFile) UnbindFile(ReadFile);
    ReadFile = NULL;
    ReadLength = 0;
}

void BindReadFile(LPCSTR path) {
    KeepTimerFile(ReadFile, ReadLength, path);
    ReadFile = NULL;
    ReadLength = 0;
}

// Reads up to a record's worth of the file and binds it (also a missing one, for its
// creation).
TimerFileRead ReadTimerFile(LPCSTR path, UINT mode) {
    DropReadFile();
    ReadFile = BindFile(path);
    if (!ReadFile) return errno == ENOENT ? TIMER_FILE_MISSING : TIMER_FILE_UNREADABLE;

    BYTE image[TIMER_RECORD_SIZE];
    UINT count;
    LONG size = ReadBoundFile(ReadFile, image, sizeof image, &count, mode);
    if (size == HFILE_ERROR) {
        if (errno == ENOENT) return TIMER_FILE_MISSING;
        DropReadFile();
        return TIMER_FILE_UNREADABLE;
    }
    ReadLength = size;
    InitTimerRecord();
    std::memcpy(&Timer, image, count);
    TerminateTexts();
    return count < sizeof image ? TIMER_FILE_SHORT : TIMER_FILE_WHOLE;
}

int SaveTimerFile(BOOL replaceForeign) {
    if (!CurrentPath[0]) return TIMER_FILE_WRITTEN;
    if (std::strcmp(CurrentPath, TimerFilePath) != 0) KeepTimerFile(NULL, 0, CurrentPath);  // a new name
    if (ForeignLength && !replaceForeign) return TIMER_FILE_FOREIGN;
    ForeignLength = 0;

    if (!TimerFile) TimerFile = BindFile(CurrentPath);
    if (!TimerFile || !WriteBoundFile(TimerFile, &Timer, sizeof Timer, OF_SHARE_EXCLUSIVE)) return TIMER_FILE_FAILED;
    return TIMER_FILE_WRITTEN;
}

void UnbindTimerFile(void) { KeepTimerFile(NULL, 0, ""); }

// The last name in the path decides: a dot in a folder's name does not count.
void AddDefaultExtension(LPSTR path, LPCSTR extension) {
    LPCSTR slash = std::strrchr(path, '/');
    if (!std::strchr(slash ? slash + 1 : path, '.')) std::strcat(path, extension);
}

void FolderOf(LPCSTR path, LPSTR folder, int size) {
    LPCSTR slash = std::strrchr(path, '/');
    int length = slash ? static_cast<int>(slash == path ? 1 : slash - path) : 0;
    if (length >= size) length = 0;
    std::memcpy(folder, path, static_cast<size_t>(length));
    folder[length] = '\0';
}
