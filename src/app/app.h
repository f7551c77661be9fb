// The main window and the globals of the running copy.
#pragma once

#include "win16.h"

#define TICK_TIMER 104  // TickTimer, the window timer of the display

extern HINSTANCE ProgramInstance;
extern HWND MainWindow;
extern HWND StartButton;
extern HWND StopButton;
extern HWND CopyButton;
extern WORD Modified;
extern WORD HelpUsed;

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
