// The platform's whole C-style API, as the program includes it.
#pragma once

#include "win16/types.h"
#include "win16/user.h"
#include "win16/gdi.h"
#include "win16/kernel.h"
#include "win16/commdlg.h"
#include "win16/ddeml.h"
#include "win16/resource.h"
#include "win16/notifyicon.h"

// The program's entry point, which the platform's start-up calls with the command line
// (the arguments joined by single blanks) and the requested show command.
int PASCAL WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdLine, int cmdShow);

// The start-up: creates the desktop session and calls WinMain with argv[first..]
// joined by single blanks and SW_SHOWNORMAL. Returns WinMain's result. The program's
// own main() calls it after taking its options.
int RunWinMain(int argc, char** argv, int first);
