// The commands of the menu, the buttons and the keys, and the double-click on the
// add-in and task lines.
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "core/charges.h"
#include "core/timer_file.h"
#include "core/timer_record.h"
#include "dde/binding.h"
#include "dialogs/clipboard.h"
#include "dialogs/dialogs.h"
#include "log/log.h"
#include "res/kbx.h"

WORD Modified;
WORD HelpUsed;

// The start time is read after any message about a missing timer is dismissed.
static void StartCommand(HWND hwnd) {
    Modified = 1;
    ArmTickTimer(hwnd);
    StartTiming();
    BeginIdleWatch(0);
    EnableWindow(StopButton, TRUE);
    EnableWindow(StartButton, FALSE);
    InvalidateRect(hwnd, NULL, FALSE);
    UpdateTrayIcon(hwnd);
    LogEvent("Start");
    SendMessage(hwnd, WM_COMMAND, IDM_SAVE, 0);
}

// The window shows the figures that are saved, not those of the last tick.
static void StopCommand(HWND hwnd) {
    Modified = 1;
    KillTimer(hwnd, TICK_TIMER);
    StopTiming();
    InvalidateFigures(hwnd);
    EnableWindow(StopButton, FALSE);
    EnableWindow(StartButton, TRUE);
    UpdateTrayIcon(hwnd);
    LogEvent("Stop");
    SendMessage(hwnd, WM_COMMAND, IDM_SAVE, 0);
}

static void ToggleCommand(HWND hwnd) { SendMessage(hwnd, WM_COMMAND, IsRunning() ? IDC_STOP : IDC_START, 0); }

// The cleared record reaches the file only at the next save.
static void ResetCommand(HWND hwnd) {
    char caption[12];
    char prompt[32];
    char question[sizeof prompt + sizeof Timer.Title + 1];  // room for the longest title and "?"
    LoadString(ProgramInstance, IDS_RESETCAPTION, caption, sizeof caption);
    LoadString(ProgramInstance, IDS_RESETPROMPT, prompt, sizeof prompt);
    std::snprintf(question, sizeof question, "%s%s?", prompt, Timer.Title);
    if (MessageBox(hwnd, question, caption, MB_OKCANCEL) != IDOK) return;

    if (IsRunning()) SendMessage(hwnd, WM_COMMAND, IDC_STOP, 0);
    ResetCounters();
    LogEvent("Reset");
    if (Timer.ResetLogOnReset) DeleteLogFile();
    InvalidateRect(hwnd, NULL, TRUE);
    Modified = 1;
}

// A file that cannot be read, or that another copy has open, is not taken.
static BOOL OpenChosenFile(HWND hwnd) {
    if (!MakeFullPath(CurrentPath)) return FALSE;
    BOOL elsewhere;
    HCLAIM claim = ClaimForTimer(CurrentPath, &elsewhere);
    if (elsewhere) {
        ReportOpenElsewhere(hwnd, CurrentPath);
        return FALSE;
    }
    if (!LoadTimerFile(hwnd)) {
        DropClaim(claim);
        return FALSE;
    }
    ApplyTimerRecord(hwnd, SW_SHOWNORMAL);
    KeepClaim(claim);
    return TRUE;
}

// What the timer holds is saved first, as at the close; the Open chooser follows
// whatever the user did in a Save As. A file not taken leaves the timer as it was,
// under its old name.
static LRESULT OpenCommand(HWND hwnd) {
    if (!SaveBeforeLeaving(hwnd, "\n\nOpen another file anyway?", TRUE)) return 1;
    WithdrawTimerTopic();
    char previousPath[PATH_SIZE];
    std::strcpy(previousPath, CurrentPath);
    if (ChooseTimerFileToOpen(hwnd) && !OpenChosenFile(hwnd)) std::strcpy(CurrentPath, previousPath);
    RegisterTimerTopic(ProgramInstance);
    return 0;
}

