#include <cstdlib>

#include "core/timer_record.h"
#include "dialogs/dialogs.h"
#include "dialogs/numeric_field.h"
#include "res/kbx.h"

#define FREQUENCY_READ_SIZE 21

// The field shows the low 16 bits unsigned and OK stores them signed, so every stored
// value shows as what it stores.
static BOOL CALLBACK FrequencyDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    char text[FREQUENCY_READ_SIZE];

    switch (message) {
        case WM_INITDIALOG:
            wsprintf(text, "%u", static_cast<UINT>(static_cast<WORD>(Timer.Frequency)));
            SetDlgItemText(dialog, IDD_FREQUENCY, text);
            return TRUE;

        case WM_COMMAND:
            switch (wParam) {
                case IDD_FREQUENCY:
                    if (HIWORD(lParam) == EN_CHANGE) FilterFrequencyField(dialog, IDD_FREQUENCY);
                    break;
                case IDOK:
                    GetDlgItemText(dialog, IDD_FREQUENCY, text, sizeof text);
                    Timer.Frequency = static_cast<SHORT>(static_cast<WORD>(std::atol(text)));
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

int RunFrequencyDialog(HWND owner) { return RunDialog(owner, "SETTINGS", FrequencyDialogProc); }
