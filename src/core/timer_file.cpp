#include "core/timer_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/timer_record.h"

char CurrentPath[PATH_SIZE];
static char OpenPathBuffer[PATH_SIZE];

// Both pairs, each text NUL-terminated, and the empty text that ends the list.
static const char TimerFileTypes[] = "KBX Files (*.KBX)\0*.KBX\0All Files (*.*)\0*.*\0";
static_assert(sizeof TimerFileTypes == 45, "the chooser's file-type list");

enum ReadResult { READ_WHOLE, READ_SHORT, READ_MISSING, READ_FAILED };

// CurrentPath's file as it was read, or its absence as the user agreed to create it;
// saves go to that file and to no other. NULL until a save binds a name not read.
// TimerFilePath is the name it was bound by: a save under another name binds anew.
static HBOUNDFILE TimerFile;
static char TimerFilePath[PATH_SIZE];
// The length of a file that was read and is not a timer file (0 for one that is): the
// first save onto it asks first.
static LONG ForeignLength;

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

// The file a read bound by this name becomes the timer's file.
static void KeepTimerFile(HBOUNDFILE file, LONG length, LPCSTR path) {
    if (TimerFile) UnbindFile(TimerFile);
    TimerFile = file;
    std::snprintf(TimerFilePath, sizeof TimerFilePath, "%s", path);
    ForeignLength = length == 0 || length == TIMER_RECORD_SIZE ? 0 : length;
}

// Reads up to a record's worth of the file and binds it into *bound (also a missing
// one, for its creation). A file that is read replaces the whole record, the part
// beyond a short file taking the defaults; one that cannot be read leaves the record
// untouched. Pipes and devices are refused without waiting on them.
static int ReadTimerFile(LPCSTR path, UINT mode, HBOUNDFILE* bound, LONG* length) {
    *bound = BindFile(path);
    *length = 0;
    if (!*bound) return errno == ENOENT ? READ_MISSING : READ_FAILED;

    BYTE image[TIMER_RECORD_SIZE];
    UINT count;
    LONG size = ReadBoundFile(*bound, image, sizeof image, &count, mode);
    if (size == HFILE_ERROR) {
        if (errno == ENOENT) return READ_MISSING;
        UnbindFile(*bound);
        *bound = NULL;
        return READ_FAILED;
    }
    *length = size;
    InitTimerRecord();
    std::memcpy(&Timer, image, count);
    TerminateTexts();
    return count < sizeof image ? READ_SHORT : READ_WHOLE;
}

static void ReportShortFile(void) { MessageBox(NULL, "Could not read entire file.", "DEBUG", MB_OK | MB_TASKMODAL); }

static void ReportUnreadableFile(HWND owner, LPCSTR path, LPCSTR caption) {
    char text[PATH_SIZE + 160];
    std::snprintf(text, sizeof text, "%s could not be read.\n%s", path, GetFileErrorText());
    MessageBox(owner, text, caption, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

int ProbeTimerFile(LPCSTR path) {
    HBOUNDFILE file;
    LONG length;
    int answer = 1;
    switch (ReadTimerFile(path, OF_READ, &file, &length)) {
        case READ_MISSING: {
            char text[PATH_SIZE + 40];
            std::snprintf(text, sizeof text, "%s not found.\nCreate new file?", path);
            answer = MessageBox(NULL, text, "Warning", MB_YESNO | MB_ICONEXCLAMATION | MB_TASKMODAL);
            break;
        }
        case READ_FAILED:
            ReportUnreadableFile(NULL, path, "Warning");
            return IDNO;
        case READ_SHORT:
            ReportShortFile();
            break;
    }
    if (answer == IDNO) {
        if (file) UnbindFile(file);
    } else {
        KeepTimerFile(file, length, path);
    }
    return answer;
}

BOOL LoadTimerFile(HWND owner) {
    HBOUNDFILE file;
    LONG length;
    switch (ReadTimerFile(CurrentPath, OF_READ | OF_SHARE_EXCLUSIVE, &file, &length)) {
        case READ_MISSING:
        case READ_FAILED:
            ReportUnreadableFile(owner, CurrentPath, "VOR.EXE");
            if (file) UnbindFile(file);
            return FALSE;
        case READ_SHORT:
            ReportShortFile();
            break;
    }
    KeepTimerFile(file, length, CurrentPath);
    return TRUE;
}

// The program writes only whole records: a file of another length came from elsewhere.
static BOOL ConfirmReplacingForeignFile(HWND owner) {
    char text[PATH_SIZE + 80];
    std::snprintf(text, sizeof text, "%s is not a timer file (%ld bytes).\nReplace it with this timer?", CurrentPath,
                  static_cast<long>(ForeignLength));
    return MessageBox(owner, text, "Warning", MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION | MB_TASKMODAL) == IDYES;
}

int SaveTimerFile(HWND owner) {
    if (!CurrentPath[0]) return TIMER_FILE_WRITTEN;
    if (std::strcmp(CurrentPath, TimerFilePath) != 0) KeepTimerFile(NULL, 0, CurrentPath);  // a new name
    if (ForeignLength && !ConfirmReplacingForeignFile(owner)) {
        KeepTimerFile(NULL, 0, "");
        return TIMER_FILE_KEPT;
    }
    ForeignLength = 0;

    if (!TimerFile) TimerFile = BindFile(CurrentPath);
    if (!TimerFile || !WriteBoundFile(TimerFile, &Timer, sizeof Timer, OF_SHARE_EXCLUSIVE)) return TIMER_FILE_FAILED;
    return TIMER_FILE_WRITTEN;
}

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

// The chooser opens in the folder of the timer file, where its neighbours are.
BOOL ChooseTimerFileToOpen(HWND owner) {
    char customFilter[sizeof TimerFileTypes];
    char folder[PATH_SIZE];
    std::memcpy(customFilter, TimerFileTypes, sizeof customFilter);
    OpenPathBuffer[0] = '\0';

    OPENFILENAME ofn;
    std::memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrCustomFilter = customFilter;
    ofn.nMaxCustFilter = sizeof customFilter;
    ofn.nFilterIndex = 0;
    ofn.lpstrFile = OpenPathBuffer;
    ofn.nMaxFile = sizeof OpenPathBuffer;
    FolderOf(CurrentPath, folder, sizeof folder);
    ofn.lpstrInitialDir = folder[0] ? folder : NULL;
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    ofn.lpstrDefExt = "KBX";

    BOOL chosen = GetOpenFileName(&ofn);
    if (chosen) std::strcpy(CurrentPath, OpenPathBuffer);
    return chosen;
}

// The open dialog with its own title: it asks nothing before an existing file is
// replaced, and writes the choice straight into CurrentPath. Another name is bound at
// its first save; the same name stays bound to the file it was, also when the caller
// takes the choice back.
BOOL ChooseTimerFileToSaveAs(HWND owner) {

    OPENFILENAME ofn;
    std::memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = TimerFileTypes;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = CurrentPath;
    ofn.nMaxFile = sizeof CurrentPath;
    ofn.lpstrTitle = "Save As";
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE;
    ofn.lpstrDefExt = "KBX";
    return GetOpenFileName(&ofn);
}
