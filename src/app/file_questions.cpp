// What the user is told and asked about the timer's files, and the choosers.
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "core/timer_file.h"
#include "dialogs/dialogs.h"

static char OpenPathBuffer[PATH_SIZE];

// Both pairs, each text NUL-terminated, and the empty text that ends the list.
static const char TimerFileTypes[] = "KBX Files (*.KBX)\0*.KBX\0All Files (*.*)\0*.*\0";
static_assert(sizeof TimerFileTypes == 45, "the chooser's file-type list");

static void ReportShortFile(void) { MessageBox(NULL, "Could not read entire file.", "DEBUG", MB_OK | MB_TASKMODAL); }

static void ReportUnreadableFile(HWND owner, LPCSTR path, LPCSTR caption) {
    char text[PATH_SIZE + 160];
    std::snprintf(text, sizeof text, "%s could not be read.\n%s", path, GetFileErrorText());
    MessageBox(owner, text, caption, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

// Only Yes creates it: the end of the session during the question takes no name.
static BOOL AskCreateMissingFile(LPCSTR path) {
    char text[PATH_SIZE + 40];
    std::snprintf(text, sizeof text, "%s not found.\nCreate new file?", path);
    return MessageBox(NULL, text, "Warning", MB_YESNO | MB_ICONEXCLAMATION | MB_TASKMODAL) == IDYES;
}

// A short file is reported, and taken all the same.
BOOL ProbeTimerFile(LPCSTR path, BOOL* read) {
    TimerFileRead found = ReadTimerFile(path, OF_READ);
    *read = FALSE;
    if (found == TIMER_FILE_UNREADABLE) {
        ReportUnreadableFile(NULL, path, "Warning");
        return FALSE;
    }
    if (found == TIMER_FILE_MISSING && !AskCreateMissingFile(path)) {
        DropReadFile();
        return FALSE;
    }
    if (found == TIMER_FILE_SHORT) ReportShortFile();
    *read = found != TIMER_FILE_MISSING;
    BindReadFile(path);
    return TRUE;
}

BOOL LoadTimerFile(HWND owner) {
    TimerFileRead found = ReadTimerFile(CurrentPath, OF_READ | OF_SHARE_EXCLUSIVE);
    if (found == TIMER_FILE_MISSING || found == TIMER_FILE_UNREADABLE) {
        ReportUnreadableFile(owner, CurrentPath, "VOR.EXE");
        DropReadFile();
        return FALSE;
    }
    if (found == TIMER_FILE_SHORT) ReportShortFile();
    BindReadFile(CurrentPath);
    return TRUE;
}

// The program writes only whole records: a file of another length came from elsewhere.
BOOL ConfirmReplacingForeignFile(HWND owner) {
    char text[PATH_SIZE + 80];
    std::snprintf(text, sizeof text, "%s is not a timer file (%ld bytes).\nReplace it with this timer?", CurrentPath,
                  static_cast<long>(ForeignLength));
    return MessageBox(owner, text, "Warning", MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION | MB_TASKMODAL) == IDYES;
}

// Open offers timer files alone, as the user's own type.
static const FileChoice TimerToOpen = {NULL, TimerFileTypes, TRUE, 0, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, "KBX",
                                       TRUE};
// Save As asks nothing before an existing file is replaced.
static const FileChoice TimerToSaveAs = {
    "Save As", TimerFileTypes, FALSE, 1, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE, "KBX", FALSE};

BOOL ChooseTimerFileToOpen(HWND owner) {
    OpenPathBuffer[0] = '\0';
    BOOL chosen = ChooseFile(owner, &TimerToOpen, OpenPathBuffer, sizeof OpenPathBuffer);
    if (chosen) std::strcpy(CurrentPath, OpenPathBuffer);
    return chosen;
}

// The choice goes straight into CurrentPath. Another name is bound at its first save;
// the same name stays bound to the file it was, also when the caller takes the choice
// back.
BOOL ChooseTimerFileToSaveAs(HWND owner) { return ChooseFile(owner, &TimerToSaveAs, CurrentPath, sizeof CurrentPath); }
