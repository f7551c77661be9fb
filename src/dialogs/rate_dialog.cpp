#include <cstring>

#include "core/charges.h"
#include "core/timer_record.h"
#include "dialogs/dialogs.h"
#include "dialogs/numeric_field.h"
#include "res/kbx.h"

#define AMOUNT_READ_SIZE 21

// The texts the amount fields were opened with: a field left as it was shown keeps
// the stored value, which may have more decimals than the field shows.
static char ShownRate[MONEY_TEXT_SIZE];
static char ShownInitial[MONEY_TEXT_SIZE];
static HWND Owner;  // the window the title is the caption of

static void ShowAmount(HWND dialog, int id, double amount, char* shown) {
    FormatFieldAmount(shown, MONEY_TEXT_SIZE, amount);
    SetDlgItemText(dialog, id, shown);
}

static double ReadAmount(HWND dialog, int id, const char* shown, double stored) {
    char text[AMOUNT_READ_SIZE];
    GetDlgItemText(dialog, id, text, sizeof text);
    // A stored 12.346 shows as "12.35" with a point as separator; if the field still reads so,
    // 12.346 stays, while "12.40" is parsed to 12.4. The comparison stops at the 20 characters
    // text can hold, so a longer shown amount still matches its cut copy.
    return std::strncmp(text, shown, sizeof text - 1) == 0 ? stored : FieldAmount(text);
}

static BOOL CALLBACK RateDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            SendDlgItemMessage(dialog, IDD_TITLE, EM_LIMITTEXT, sizeof Timer.Title - 1, 0);
            SendDlgItemMessage(dialog, IDD_RATE, EM_LIMITTEXT, 8, 0);
            SendDlgItemMessage(dialog, IDD_INITIAL, EM_LIMITTEXT, 8, 0);
            SetDlgItemText(dialog, IDD_TITLE, Timer.Title);
            ShowAmount(dialog, IDD_RATE, Timer.HourlyRate, ShownRate);
            ShowAmount(dialog, IDD_INITIAL, Timer.InitialValue, ShownInitial);
            return TRUE;

        case WM_COMMAND:
            switch (wParam) {
                case IDD_RATE:
                case IDD_INITIAL:
                    if (HIWORD(lParam) == EN_CHANGE) FilterNumericField(dialog, static_cast<int>(wParam), FALSE);
                    break;
                case IDOK:
                    GetDlgItemText(dialog, IDD_TITLE, Timer.Title, sizeof Timer.Title);
                    SetWindowText(Owner, Timer.Title);
                    Timer.HourlyRate = ReadAmount(dialog, IDD_RATE, ShownRate, Timer.HourlyRate);
                    Timer.InitialValue = ReadAmount(dialog, IDD_INITIAL, ShownInitial, Timer.InitialValue);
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

int RunRateDialog(HWND owner) {
    Owner = owner;
    return RunDialog(owner, "EDIT", RateDialogProc);
}
