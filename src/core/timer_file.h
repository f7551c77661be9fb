// Timer files: reading and writing the record. The core tells what it found; the
// program asks the user and acts.
#pragma once

#include "win16.h"

#define PATH_SIZE 257

extern char CurrentPath[PATH_SIZE];  // empty while the timer is untitled

// What a read found. WHOLE and SHORT: the file replaced the whole record, the part
// beyond a short file taking the defaults. MISSING and UNREADABLE (also a pipe or a
// device, refused without waiting on it; GetFileErrorText says why) leave the record
// as it was.
enum TimerFileRead { TIMER_FILE_WHOLE, TIMER_FILE_SHORT, TIMER_FILE_MISSING, TIMER_FILE_UNREADABLE };

// Reads path's file into the record. What it found, the file or its absence, is held
// until BindReadFile or DropReadFile: the user may still decline it.
TimerFileRead ReadTimerFile(LPCSTR path, UINT mode);
void BindReadFile(LPCSTR path);  // the timer's saves go to what the read found, and to no other file
void DropReadFile(void);         // the timer's file stays as it was

// The length of a file read that is not a timer file (0 for one that is, and for one
// the user agreed to replace).
extern LONG ForeignLength;

// Writes the record to the file the timer was bound to under CurrentPath (nothing while
// untitled); another name is bound at its first save. TIMER_FILE_FOREIGN writes nothing:
// the file is not a timer file and replaceForeign does not say it may be replaced.
// TIMER_FILE_FAILED when the file could not be written, or the name is no longer that
// file: GetFileErrorText says why.
#define TIMER_FILE_FAILED 0
#define TIMER_FILE_WRITTEN 1
#define TIMER_FILE_FOREIGN 2
int SaveTimerFile(BOOL replaceForeign);

// The timer is bound to no file: its next save binds CurrentPath anew.
void UnbindTimerFile(void);

void AddDefaultExtension(LPSTR path, LPCSTR extension);
void FolderOf(LPCSTR path, LPSTR folder, int size);  // empty for a bare name
