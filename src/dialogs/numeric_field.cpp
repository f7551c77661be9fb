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

// Digits and the point in every field: the frequency's point ends its number, and in an
// amount it is the decimal point or, where the desktop writes a decimal comma, maybe a
// grouping mark (FieldAmount decides). An amount also takes the desktop's separator.
static BOOL IsAccepted(char c, char separator, BOOL acceptMinus) {
    return (c >= '0' && c <= '9') || c == '.' || c == separator || (acceptMinus && c == '-');
}

// Called on EN_CHANGE. Writing the cleaned text back raises EN_CHANGE again; that
// nested call finds nothing to remove and leaves the field alone.
static void FilterField(HWND dialog, int id, char separator, BOOL acceptMinus) {
    char text[FILTER_TEXT_SIZE];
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

void FilterNumericField(HWND dialog, int id, BOOL acceptMinus) {
    FilterField(dialog, id, DecimalSeparator(), acceptMinus);
}

// The frequency is a count in hundredths of a second, the same in every locale.
void FilterFrequencyField(HWND dialog, int id) { FilterField(dialog, id, '.', FALSE); }

// An amount as a field shows it: two decimals, with the desktop's separator.
void FormatFieldAmount(LPSTR text, int size, double amount) {
    std::snprintf(text, static_cast<size_t>(size), "%3.2f", amount);
    char* point = std::strchr(text, '.');
    if (point) *point = DecimalSeparator();
}

static BOOL IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the text's points can all be grouping marks: each one has a digit before it
// and exactly three digits after it ("1.234", "1.234.567,50").
static BOOL IsGroupedNumber(LPCSTR text) {
    for (int i = 0; text[i] != '\0'; ++i) {
        if (text[i] != '.') continue;
        if (i == 0 || !IsDigit(text[i - 1])) return FALSE;
        for (int d = 1; d <= 3; ++d)
            if (!IsDigit(text[i + d])) return FALSE;
        if (IsDigit(text[i + 4])) return FALSE;
        i += 3;
    }
    return TRUE;
}

// A field's text as a number. Where the desktop writes a decimal comma, its points are
// grouping marks and skipped, unless the text cannot be a grouped number: then the
// point is the decimal point, as in a pasted "85.50". The record keeps the point.
double FieldAmount(LPCSTR text) {
    char number[NUMBER_TEXT_SIZE];
    char separator = DecimalSeparator();
    BOOL grouped = separator != '.' && IsGroupedNumber(text);
    int kept = 0;
    for (int i = 0; text[i] != '\0' && kept < NUMBER_TEXT_SIZE - 1; ++i) {
        if (text[i] == separator)
            number[kept++] = '.';
        else if (text[i] != '.' || !grouped)
            number[kept++] = text[i];
    }
    number[kept] = '\0';
    return std::atof(number);
}
