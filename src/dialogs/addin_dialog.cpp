/*
 * Lets the user add an amount to the timer's AddIn or replace it. The field starts at zero and is
 * filtered on each change. Nothing reaches the record until OK, which reads the field, converts it
 * with FieldAmount and applies it according to the Replace button; Cancel leaves the record as it
 * was.
 */
#include "core/timer_record.h"
#include "dialogs/dialogs.h"
#include "dialogs/numeric_field.h"
#include "res/kbx.h"

// Room for 19 characters and the NUL, both for the starting text and for what OK reads back.
#define ADDIN_READ_SIZE 20

// The dialog asks for an amount to apply to AddIn; the label names what OK will do.
static BOOL CALLBACK AddInDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    char text[ADDIN_READ_SIZE];
    double amount;

    switch (message) {
        case WM_INITDIALOG:
            FormatFieldAmount(text, sizeof text, 0.0);
            SetDlgItemText(dialog, IDD_ADDINAMOUNT, text);
            return TRUE;

        case WM_COMMAND:
            switch (wParam) {
                case IDD_ADDINAMOUNT:
                    if (HIWORD(lParam) == EN_CHANGE) FilterNumericField(dialog, IDD_ADDINAMOUNT, TRUE);
                    break;
                case IDD_REPLACE:
                    if (HIWORD(lParam) == BN_CLICKED)
                        SetDlgItemText(dialog, IDD_ADDINLABEL,
                                       IsDlgButtonChecked(dialog, IDD_REPLACE) ? "Replace" : "Add In");
                    break;
                case IDOK:
                    GetDlgItemText(dialog, IDD_ADDINAMOUNT, text, sizeof text);
                    amount = FieldAmount(text);
                    // The button decides, not the label's text. With AddIn at 12.5 and an amount
                    // of 5, AddIn becomes 5 when checked and 17.5 when not.
                    if (IsDlgButtonChecked(dialog, IDD_REPLACE))
                        Timer.AddIn = amount;
                    else
                        Timer.AddIn += amount;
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

int RunAddInDialog(HWND owner) { return RunDialog(owner, "CHG_ADDN", AddInDialogProc); }
