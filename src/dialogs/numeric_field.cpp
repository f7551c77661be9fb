#include "dialogs/dialogs.h"

#define FILTER_TEXT_SIZE 20  // the first 19 characters of the field are examined

static BOOL IsAccepted(char c, BOOL acceptMinus) {
    return (c >= '0' && c <= '9') || c == '.' || (acceptMinus && c == '-');
}

// Called on EN_CHANGE. Writing the cleaned text back raises EN_CHANGE again; that
// nested call finds nothing to remove and leaves the field alone.
void FilterNumericField(HWND dialog, int id, BOOL acceptMinus) {
    char text[FILTER_TEXT_SIZE];
    int kept = 0;
    BOOL removed = FALSE;

    GetDlgItemText(dialog, id, text, sizeof text);
    for (int i = 0; text[i] != '\0'; ++i) {
        if (IsAccepted(text[i], acceptMinus))
            text[kept++] = text[i];
        else
            removed = TRUE;
    }
    if (!removed) return;

    text[kept] = '\0';
    SetDlgItemText(dialog, id, text);
    SendDlgItemMessage(dialog, id, EM_SETSEL, 0, MAKELPARAM(static_cast<WORD>(kept), static_cast<WORD>(kept)));
}
