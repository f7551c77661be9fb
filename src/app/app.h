// The main window and the globals of the running copy.
#pragma once

#include "win16.h"

#define TICK_TIMER 104  // TickTimer, the window timer of the display

extern HWND MainWindow;
extern HWND StartButton;
extern HWND StopButton;
extern HWND CopyButton;
extern WORD Modified;
extern WORD HelpUsed;

// Start-up and the message loop (winmain.cpp). StartProgram runs everything before the
// loop and returns FALSE when the program ends at once; DeliverMessage is one turn of it.
BOOL StartProgram(HINSTANCE instance, HINSTANCE previous, LPCSTR cmdLine, int cmdShow);
void DeliverMessage(MSG* msg);

// The main window (window.cpp).
BOOL RegisterMainWindowClass(HINSTANCE instance);
HWND CreateMainWindow(HINSTANCE instance);
LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The record and the window (timer_window.cpp). ApplyTimerRecord shows a record that
// was read: placement, show state, caption, topmost state and the resumption of a
// running timer; then it asks about a log path not yet trusted. SaveTimer saves the
// record with the window's state; a file that is not a timer file and that the user
// keeps leaves the timer untitled. FALSE when the file could not be written.
void ApplyTimerRecord(HWND hwnd, int showCommand);
BOOL SaveTimer(HWND hwnd);

// The timer's files as the user meets them (file_questions.cpp). ProbeTimerFile reads
// the file named at start-up: TRUE when the timer takes the name, the file read (*read)
// or to be created at the first save as the user agreed. A file that exists but cannot
// be read is reported and gives FALSE, so the timer stays untitled and no save can
// overwrite it. LoadTimerFile reads CurrentPath for File Open; FALSE when it cannot be
// read: that is reported over owner, and the record stays as it was.
// ConfirmReplacingForeignFile asks before the first save onto a file that is not a
// timer file; ChooseTimerFileToOpen and ChooseTimerFileToSaveAs put the choice in
// CurrentPath.
BOOL ProbeTimerFile(LPCSTR path, BOOL* read);
BOOL LoadTimerFile(HWND owner);
BOOL ConfirmReplacingForeignFile(HWND owner);
BOOL ChooseTimerFileToOpen(HWND owner);
BOOL ChooseTimerFileToSaveAs(HWND owner);

// Layout, size and move (layout.cpp). The text rectangles follow the client area; each
// handler computes them afresh from it. TextLayout holds where each line sits, as
// fractions of the client area's width and height, for the layout and the painting.
#define TIME_LINE 0
#define COST_LINE 1
#define ADDIN_LINE 2
#define TOTAL_LINE 3
#define FIGURE_LINES 4  // the lines above hold figures
#define TEXT_LINES 5    // and the task line after them
struct LayoutFractions {
    double left, top, right, bottom;
};
extern const LayoutFractions TextLayout[TEXT_LINES];
extern RECT TimeRect, CostRect, AddInRect, TotalRect, TaskRect;
int ScaleExtent(int extent, double fraction);
void ComputeTextRects(int width, int height);
void CreateButtons(HWND hwnd, HINSTANCE instance);
void OnSize(HWND hwnd);
void OnMove(HWND hwnd);
void OnGetMinMaxInfo(LPARAM info);

// The layout's fonts (fonts.cpp). SizeFonts makes the large font at a figure line's
// height and the small one at half of it, and drops every fitted size.
extern HFONT LargeFont, SmallFont;
extern int LargeHeight;  // the height LargeFont was asked for
void SizeFonts(int largeHeight);
void DeleteFonts(void);
int FontWeight(int height);
// The font a figure line is drawn in: the large font, or a smaller size of it where a
// text of its length would not fit the line's width. Adds DT_END_ELLIPSIS to the format
// where even the smallest legible size is too wide.
HFONT FigureFont(HDC hdc, int line, LPCSTR text, const RECT* rect, UINT* format);

// Paint and tick (paint.cpp). ArmTickTimer sets TickTimer to come just after the
// timer's elapsed time next reaches a whole number of the record's intervals, and says
// so when no timer is left; each tick of a running timer sets it so again.
#define TICK_LATENESS 3  // milliseconds after that moment: the clock has surely moved on
void ArmTickTimer(HWND hwnd);
void OnPaint(HWND hwnd);
void OnTick(HWND hwnd);
void InvalidateFigures(HWND hwnd);

// Commands (commands.cpp) and the double-click on the add-in and task lines. Save As
// answers SAVE_FAILED to its sender when the file could not be written, SAVE_CANCELLED
// when the timer was left untitled.
#define SAVE_FAILED 2
#define SAVE_CANCELLED 3
LRESULT OnCommand(HWND hwnd, WPARAM id, LPARAM lParam);
void OnDoubleClick(HWND hwnd, LPARAM point);

// One copy per timer file (copies.cpp). TimerFileClaim is the timer's claim on its
// file: none while untitled, before the file exists, or where claims cannot be kept.
// Another copy of the program that starts on the file brings this one forward.
extern HCLAIM TimerFileClaim;
void RegisterBringForwardMessage(void);
HCLAIM ClaimForTimer(LPCSTR path, BOOL* elsewhere);
void KeepClaim(HCLAIM claim);  // the timer's claim from now on; the old one goes
void DropClaim(HCLAIM claim);  // a claim taken but not kept
void ClaimSavedFile(void);
void ReportOpenElsewhere(HWND hwnd, LPCSTR path);
BOOL HandOverToOtherCopy(LPCSTR path);
BOOL MakeFullPath(LPSTR path);
BOOL IsBringForward(const MSG* msg);

// The icon in the desktop's panel (tray.cpp). Its clicks come as WM_TRAYICON.
#define WM_TRAYICON (WM_USER + 100)
void AddTrayIcon(HWND hwnd);
void UpdateTrayIcon(HWND hwnd);
void DeleteTrayIcon(HWND hwnd);
void ShowMainWindow(HWND hwnd);
void OnTrayIcon(HWND hwnd, LPARAM event);

// The window's end (closing.cpp). SaveBeforeLeaving saves the timer, or asks about an
// untitled one, before the window closes or takes another file; TRUE when it may. A
// failed save is reported with the question whether to go on all the same; a cancelled
// Save As of an untitled timer goes on where cancelGoesOn says so.
void ReportSaveFailure(HWND hwnd);
BOOL SaveBeforeLeaving(HWND hwnd, LPCSTR question, BOOL cancelGoesOn);
void OnClose(HWND hwnd);
LRESULT OnQueryEndSession(HWND hwnd);
void OnDestroy(HWND hwnd);

// Idle and sleep detection (idle.cpp): the check at every tick of a running timer, by
// the user's setting (core/idle_setting.h).
void BeginIdleWatch(LONG closedSince);
void CheckIdleTime(HWND hwnd);
