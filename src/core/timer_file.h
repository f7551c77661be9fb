// Timer files: reading and writing the record, the start-up probe and the choosers.
#pragma once

#include "win16.h"

#define PATH_SIZE 257

extern char CurrentPath[PATH_SIZE];  // empty while the timer is untitled
extern char OpenPathBuffer[PATH_SIZE];

// 1: the file was read into the record; IDYES / IDNO: the file does not exist and the
// user wants it created / does not. A file that exists but cannot be read (also a pipe
// or a device) is reported and gives IDNO, so the timer stays untitled and no save can
// overwrite it. On 1 and IDYES the timer's saves are bound to what the probe found.
int ProbeTimerFile(LPCSTR path);

// Reads CurrentPath into the record and applies it to the window. FALSE when the file
// cannot be read: that is reported, and the record and the window stay as they were.
BOOL LoadTimerFile(HWND hwnd, int showCommand);

// Applies the record to the window: placement, show state, caption, topmost state and
// the resumption of a running timer; then asks about a log path not yet trusted.
void ApplyTimerRecord(HWND hwnd, int showCommand);

// Writes the record to the file the timer was bound to under CurrentPath (nothing while
// untitled). A file read with a length not a record's asks first; No leaves it as it is
// and the timer untitled. FALSE when the file could not be written, or the name is no
// longer that file: GetFileErrorText says why.
BOOL SaveTimerFile(HWND hwnd);

void AddDefaultExtension(LPSTR path, LPCSTR extension);
BOOL ChooseTimerFileToOpen(HWND owner);
BOOL ChooseTimerFileToSaveAs(HWND owner);
