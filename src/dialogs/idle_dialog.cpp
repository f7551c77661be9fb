#include <cstdlib>

#include "core/idle_setting.h"
#include "dialogs/dialogs.h"
#include "res/kbx.h"

#define MINUTES_TEXT_SIZE 8

// The minutes take digits only, at most three of them.
static void KeepDigits(HWND dialog) {
    char text[MINUTES_TEXT_SIZE];
    int kept = 0;
    GetDlgItemText(dialog, IDD_IDLEMINUTES, text, sizeof text);
    for (int i = 0; text[i]; ++i)
        if (text[i] >= '0' && text[i] <= '9') text[kept++] = text[i];
    // Kept characters move left in place, so text[kept] is still the old NUL when nothing was
    // dropped. From "1a2" the loop leaves "122" with kept at 2, and the cut gives "12". The write
    // below raises EN_CHANGE again, and that nested call ends here.
    if (text[kept] == '\0') return;
    text[kept] = '\0';
    SetDlgItemText(dialog, IDD_IDLEMINUTES, text);
    // Setting the text puts the caret at the start, so it goes back behind the last digit for
    // further typing.
    SendDlgItemMessage(dialog, IDD_IDLEMINUTES, EM_SETSEL, 0,
                       MAKELPARAM(static_cast<WORD>(kept), static_cast<WORD>(kept)));
}

// What the dialog showed: OK writes only what the user changed of it.
static WORD ShownAsk, ShownMinutes;

// Where the desktop does not tell idle time, asking cannot work: the check box is off
// and a line says why, and what OK stores keeps the setting for a desktop that tells.
static BOOL CALLBACK IdleDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    char text[MINUTES_TEXT_SIZE];

    switch (message) {
        case WM_INITDIALOG:
            LoadIdleSetting();  // as another copy may have left it
            ShownAsk = IdleAsk;
            ShownMinutes = IdleMinutes;
            CheckDlgButton(dialog, IDD_IDLEASK, IdleAsk);
            wsprintf(text, "%u", static_cast<UINT>(IdleMinutes));
            SendDlgItemMessage(dialog, IDD_IDLEMINUTES, EM_LIMITTEXT, 3, 0);
            SetDlgItemText(dialog, IDD_IDLEMINUTES, text);
            if (GetIdleSeconds() < 0) {
                EnableWindow(GetDlgItem(dialog, IDD_IDLEASK), FALSE);
                SetDlgItemText(dialog, IDD_IDLENOSOURCE, "Idle time cannot be read on this desktop.");
            }
            return TRUE;

        case WM_COMMAND:
            switch (wParam) {
                case IDD_IDLEMINUTES:
                    if (HIWORD(lParam) == EN_CHANGE) KeepDigits(dialog);
                    break;
                case IDOK: {
                    GetDlgItemText(dialog, IDD_IDLEMINUTES, text, sizeof text);
                    long minutes = std::atol(text);
                    if (minutes < 1 || minutes > MAX_IDLE_MINUTES) {
                        MessageBox(dialog, "Enter the minutes as a number from 1 to 999.", "Idle Detection",
                                   MB_OK | MB_ICONEXCLAMATION);
                        SetFocus(GetDlgItem(dialog, IDD_IDLEMINUTES));
                        break;
                    }
                    WORD ask = ShownAsk;
                    if (IsWindowEnabled(GetDlgItem(dialog, IDD_IDLEASK)))
                        ask = IsDlgButtonChecked(dialog, IDD_IDLEASK) ? 1 : 0;
                    if ((ask != ShownAsk && !SaveIdleAsk(ask)) ||
                        (minutes != ShownMinutes && !SaveIdleMinutes(static_cast<WORD>(minutes)))) {
                        MessageBox(dialog, "The idle setting could not be saved.", "Idle Detection",
                                   MB_OK | MB_ICONEXCLAMATION);
                        break;
                    }
                    EndDialog(dialog, IDOK);
                    break;
                }
                case IDCANCEL:
                    EndDialog(dialog, IDCANCEL);
                    break;
            }
            return TRUE;
    }
    return FALSE;
}

int RunIdleDialog(HWND owner) { return RunDialog(owner, "IDLE", IdleDialogProc); }
