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

// The common file dialog as the timer sets it up for a kind of file. Types are
// (description, patterns) pairs, each text NUL-terminated, ended by an empty text;
// custom types offer their first pair as the user's own, at index 0.
struct FileChoice {
    LPCSTR title;  // NULL: "Open"
    LPCSTR types;
    BOOL customTypes;
    DWORD typeIndex;
    DWORD flags;  // OFN_*
    LPCSTR extension;
    BOOL inTimerFolder;  // opens in the timer file's folder, where its neighbours are
};
// The path goes in and the choice comes back in path, of size bytes. FALSE on Cancel.
BOOL ChooseFile(HWND owner, const FileChoice* choice, LPSTR path, DWORD size);
