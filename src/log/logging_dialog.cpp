#include "log/log.h"

#include <cstring>

#include "core/timer_file.h"
#include "core/timer_record.h"
#include "dialogs/dialogs.h"
#include "res/kbx.h"

// Holds every path the dialog can store, so View and Reset never act on a cut one.
static char LogPathBuffer[LOG_PATH_SIZE];

// Set when the shown path was chosen in the open dialog.
static BOOL LogPathChosen;
static char ChosenFullPath[FULL_PATH_SIZE];

static const char LogFilter[] = "LOG Files (*.LOG)\0*.LOG\0All Files (*.*)\0*.*\0";
static const FileChoice LogToSet = {"Set Log File", LogFilter, FALSE, 0, 0, "LOG", TRUE};

static BOOL ReadShownPath(HWND dialog);

// The chooser starts at the log the dialog shows, or else in the timer file's folder.
static BOOL ChooseLogFile(HWND dialog) {
    if (!ReadShownPath(dialog)) LogPathBuffer[0] = '\0';
    return ChooseFile(dialog, &LogToSet, LogPathBuffer, sizeof LogPathBuffer);
}

// A shown path longer than the dialog stores (only from a file written elsewhere) is
// not acted on: cut, it could name another file.
static BOOL ReadShownPath(HWND dialog) {
    if (SendDlgItemMessage(dialog, IDD_LOGPATH, WM_GETTEXTLENGTH, 0, 0) >= LOG_PATH_SIZE) return FALSE;
    GetDlgItemText(dialog, IDD_LOGPATH, LogPathBuffer, sizeof LogPathBuffer);
    return TRUE;
}

// The editor gets the path as one argument; the platform starts it without a shell.
static void ViewLogFile(HWND dialog) {
    char command[sizeof "NOTEPAD " + LOG_PATH_SIZE];

    if (ReadShownPath(dialog)) {
        wsprintf(command, "NOTEPAD %s", LogPathBuffer);
        if (WinExec(command, SW_SHOWNORMAL) >= 32) return;
    }
    MessageBox(dialog, "Error Viewing Log File", "Error", MB_OK | MB_TASKMODAL);
}

// A file chosen here is the user's own before OK trusts it.
static BOOL IsChosenOrTrusted(LPCSTR full) {
    return (LogPathChosen && std::strcmp(full, ChosenFullPath) == 0) || IsTrustedFullPath(full);
}

// Removed as File, Reset removes a log: a file that cannot be removed passes silently,
// as one that does not exist.
static void RemoveLogFile(HWND dialog) {
    BOOL whole = ReadShownPath(dialog);
    if (MessageBox(dialog, "Remove Logging File?", "Warning", MB_YESNOCANCEL | MB_TASKMODAL) != IDYES || !whole) return;
    RemoveLogFileAt(LogPathBuffer, IsChosenOrTrusted);
}

// A shown path too long to store whole is the stored one, which stays. A path chosen
// here, or turned on with a box checked, is the user's: it is trusted from now on, and
// with the reset box checked this timer may delete it. A new setting may be told anew
// that its file is no log.
static void StoreLogSettings(HWND dialog) {
    Timer.ResetLogOnReset = IsDlgButtonChecked(dialog, IDD_RESETONRESET) ? 1 : 0;
    Timer.LoggingOn = IsDlgButtonChecked(dialog, IDD_LOGGINGON) ? 1 : 0;
    if (ReadShownPath(dialog)) lstrcpy(Timer.LogFileName, LogPathBuffer);
    if (LogPathChosen || Timer.LoggingOn || Timer.ResetLogOnReset) TrustLogPath(Timer.LogFileName);
    LogDeletionConfirmed = FALSE;
    if (Timer.ResetLogOnReset) ConfirmLogDeletion();
    NotALogReported = FALSE;
}

// The path shown is the dialog's working copy: chosen here, stored only on OK.
static BOOL CALLBACK LoggingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            CheckDlgButton(dialog, IDD_RESETONRESET, Timer.ResetLogOnReset != 0);
            CheckDlgButton(dialog, IDD_LOGGINGON, Timer.LoggingOn != 0);
            SetDlgItemText(dialog, IDD_LOGPATH, Timer.LogFileName);
            LogPathChosen = FALSE;
            return TRUE;

        case WM_COMMAND:
            switch (wParam) {
                case IDD_SETLOGFILE:
                    if (ChooseLogFile(dialog)) {
                        SetDlgItemText(dialog, IDD_LOGPATH, LogPathBuffer);
                        LogPathChosen = GetFullFilePath(LogPathBuffer, ChosenFullPath, sizeof ChosenFullPath);
                    }
                    break;
                case IDD_VIEWLOG:
                    ViewLogFile(dialog);
                    break;
                case IDD_RESETLOG:
                    RemoveLogFile(dialog);
                    break;
                case IDOK:
                    StoreLogSettings(dialog);
                    EndDialog(dialog, IDOK);
                    break;
                case IDCANCEL:
                    EndDialog(dialog, IDCANCEL);
                    break;
            }
            return TRUE;
    }
    return FALSE;
}

int RunLoggingDialog(HWND owner) { return RunDialog(owner, "LOGGING", LoggingDialogProc); }
