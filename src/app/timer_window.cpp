// The timer record and the window: a record that was read is shown in the window, and
// every save takes the window's state into the record.
#include "app/app.h"
#include "core/timer_file.h"
#include "core/timer_record.h"
#include "dde/binding.h"
#include "log/log.h"
#include "res/kbx.h"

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

// When the file was last saved: for a timer that ran on, the time it was closed.
static LONG LastSaved(void) {
    OFSTRUCT of;
    return OpenFile(CurrentPath, &of, OF_EXIST) == HFILE_ERROR ? 0 : of.lastWritten;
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

    // Redraw the figures and advise the links once, also for a stopped timer. The
    // loaded texts may be shorter than those shown: all of it is drawn afresh.
    InvalidateRect(hwnd, NULL, TRUE);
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
        ArmTickTimer(hwnd);
        BeginIdleWatch(LastSaved());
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

// The topmost state and the show state are the window's; the placement follows every
// move and resize already.
static void RecordWindowState(HWND hwnd) {
    Timer.AlwaysOnTop = GetMenuState(GetMenu(hwnd), IDM_ALWAYSONTOP, MF_BYCOMMAND) & MF_CHECKED;
    if (IsIconic(hwnd))
        Timer.ShowCommand = SW_SHOWMINIMIZED;
    else if (IsZoomed(hwnd))
        Timer.ShowCommand = SW_SHOWMAXIMIZED;
    else
        Timer.ShowCommand = SW_SHOWNORMAL;
}

BOOL SaveTimer(HWND hwnd) {
    RecordWindowState(hwnd);
    int saved = SaveTimerFile(FALSE);
    if (saved == TIMER_FILE_FOREIGN && ConfirmReplacingForeignFile(hwnd)) saved = SaveTimerFile(TRUE);
    if (saved == TIMER_FILE_FOREIGN) {
        // The file stays as it is; the timer goes on untitled, and asks for a name. The
        // file is free for other copies and is another file to Save As.
        UnbindTimerFile();
        WithdrawTimerTopic();
        CurrentPath[0] = '\0';
        KeepClaim(NULL);
    }
    return saved != TIMER_FILE_FAILED;
}
