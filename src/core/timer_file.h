// Timer files: reading and writing the record, the start-up probe and the choosers.
#pragma once

#include "win16.h"

#define PATH_SIZE 257

extern char CurrentPath[PATH_SIZE];  // empty while the timer is untitled
extern char OpenPathBuffer[PATH_SIZE];

int ProbeTimerFile(LPCSTR path);
int LoadTimerFile(HWND hwnd, int showCommand);
int SaveTimerFile(HWND hwnd);
void AddDefaultExtension(LPSTR path, LPCSTR extension);
BOOL ChooseTimerFileToOpen(HWND owner);
BOOL ChooseTimerFileToSaveAs(HWND owner);
