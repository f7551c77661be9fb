#include "core/timer_record.h"
#include "dialogs/dialogs.h"
#include "res/kbx.h"

static const int CopyChoices[] = {IDD_COPYTIME, IDD_COPYCOST, IDD_COPYADDIN, IDD_COPYTOTAL};

static LONG PendingSelection;  // the checked choice while the dialog is open

static BOOL IsCopyChoice(LONG selection) {
    for (int choice : CopyChoices)
        if (selection == choice) return TRUE;
    return FALSE;
}

// Each radio button stands in a group of its own, so the procedure keeps the one check.
static void CheckCopyChoice(HWND dialog, int id) {
    for (int choice : CopyChoices) CheckDlgButton(dialog, choice, FALSE);
    CheckDlgButton(dialog, id, TRUE);
    PendingSelection = id;
}

static BOOL CALLBACK CopySetupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            // Never configured (or a value this program does not write) means the total,
            // and the record says so from now on, whatever the dialog's end.
            if (!IsCopyChoice(Timer.CopySelection)) Timer.CopySelection = COPY_TOTAL;
            SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(Timer.CopySelection), 0);
            PendingSelection = Timer.CopySelection;
            return TRUE;

        case WM_COMMAND:
            switch (wParam) {
                case IDD_COPYTIME:
                case IDD_COPYCOST:
                case IDD_COPYADDIN:
                case IDD_COPYTOTAL:
                    CheckCopyChoice(dialog, static_cast<int>(wParam));
                    break;
                case IDOK:
                    Timer.CopySelection = PendingSelection;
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

int RunCopySetupDialog(HWND owner) { return RunDialog(owner, "COPYSTUP", CopySetupDialogProc); }
