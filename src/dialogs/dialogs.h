// The dialogs of the timer, each run by its opener over the owner window, and the
// clipboard copy.
#pragma once

#include "win16.h"

int RunDialog(HWND owner, LPCSTR templateName, DLGPROC proc);  // the one way every dialog is run

int RunRateDialog(HWND owner);
int RunFrequencyDialog(HWND owner);
int RunAddInDialog(HWND owner);
int RunTaskDialog(HWND owner);
int RunCopySetupDialog(HWND owner);
int RunAboutBox(HWND owner);

#define APP_NAME_SIZE 9
#define VERSION_TEXT_SIZE 8

extern char AppName[APP_NAME_SIZE];
extern char VersionText[VERSION_TEXT_SIZE];
extern UINT LinkFormat;

// The amount fields in the desktop's number format (numeric_field.cpp).
void FilterNumericField(HWND dialog, int id, BOOL acceptMinus);
char DecimalSeparator(void);
void FormatFieldAmount(LPSTR text, int size, double amount);
double FieldAmount(LPCSTR text);
void CopyToClipboard(HWND owner);
void LoadAppNameAndVersion(void);