// An untitled timer asks for a name only after the command that wanted the save is done.
static void SaveCommand(HWND hwnd) {
    if (!CurrentPath[0])
        PostMessage(hwnd, WM_COMMAND, IDM_SAVEAS, 0);
    else if (!SaveTimer(hwnd))
        ReportSaveFailure(hwnd);
    else
        ClaimSavedFile();
}

static BOOL FileExists(LPCSTR path) {
    OFSTRUCT of;
    return OpenFile(path, &of, OF_EXIST) != HFILE_ERROR;
}

static BOOL AskReplace(HWND hwnd, LPCSTR path) {
    char text[PATH_SIZE + 40];
    std::snprintf(text, sizeof text, "%s already exists.\nReplace it?", path);
    return MessageBox(hwnd, text, "Warning", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2 | MB_TASKMODAL) == IDYES;
}

// Chooses the new name, asking before another existing file is replaced. FALSE leaves
// CurrentPath as it was: cancelled, or the file is open in another copy. *claim is
// the claim on the chosen file, where it exists.
static BOOL ChooseSaveAsName(HWND hwnd, HCLAIM* claim) {
    char previousPath[PATH_SIZE];
    std::strcpy(previousPath, CurrentPath);
    *claim = NULL;
    while (ChooseTimerFileToSaveAs(hwnd)) {
        if (!MakeFullPath(CurrentPath)) break;
        BOOL elsewhere;
        *claim = ClaimForTimer(CurrentPath, &elsewhere);
        if (elsewhere) {
            ReportOpenElsewhere(hwnd, CurrentPath);
            break;
        }
        BOOL ownFile = (*claim && *claim == TimerFileClaim) || std::strcmp(CurrentPath, previousPath) == 0;
        if (ownFile || !FileExists(CurrentPath) || AskReplace(hwnd, CurrentPath)) return TRUE;
        DropClaim(*claim);  // No: back to the chooser, which shows the name declined
        *claim = NULL;
    }
    std::strcpy(CurrentPath, previousPath);
    return FALSE;
}

// A cancelled choice saves under the unchanged name, which for an untitled timer is
// nothing. The result tells a sender whether the save failed or the timer stayed
// untitled.
static LRESULT SaveAsCommand(HWND hwnd) {
    WithdrawTimerTopic();
    HCLAIM claim;
    BOOL chosen = ChooseSaveAsName(hwnd, &claim);
    BOOL saved = SaveTimer(hwnd);
    if (!saved) ReportSaveFailure(hwnd);
    if (chosen) {
        KeepClaim(claim);
        ClaimSavedFile();
    }
    RegisterTimerTopic(ProgramInstance);
    if (!saved) return SAVE_FAILED;
    return CurrentPath[0] ? 0 : SAVE_CANCELLED;
}

