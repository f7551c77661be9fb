// Files, starting programs, global memory, the module, strings and the clock.
#pragma once

#include "win16/types.h"

// The share modes of the bound files below.
#define OF_READ 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
// What OpenFile does.
#define OF_PARSE 0x0100
#define OF_EXIST 0x4000
#define HFILE_ERROR (-1)

#define OFS_MAXPATHNAME 260

typedef struct tagOFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    WORD nErrCode;  // errno of a failure
    LONG lastWritten;  // OF_EXIST: when the file was last written, in calendar seconds
    char szPathName[OFS_MAXPATHNAME];
} OFSTRUCT, *LPOFSTRUCT;

// OpenFile names and tests files; it opens none. OF_PARSE puts the full name in
// szPathName and gives 0: for a relative name, or one with "..", its folder part
// resolved as the shell resolves it (links followed, ".." where the folders lead), the
// last name kept; a full name without ".." as given. OF_EXIST gives 0 when there is a
// file of that name that is no folder, its full name in szPathName and the time it was
// last written in lastWritten. Anything else fails.
HFILE OpenFile(LPCSTR path, LPOFSTRUCT of, UINT mode);

// Claims on files. A running copy claims the file it works on; while it holds the
// claim, no other copy of the program started by this user can claim that file, under
// any of its names. The claim lives outside the file, so no reader of the file can
// block it, and it ends with ReleaseFileClaim or with the copy, however that ends.
// ClaimFile gives none when the file is not there or not a regular file, or when
// another copy holds it: *holder is then that copy (none otherwise). A file this copy
// claims already gives the claim it has.
HCLAIM ClaimFile(LPCSTR path, HTASK* holder);
void ReleaseFileClaim(HCLAIM claim);
HTASK GetCurrentTask(void);

// The reason the last failed file operation gave, as text for the user ("No space left
// on device", "The file is in use by another program"); empty before any failure.
LPCSTR GetFileErrorText(void);

// A file bound to the one its path named when it was bound (a symbolic link resolved
// then, once), or to that path's absence. Its folder stays open and every later read
// and write goes by name relative to it, so a write never goes through a name that has
// come to mean something else: another file, a symbolic link, something not a file.
typedef struct Win16BoundFile* HBOUNDFILE;

// NULL, with errno and GetFileErrorText, when the folder cannot be opened.
HBOUNDFILE BindFile(LPCSTR path);
void UnbindFile(HBOUNDFILE file);

// The share mode of a read or a write: OF_SHARE_EXCLUSIVE takes a lock of this user's,
// outside the file, for the time of the call, and fails while another copy of the
// program holds it; OF_READ takes none. A lock someone else takes on the file itself
// changes nothing.

// Reads up to count bytes of the bound regular file into buffer, without ever waiting
// on a pipe or a device; *read gets the count read. Returns the file's length, or
// HFILE_ERROR with errno (ENOENT: there was no file when it was bound).
LONG ReadBoundFile(HBOUNDFILE file, LPVOID buffer, UINT count, UINT* read, UINT shareMode);

// Makes the bound file hold these count bytes, keeping its owner, group, mode and
// links: it is replaced whole (a new file renamed over it) where that keeps them all,
// written in place where it cannot. A bound absence is created, never over a file that
// has taken the name meanwhile. FALSE, with GetFileErrorText, when nothing or not all
// was written or the name is no longer the bound file's.
BOOL WriteBoundFile(HBOUNDFILE file, const void* buffer, UINT count, UINT shareMode);

// Starting programs. "CALC.EXE" starts the desktop's calculator and "NOTEPAD <path>"
// its text editor; the path reaches it as one argument, never through a shell.
UINT WinExec(LPCSTR commandLine, UINT cmdShow);

// Global memory.
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_DDESHARE 0x2000
HGLOBAL GlobalAlloc(UINT flags, DWORD size);
LPVOID GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);
DWORD GlobalSize(HGLOBAL mem);

// The module.
int GetModuleFileName(HINSTANCE instance, LPSTR buffer, int size);

// Strings in the ANSI code page.
int lstrlen(LPCSTR s);
LPSTR lstrcpy(LPSTR dst, LPCSTR src);
int lstrcmpi(LPCSTR a, LPCSTR b);
int wsprintf(LPSTR buffer, LPCSTR format, ...);

// The desktop's settings. Section "intl" gives the user's number format: "sDecimal",
// the decimal separator, and "sThousand", the grouping mark. A key with no value gives
// the default text. Returns the length copied.
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, int size);

// The calendar clock: whole seconds since the epoch. The program reads the clock only
// here; a test sets it through the test library.
LONG GetCalendarTime(void);
// The milliseconds past the calendar clock's current second, 0 to 999.
UINT GetCalendarMilliseconds(void);

// Settings of the user in INI files: [section] lines with key=value lines under them.
// A bare file name is the user's own, in $XDG_CONFIG_HOME/kobaltix (~/.config/kobaltix).
// A missing file, section or key, or a value that is no whole number, reads as the
// default. A write replaces the file whole and keeps every other line.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
// The path the profile calls use for fileName: a bare name in the user's own folder
// above, a name with a folder as it stands. FALSE when the user has no such folder
// (neither variable holds a full path) or the path does not fit.
BOOL GetPrivateProfilePath(LPCSTR fileName, LPSTR path, UINT size);

// Files shared with other programs and users (a log that several copies append to, in
// a folder others may write). A file is reached by its full path (see GetFullFilePath),
// and only where trusted approves that path; its folders are then walked without
// following any symbolic link, so a folder swapped for a link after the approval leads
// nowhere. A last component that is a link is followed only where trusted approves the
// full path of its target. Only a regular file is written or removed, only where
// accepted approves what it holds, and none is locked.
typedef BOOL (*PATHFILTER)(LPCSTR full);
// The file's last bytes, at most SHARED_FILE_TAIL of them, from the start of a line
// (all of a shorter file): whether the file may be written or removed.
typedef BOOL (*CONTENTFILTER)(LPCSTR tail, UINT length);
#define SHARED_FILE_TAIL 4096
// The file is there, but accepted refused it: nothing was written or removed.
#define HFILE_REFUSED (-2)

// Appends in one write, at the end however many others append; a missing file is
// created in place, exclusively, without asking accepted. The count written,
// HFILE_REFUSED, or HFILE_ERROR with nothing written: a write cut short is taken back.
int AppendSharedFile(LPCSTR path, const void* data, UINT count, PATHFILTER trusted, CONTENTFILTER accepted);
// Removes the file by its name within its folder, once the name still means the file
// that accepted approved. TRUE when it was removed, FALSE when it was not there or could
// not be removed, HFILE_REFUSED.
int RemoveSharedFile(LPCSTR path, PATHFILTER trusted, CONTENTFILTER accepted);

// The absolute path with "." and ".." and the folders' links resolved, the last
// component as it stands. FALSE when the folder does not exist or it does not fit.
BOOL GetFullFilePath(LPCSTR path, LPSTR full, UINT size);
// The full path the link at path leads to; FALSE when path is no symbolic link.
BOOL GetFileLinkTarget(LPCSTR path, LPSTR target, UINT size);

// Replaces a file of the user's own whole, readable by the user alone, making its
// folders (for the user alone) where missing.
BOOL WritePrivateFile(LPCSTR path, const void* data, UINT count);
