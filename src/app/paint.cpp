// Painting of the five lines, and the tick that refreshes the running figures.
#include "app/app.h"
#include "core/charges.h"
#include "core/timer_record.h"
#include "dde/binding.h"

// A figure's line is cleared to the window's background and its text drawn whole in the
// same paint, so a text that grew narrower (a kerned "11", a figure dated back, a smaller
// fitted size) leaves nothing of the one before; the paint reaches the screen at once.
static void DrawFigure(HDC hdc, HBRUSH background, int line, LPCSTR text, RECT* rect) {
    UINT format = DT_RIGHT;
    FillRect(hdc, rect, background);
    SelectObject(hdc, FigureFont(hdc, line, text, rect, &format));
    DrawText(hdc, text, -1, rect, format);
}

void OnPaint(HWND hwnd) {
    UpdateTrayIcon(hwnd);        // the panel's tip follows what the window shows
    if (IsIconic(hwnd)) return;  // the class icon stands for the window

    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    HBRUSH background = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);  // the class's, as it is now
    RECT client;
    GetClientRect(hwnd, &client);
    ComputeTextRects(client.right, client.bottom);
    HGDIOBJ previousFont = SelectObject(hdc, LargeFont);

    // All figures of one paint come from one reading of the clock.
    LONG seconds = CurrentSeconds();
    char text[MONEY_TEXT_SIZE];
    FormatElapsed(seconds, text, sizeof text);
    DrawFigure(hdc, background, TIME_LINE, text, &TimeRect);

    double cost = TimeCost(seconds);
    int width = MoneyFieldWidth(cost + Timer.AddIn);
    FormatWindowAmount(text, sizeof text, cost, width, FALSE);
    DrawFigure(hdc, background, COST_LINE, text, &CostRect);
    FormatWindowAmount(text, sizeof text, Timer.AddIn, width, TRUE);
    DrawFigure(hdc, background, ADDIN_LINE, text, &AddInRect);
    FormatWindowAmount(text, sizeof text, cost + Timer.AddIn, width, FALSE);
    DrawFigure(hdc, background, TOTAL_LINE, text, &TotalRect);

    SelectObject(hdc, SmallFont);
    // As much as fits, as the user wrote it: an "&" is no mnemonic here.
    DrawText(hdc, Timer.Task, -1, &TaskRect, DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);

    SelectObject(hdc, previousFont);
    EndPaint(hwnd, &ps);
}

// The band of a running figure, from the window's left edge to right, over the height
// of its line.
static void InvalidateBand(HWND hwnd, const RECT* client, int line, double right) {
    RECT band = {0, ScaleExtent(client->bottom, TextLayout[line].top), ScaleExtent(client->right, right),
                 ScaleExtent(client->bottom, TextLayout[line].bottom)};
    InvalidateRect(hwnd, &band, FALSE);
}

// Only the running figures are redrawn, without erasing the window: each paints its own
// line afresh. The time's band is the whole width.
void InvalidateFigures(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    InvalidateBand(hwnd, &client, COST_LINE, TextLayout[COST_LINE].right);
    InvalidateBand(hwnd, &client, TOTAL_LINE, TextLayout[TOTAL_LINE].right);
    InvalidateBand(hwnd, &client, TIME_LINE, 1.0);
}

// Counted from the timer's own time, not from the last tick, so that a late tick does
// not make the next one late: at an interval of a second every tick shows the next
// second, and none is skipped. A stopped timer is about to start at this moment.
static UINT NextTickDelay(void) {
    UINT interval = TickInterval();
    if (interval == 0) return 0;
    UINT before, after;
    LONG seconds;
    do {  // the seconds and the milliseconds of one moment
        before = GetCalendarMilliseconds();
        seconds = CurrentSeconds();
        after = GetCalendarMilliseconds();
    } while (after < before);
    long long elapsed = static_cast<long long>(seconds) * 1000 + after;
    long long into = ((elapsed % interval) + interval) % interval;
    return static_cast<UINT>(interval - into + TICK_LATENESS);
}

void ArmTickTimer(HWND hwnd) {
    if (!SetTimer(hwnd, TICK_TIMER, NextTickDelay(), NULL))
        MessageBox(hwnd, "No more timers available.", "VOR.EXE", MB_OK | MB_TASKMODAL);
}

void OnTick(HWND hwnd) {
    if (IsRunning()) ArmTickTimer(hwnd);
    InvalidateFigures(hwnd);
    AdviseTimerItems();
    UpdateTrayIcon(hwnd);  // also while the window is minimized and paints nothing
}
