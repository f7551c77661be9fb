// The test library's interface: it answers message boxes and file choosers, works
// dialogs through their real controls, sends input through the real event path, sets
// the clock and records what each paint drew. Tests, fuzzers and benchmarks link it
// (win16_testing); the shipped programs never do.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win16.h"

namespace automation {

// Modifier bits for keys and clicks.
constexpr unsigned kShift = 1, kControl = 2, kAlt = 4;

// The clock behind GetCalendarTime.
void SetClock(LONG seconds);
void AdvanceClock(LONG seconds);
void UseRealClock();
// A set clock that moves on by a second at each reading, as if every reading fell on
// the next second; SetClock and UseRealClock end it.
void StepClockAtEachReading();

// The idle time behind GetIdleSeconds: a fixed count of seconds, or nullopt for a
// desktop that does not tell; UseDesktopIdleTime asks the desktop again.
void SetIdleSeconds(std::optional<LONG> seconds);
void UseDesktopIdleTime();
// How often the platform asked for the idle time since the last call.
int TakeIdleQueries();

// Runs the desktop's event processing for about this long (0: what is pending now),
// so posted messages, timers, paints and bus calls are delivered to the program. The
// messages are fetched and dispatched as the program's loop does: outside a modal loop
// each is offered first to the accelerator table the program loaded last; inside one,
// as that loop does. A quit message ends it and stays queued.
void ProcessEvents(int milliseconds = 0);

// Message boxes. Each box takes the next queued answer (pressing that button; one the
// box does not offer is taken as Return); with none queued it takes its default button,
// as Return does. Boxes are answered so once the library has been used, and always
// where there is no screen (offscreen). Every box is recorded.
struct MessageBoxRecord {
    HWND owner;
    std::string text;
    std::string caption;
    UINT style;
    int answer;
};
void AnswerMessageBoxes(std::vector<int> answers);
const std::vector<MessageBoxRecord>& MessageBoxes();
void ClearMessageBoxes();
// Runs while the next message box is open, before it is answered: what another process
// may do while the user reads it.
void WhileNextMessageBoxIsOpen(std::function<void()> action);

// File choosers. Each takes the next queued answer (a path, or nullopt for Cancel);
// with none queued it is cancelled. Every chooser is recorded. An answer is what the
// user types: a relative path is taken in the chooser's folder, and it goes through the
// chooser's own checks; a refused answer is recorded with the chooser's message and the
// chooser takes the next one. Choosers are answered from the queue once
// AnswerFileDialogs has been called, and always where there is no screen (offscreen).
struct FileDialogRecord {
    HWND owner;
    std::string title;
    std::string initialFile;
    std::string folder;                // the folder the chooser opens in
    std::vector<std::string> filters;  // the (description, pattern) texts in order
    DWORD filterIndex;
    DWORD flags;
    std::string defaultExtension;
    std::optional<std::string> answer;  // the path returned, nullopt when cancelled
    std::vector<std::string> refusals;  // the messages for answers the chooser refused
};
void AnswerFileDialogs(std::vector<std::optional<std::string>> answers);
const std::vector<FileDialogRecord>& FileDialogs();
void ClearFileDialogs();

// Modal dialogs: each handler runs once, inside the next dialog's modal loop after the
// dialog has shown, its initialisation is done and what that set off (its first paint,
// what it posted) has been delivered. A dialog with no handler waiting, and one that is
// still open when its handler returns and what the handler set off has been delivered,
// is cancelled as Escape would; if it ignores Cancel it gets OK as Return would give it.
// Dialogs are worked so once the library has been used, and always offscreen.
void OnNextDialog(std::function<void(HWND dialog)> handler);
// Drops the handlers no dialog has taken; returns how many there were.
int DropDialogHandlers();

// Input through the real controls and the real event path. The messages it makes are
// delivered before the call returns, as ProcessEvents delivers them. TypeText and
// PasteText give the control the focus as the dialog's Tab key would (an edit's text
// selected, so that what comes replaces it) unless it has the focus already.
void TypeText(HWND control, const std::string& text);   // key by key
void PasteText(HWND control, const std::string& text);  // through the clipboard and Ctrl+V
void Click(HWND window, int x = -1, int y = -1);        // -1: the middle of the window
void DoubleClick(HWND window, int x, int y);            // client coordinates
void PressKey(HWND window, int virtualKey, unsigned modifiers = 0);
void TypeChar(HWND window, char c, unsigned modifiers = 0);
void ResizeClient(HWND window, int width, int height);
void MoveTo(HWND window, int x, int y);
void Minimize(HWND window);
void Maximize(HWND window);
void Restore(HWND window);
void Uncover(HWND window);  // as if another window had covered all of it and gone

// Paints: every BeginPaint..EndPaint of a window, with what it drew.
struct DrawTextRecord {
    std::string text;
    RECT rect;
    UINT format;
    int fontHeight;  // the cell height asked of CreateFont, 0 for the default font
    int fontWeight;
};
struct PaintRecord {
    HWND hwnd;
    RECT invalid;  // bounding rectangle of the region painted
    BOOL erased;
    std::vector<DrawTextRecord> texts;
};
const std::vector<PaintRecord>& Paints();
void ClearPaints();

// State the desktop shows, read back.
struct TimerRecordInfo {
    UINT id;
    UINT interval;
};
std::vector<TimerRecordInfo> Timers(HWND window);
bool IsTopmost(HWND window);
bool IsShown(HWND window);
std::vector<std::string> MenuTexts(HWND window);  // the menu bar's top-level texts
HWND ActiveModal();                               // the open dialog or message box, if any

// Programs started by WinExec: the argument vectors, as they were started.
const std::vector<std::vector<std::string>>& StartedPrograms();
void ClearStartedPrograms();

// Help requests seen by WinHelp.
struct HelpRecord {
    std::string file;
    UINT command;
    std::string key;
};
const std::vector<HelpRecord>& HelpRequests();
void ClearHelpRequests();

// The help window as the user sees it: open or not, whether its search field has the
// focus, and the title of the page it shows.
struct HelpWindowState {
    bool shown;
    bool searchFocused;
    std::string title;
};
HelpWindowState HelpWindow();

// The end of the desktop session as the session manager asks it; returns whether the
// program allowed it.
bool QueryEndSession();

// The bytes the desktop clipboard holds under a format name ("text/plain", "Link").
std::optional<std::string> ClipboardData(const std::string& mimeOrName);

// Holds the clipboard open as another program would: OpenClipboard fails while held.
void HoldClipboard(bool held);

}  // namespace automation
