#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dialogs/numeric_field.h"

#define FILTER_TEXT_SIZE 20  // the first 19 characters of the field are examined
#define NUMBER_TEXT_SIZE 32

// The desktop's decimal separator where it is a single character (a comma in much of
// Europe); the point otherwise.
char DecimalSeparator(void) {
    char text[8];
    GetProfileString("intl", "sDecimal", ".", text, sizeof text);
    BOOL usable = text[0] != '\0' && text[1] == '\0' && !(text[0] >= '0' && text[0] <= '9') && text[0] != '-';
    return usable ? text[0] : '.';
}

static BOOL IsAccepted(char c, char separator, BOOL acceptMinus) {
    return (c >= '0' && c <= '9') || c == separator || (acceptMinus && c == '-');
}

// Called on EN_CHANGE. Writing the cleaned text back raises EN_CHANGE again; that
// nested call finds nothing to remove and leaves the field alone. Where the desktop
// writes a decimal comma, the point is its grouping mark and goes like any other.
void FilterNumericField(HWND dialog, int id, BOOL acceptMinus) {
    char text[FILTER_TEXT_SIZE];
    char separator = DecimalSeparator();
    int kept = 0;
    BOOL removed = FALSE;

    GetDlgItemText(dialog, id, text, sizeof text);
    for (int i = 0; text[i] != '\0'; ++i) {
        if (IsAccepted(text[i], separator, acceptMinus))
            text[kept++] = text[i];
        else
            removed = TRUE;
    }
    if (!removed) return;

    text[kept] = '\0';
    SetDlgItemText(dialog, id, text);
    SendDlgItemMessage(dialog, id, EM_SETSEL, 0, MAKELPARAM(static_cast<WORD>(kept), static_cast<WORD>(kept)));
}

// An amount as a field shows it: two decimals, with the desktop's separator.
void FormatFieldAmount(LPSTR text, int size, double amount) {
    std::snprintf(text, static_cast<size_t>(size), "%3.2f", amount);
    char* point = std::strchr(text, '.');
    if (point) *point = DecimalSeparator();
}

// A field's text as a number: the desktop's separator is the decimal point, and a
// point that is the grouping mark is skipped. The record keeps the point.
double FieldAmount(LPCSTR text) {
    char number[NUMBER_TEXT_SIZE];
    char separator = DecimalSeparator();
    int kept = 0;
    for (int i = 0; text[i] != '\0' && kept < NUMBER_TEXT_SIZE - 1; ++i) {
        if (text[i] == separator)
            number[kept++] = '.';
        else if (text[i] != '.')
            number[kept++] = text[i];
    }
    number[kept] = '\0';
    return std::atof(number);
}
