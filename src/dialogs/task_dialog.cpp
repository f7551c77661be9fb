#include "core/timer_record.h"
#include "dialogs/dialogs.h"
#include "res/kbx.h"

static BOOL CALLBACK TaskDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            // The field scrolls and takes what the record keeps, however little it shows.
            SendDlgItemMessage(dialog, IDD_TASK, EM_LIMITTEXT, sizeof Timer.Task - 1, 0);
            SetDlgItemText(dialog, IDD_TASK, Timer.Task);
            return TRUE;

        case WM_COMMAND:
            switch (wParam) {
                case IDOK:
                    GetDlgItemText(dialog, IDD_TASK, Timer.Task, sizeof Timer.Task);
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

int RunTaskDialog(HWND owner) { return RunDialog(owner, "CHG_TASK", TaskDialogProc); }
