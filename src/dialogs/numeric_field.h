// The amount fields of the dialogs, in the desktop's number format.
#pragma once

#include "win16.h"

void FilterNumericField(HWND dialog, int id, BOOL acceptMinus);
void FilterFrequencyField(HWND dialog, int id);
char DecimalSeparator(void);
void FormatFieldAmount(LPSTR text, int size, double amount);
double FieldAmount(LPCSTR text);
