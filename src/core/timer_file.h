// Timer files: reading and writing the record, the start-up probe and the choosers.
#pragma once

#include "win16.h"

#define PATH_SIZE 257

extern char CurrentPath[PATH_SIZE];  // empty while the timer is untitled

// 1: the file was read into the record; IDYES / IDNO: the file does not exist and the
// user wants it created / does not. A file that exists but cannot be read (also a pipe
// or a device) is reported and gives IDNO, so the timer stays untitled and no save can
// overwrite it. On 1 and IDYES the timer's saves are bound to what the probe found.
int ProbeTimerFile(LPCSTR path);

// Reads CurrentPath into the record. FALSE when the file cannot be read: that is
// reported over owner, and the record stays as it was.
BOOL LoadTimerFile(HWND owner);

// Writes the record to the file the timer was bound to under CurrentPath (nothing while
// untitled). A file read with a length not a record's asks first; No leaves it as it is
// and gives TIMER_FILE_KEPT: the timer is no longer bound to it, and the caller leaves
// the timer untitled, for a save under the same name would now write there.
// TIMER_FILE_FAILED when the file could not be written, or the name is no longer that
// file: GetFileErrorText says why.
#define TIMER_FILE_FAILED 0
#define TIMER_FILE_WRITTEN 1
#define TIMER_FILE_KEPT 2
int SaveTimerFile(HWND owner);

void AddDefaultExtension(LPSTR path, LPCSTR extension);
void FolderOf(LPCSTR path, LPSTR folder, int size);  // empty for a bare name
BOOL ChooseTimerFileToOpen(HWND owner);
BOOL ChooseTimerFileToSaveAs(HWND owner);
