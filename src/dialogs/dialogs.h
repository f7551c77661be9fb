// The dialogs of the timer, each run by its opener over the owner window.
#pragma once

#include "win16.h"

int RunDialog(HWND owner, LPCSTR templateName, DLGPROC proc);  // the one way every dialog is run

int RunRateDialog(HWND owner);
int RunFrequencyDialog(HWND owner);
int RunAddInDialog(HWND owner);
int RunTaskDialog(HWND owner);
int RunCopySetupDialog(HWND owner);
int RunAboutBox(HWND owner);
int RunIdleDialog(HWND owner);
int RunAwayQuestion(HWND owner, LONG from, LONG to);  // IDD_KEEP, IDD_DISCARD or IDD_STOPAT