static void AlwaysOnTopCommand(HWND hwnd) {
    HMENU menu = GetMenu(hwnd);
    if (GetMenuState(menu, IDM_ALWAYSONTOP, MF_BYCOMMAND) & MF_CHECKED) {
        CheckMenuItem(menu, IDM_ALWAYSONTOP, MF_BYCOMMAND | MF_UNCHECKED);
        SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    } else {
        CheckMenuItem(menu, IDM_ALWAYSONTOP, MF_BYCOMMAND | MF_CHECKED);
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    Modified = 1;
}

static void CalculatorCommand(HWND hwnd) {
    if (WinExec("CALC.EXE", SW_SHOWNORMAL) < 32)
        MessageBox(hwnd, "Could not run CALC.EXE", "VOR.EXE", MB_OK | MB_ICONEXCLAMATION);
}

static void HelpCommand(HWND hwnd, WPARAM id) {
    HelpUsed = 1;
    if (id == IDM_HELPCONTENTS)
        WinHelp(hwnd, "KBX.HLP", HELP_CONTENTS, 0);
    else if (id == IDM_HELPSEARCH)
        WinHelp(hwnd, "KBX.HLP", HELP_PARTIALKEY, reinterpret_cast<uintptr_t>(""));
    else
        WinHelp(hwnd, NULL, HELP_HELPONHELP, 0);
}

static void RateCommand(HWND hwnd) {
    RunRateDialog(hwnd);
    InvalidateRect(hwnd, NULL, TRUE);
    Modified = 1;
}

// A running timer takes the new pace at once; a stopped one at its next start.
static void FrequencyCommand(HWND hwnd) {
    LONG previous = Timer.Frequency;
    RunFrequencyDialog(hwnd);
    if (Timer.Frequency != previous && IsRunning()) {
        KillTimer(hwnd, TICK_TIMER);
        ArmTickTimer(hwnd);
    }
    Modified = 1;
}

static void LoggingCommand(HWND hwnd) {
    RunLoggingDialog(hwnd);
    Modified = 1;
}

static void CopyConfigureCommand(HWND hwnd) {
    RunCopySetupDialog(hwnd);
    Modified = 1;
}

// Also from a double-click on their lines; neither marks the timer modified.
static void AddInCommand(HWND hwnd) {
    RunAddInDialog(hwnd);
    InvalidateRect(hwnd, NULL, TRUE);
}

static void TaskCommand(HWND hwnd) {
    RunTaskDialog(hwnd);
    InvalidateRect(hwnd, NULL, TRUE);
}

LRESULT OnCommand(HWND hwnd, WPARAM id, LPARAM lParam) {
    switch (id) {
        case IDC_START:
            StartCommand(hwnd);
            break;
        case IDC_STOP:
            StopCommand(hwnd);
            break;
        case IDC_COPY:
        case IDM_COPYKEY:
            CopyToClipboard(hwnd);
            break;
        case IDM_STARTSTOP:
            ToggleCommand(hwnd);
            break;
        case IDM_RESET:
            ResetCommand(hwnd);
            break;
        case IDM_RATE:
            RateCommand(hwnd);
            break;
        case IDM_FREQUENCY:
            FrequencyCommand(hwnd);
            break;
        case IDM_ABOUT:
            RunAboutBox(hwnd);
            break;
        case IDM_EXIT:
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            break;
        case IDM_SHOW:
            ShowMainWindow(hwnd);
            break;
        case IDM_OPEN:
            return OpenCommand(hwnd);
        case IDM_SAVE:
            SaveCommand(hwnd);
            break;
        case IDM_SAVEAS:
            return SaveAsCommand(hwnd);
        case IDM_CALC:
            CalculatorCommand(hwnd);
            break;
        case IDM_ALWAYSONTOP:
            AlwaysOnTopCommand(hwnd);
            break;
        case IDM_LOGGING:
            LoggingCommand(hwnd);
            break;
        case IDM_COPYCONFIG:
            CopyConfigureCommand(hwnd);
            break;
        case IDM_IDLE:
            RunIdleDialog(hwnd);
            break;
        case IDM_ADDIN:
            AddInCommand(hwnd);
            break;
        case IDM_TASK:
            TaskCommand(hwnd);
            break;
        case IDM_HELPCONTENTS:
        case IDM_HELPSEARCH:
        case IDM_HELPONHELP:
            HelpCommand(hwnd, id);
            break;
        default:
            return DefWindowProc(hwnd, WM_COMMAND, id, lParam);
    }
    return 0;
}

static BOOL InRectWithEdges(const RECT* rect, int x, int y) {
    return rect->left <= x && x <= rect->right && rect->top <= y && y <= rect->bottom;
}

// The add-in and task lines open their dialogs.
void OnDoubleClick(HWND hwnd, LPARAM point) {
    int x = static_cast<SHORT>(LOWORD(point));
    int y = static_cast<SHORT>(HIWORD(point));
    RECT client;
    GetClientRect(hwnd, &client);
    ComputeTextRects(client.right, client.bottom);
    if (InRectWithEdges(&AddInRect, x, y)) AddInCommand(hwnd);
    GetClientRect(hwnd, &client);
    ComputeTextRects(client.right, client.bottom);
    if (InRectWithEdges(&TaskRect, x, y)) TaskCommand(hwnd);
}
