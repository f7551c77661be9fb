#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "core/charges.h"
#include "core/timer_record.h"
#include "dialogs/dialogs.h"
#include "res/kbx.h"

#define AMOUNT_READ_SIZE 21

static void ShowAmount(HWND dialog, int id, double amount) {
    char text[MONEY_TEXT_SIZE];
    std::snprintf(text, sizeof text, "%3.2f", amount);
    SetDlgItemText(dialog, id, text);
}

static double ReadAmount(HWND dialog, int id) {
    char text[AMOUNT_READ_SIZE];
    GetDlgItemText(dialog, id, text, sizeof text);
    return std::atof(text);
}

static BOOL CALLBACK RateDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            SendDlgItemMessage(dialog, IDD_TITLE, EM_LIMITTEXT, sizeof Timer.Title - 1, 0);
            SendDlgItemMessage(dialog, IDD_RATE, EM_LIMITTEXT, 8, 0);
            SendDlgItemMessage(dialog, IDD_INITIAL, EM_LIMITTEXT, 8, 0);
            SetDlgItemText(dialog, IDD_TITLE, Timer.Title);
            ShowAmount(dialog, IDD_RATE, Timer.HourlyRate);
            ShowAmount(dialog, IDD_INITIAL, Timer.InitialValue);
            return TRUE;

        case WM_COMMAND:
            switch (wParam) {
                case IDD_RATE:
                case IDD_INITIAL:
                    if (HIWORD(lParam) == EN_CHANGE) FilterNumericField(dialog, static_cast<int>(wParam), FALSE);
                    break;
                case IDOK:
                    GetDlgItemText(dialog, IDD_TITLE, Timer.Title, sizeof Timer.Title);
                    SetWindowText(MainWindow, Timer.Title);
                    Timer.HourlyRate = ReadAmount(dialog, IDD_RATE);
                    Timer.InitialValue = ReadAmount(dialog, IDD_INITIAL);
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

int RunRateDialog(HWND owner) { return RunDialog(owner, "EDIT", RateDialogProc); }
