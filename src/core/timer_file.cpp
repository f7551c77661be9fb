#include "core/timer_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "core/timer_record.h"
#include "log/log.h"
#include "res/kbx.h"

char CurrentPath[PATH_SIZE];
char OpenPathBuffer[PATH_SIZE];

// Both pairs, each text NUL-terminated, and the empty text that ends the list.
static const char TimerFileTypes[] = "KBX Files (*.KBX)\0*.KBX\0All Files (*.*)\0*.*\0";
static_assert(sizeof TimerFileTypes == 45, "the chooser's file-type list");

enum ReadResult { READ_WHOLE, READ_SHORT, READ_MISSING, READ_FAILED };

// A text field of a file not written here may lack its NUL; it ends at its last byte.
static void TerminateTexts(void) {
    Timer.Title[sizeof Timer.Title - 1] = '\0';
    Timer.LogFileName[sizeof Timer.LogFileName - 1] = '\0';
    Timer.Task[sizeof Timer.Task - 1] = '\0';
}

// Reads up to a record's worth of the file. A file that is read replaces the whole
// record, the part beyond a short file taking the defaults; one that cannot be read
// leaves the record untouched.
static int ReadTimerFile(LPCSTR path, UINT mode) {
    OFSTRUCT of;
    HFILE file = OpenFile(path, &of, mode);
    if (file == HFILE_ERROR) return of.nErrCode == ENOENT ? READ_MISSING : READ_FAILED;

    BYTE image[TIMER_RECORD_SIZE];
    UINT count = _lread(file, image, sizeof image);
    _lclose(file);
    if (count == static_cast<UINT>(HFILE_ERROR)) return READ_FAILED;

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
    switch (ReadTimerFile(path, OF_READ)) {
        case READ_MISSING: {
            char text[PATH_SIZE + 40];
            std::snprintf(text, sizeof text, "%s not found.\nCreate new file?", path);
            return MessageBox(NULL, text, "Warning", MB_YESNO | MB_ICONEXCLAMATION | MB_TASKMODAL);
        }
        case READ_FAILED:
            ReportUnreadableFile(NULL, path, "Warning");
            return IDNO;
        case READ_SHORT:
            ReportShortFile();
            return 1;
        default:
            return 1;
    }
}

BOOL LoadTimerFile(HWND hwnd, int showCommand) {
    switch (ReadTimerFile(CurrentPath, OF_READ | OF_SHARE_EXCLUSIVE)) {
        case READ_MISSING:
        case READ_FAILED:
            ReportUnreadableFile(hwnd, CurrentPath, "VOR.EXE");
            return FALSE;
        case READ_SHORT:
            ReportShortFile();
            break;
    }
    ApplyTimerRecord(hwnd, showCommand);
    return TRUE;
}

// The record holds 1, 2 or 3; anything else (a short or foreign file) shows normally
// rather than leaving the window hidden.
static int StoredShowCommand(void) {
    switch (Timer.ShowCommand) {
        case SW_SHOWMINIMIZED:
        case SW_SHOWMAXIMIZED:
            return Timer.ShowCommand;
        default:
            return SW_SHOWNORMAL;
    }
}

void ApplyTimerRecord(HWND hwnd, int showCommand) {
    // Placement values are 16-bit quantities. A record that was never placed (a short
    // file) keeps the rectangle the window system chose.
    int width = static_cast<SHORT>(Timer.WindowWidth);
    int height = static_cast<SHORT>(Timer.WindowHeight);
    if (width > 0 && height > 0)
        MoveWindow(hwnd, static_cast<SHORT>(Timer.WindowX), static_cast<SHORT>(Timer.WindowY), width, height, TRUE);

    if (showCommand == SW_SHOWNORMAL || showCommand == SW_SHOWNOACTIVATE) showCommand = StoredShowCommand();
    ShowWindow(hwnd, showCommand);
    SetWindowText(hwnd, Timer.Title);

    // Redraw the figures and advise the links once, also for a stopped timer.
    PostMessage(hwnd, WM_TIMER, TICK_TIMER, 0);

    HMENU menu = GetMenu(hwnd);
    if (Timer.AlwaysOnTop) {
        CheckMenuItem(menu, IDM_ALWAYSONTOP, MF_BYCOMMAND | MF_CHECKED);
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    } else {
        CheckMenuItem(menu, IDM_ALWAYSONTOP, MF_BYCOMMAND | MF_UNCHECKED);
        SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }

    // A running timer resumes from its saved start, counting the time it was closed.
    if (Timer.Running == 1) {
        if (!SetTimer(hwnd, TICK_TIMER, TickInterval(), NULL))
            MessageBox(hwnd, "No more timers available.", "VOR.EXE", MB_OK | MB_TASKMODAL);
        if (Timer.AddIn == 0.0) Timer.AddIn = Timer.InitialValue;  // as a start would: an add-in stays
        Timer.Running = 1;
        EnableWindow(StopButton, TRUE);
        EnableWindow(StartButton, FALSE);
    }
    if (Timer.Running == 0) {
        KillTimer(hwnd, TICK_TIMER);
        EnableWindow(StopButton, FALSE);
        EnableWindow(StartButton, TRUE);
    }
    ConfirmLogPath(hwnd);
}

BOOL SaveTimerFile(HWND hwnd) {
    Timer.AlwaysOnTop = GetMenuState(GetMenu(hwnd), IDM_ALWAYSONTOP, MF_BYCOMMAND) & MF_CHECKED;
    if (IsIconic(hwnd))
        Timer.ShowCommand = SW_SHOWMINIMIZED;
    else if (IsZoomed(hwnd))
        Timer.ShowCommand = SW_SHOWMAXIMIZED;
    else
        Timer.ShowCommand = SW_SHOWNORMAL;

    if (!CurrentPath[0]) return TRUE;

    // The platform replaces the file only when the whole record reached the disk.
    OFSTRUCT of;
    HFILE file = OpenFile(CurrentPath, &of, OF_CREATE | OF_SHARE_EXCLUSIVE);
    if (file == HFILE_ERROR) return FALSE;
    _lwrite(file, &Timer, sizeof Timer);
    return _lclose(file) != HFILE_ERROR;
}

void AddDefaultExtension(LPSTR path, LPCSTR extension) {
    if (!std::strrchr(path, '.')) std::strcat(path, extension);
}

BOOL ChooseTimerFileToOpen(HWND owner) {
    char customFilter[sizeof TimerFileTypes];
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
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    ofn.lpstrDefExt = "KBX";

    BOOL chosen = GetOpenFileName(&ofn);
    if (chosen) std::strcpy(CurrentPath, OpenPathBuffer);
    return chosen;
}

// The open dialog with its own title: it asks nothing before an existing file is
// replaced, and writes the choice straight into CurrentPath.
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
