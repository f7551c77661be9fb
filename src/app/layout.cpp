// The proportional layout: every text and button sits at fixed fractions of the client
// area, and the fonts follow its height (fonts.cpp).
#include "app/app.h"
#include "core/timer_record.h"
#include "res/kbx.h"

HWND StartButton;
HWND StopButton;
HWND CopyButton;
RECT TimeRect, CostRect, AddInRect, TotalRect, TaskRect;

#define LINE_HEIGHT 0.175            // a figure line, and the large font
#define BUTTON_HEIGHT (0.875 - 0.7)  // from under the figures to the task line
#define START_WIDTH 0.43
#define STOP_WIDTH (0.95 - 0.52)
#define COPY_WIDTH (0.95 - 0.65)

// The buttons sit between the total and the task lines.
const LayoutFractions TextLayout[TEXT_LINES] = {
    {0.05, 0, 0.95, LINE_HEIGHT},    // time
    {0.05, LINE_HEIGHT, 0.6, 0.35},  // cost
    {0.05, 0.35, 0.6, 0.525},        // add-in
    {0.05, 0.525, 0.6, 0.7},         // total
    {0.05, 0.875, 0.95, 0.999},      // task
};
static RECT* const TextRects[TEXT_LINES] = {&TimeRect, &CostRect, &AddInRect, &TotalRect, &TaskRect};

// The product in extended precision, truncated toward zero: 200 x 0.7 gives 139.
int ScaleExtent(int extent, double fraction) { return static_cast<int>(static_cast<long double>(extent) * fraction); }

void ComputeTextRects(int width, int height) {
    for (int line = 0; line < TEXT_LINES; ++line) {
        const LayoutFractions* at = &TextLayout[line];
        RECT* rect = TextRects[line];
        rect->left = ScaleExtent(width, at->left);
        rect->top = ScaleExtent(height, at->top);
        rect->right = ScaleExtent(width, at->right);
        rect->bottom = ScaleExtent(height, at->bottom);
    }
}

static HWND CreateButton(LPCSTR text, int id, DWORD style, int x, int y, int cx, int cy, HWND parent,
                         HINSTANCE instance) {
    return CreateWindow("Button", text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | style, x, y, cx, cy, parent,
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), instance, NULL);
}

// Sized by the layout at provisional places; the first size notification places them.
void CreateButtons(HWND hwnd, HINSTANCE instance) {
    RECT client;
    GetClientRect(hwnd, &client);
    int w = client.right, h = client.bottom;
    int cy = ScaleExtent(h, BUTTON_HEIGHT);
    StartButton = CreateButton("S&tart", IDC_START, 0, ScaleExtent(w, 0.48), ScaleExtent(h, 0.7),
                               ScaleExtent(w, START_WIDTH), cy, hwnd, instance);
    StopButton = CreateButton("S&top", IDC_STOP, WS_DISABLED, ScaleExtent(w, 0.95), ScaleExtent(h, 0.7),
                              ScaleExtent(w, STOP_WIDTH), cy, hwnd, instance);
    CopyButton = CreateButton("&Copy", IDC_COPY, 0, ScaleExtent(w, 0.95), ScaleExtent(h, 0.475),
                              ScaleExtent(w, COPY_WIDTH), cy, hwnd, instance);
}

static void PlaceButtons(int w, int h) {
    int cy = ScaleExtent(h, BUTTON_HEIGHT);
    MoveWindow(StartButton, ScaleExtent(w, 0.05), ScaleExtent(h, 0.7), ScaleExtent(w, START_WIDTH), cy, TRUE);
    MoveWindow(StopButton, ScaleExtent(w, 0.52), ScaleExtent(h, 0.7), ScaleExtent(w, STOP_WIDTH), cy, TRUE);
    MoveWindow(CopyButton, ScaleExtent(w, 0.65), ScaleExtent(h, 0.475), ScaleExtent(w, COPY_WIDTH), cy, TRUE);
}

// The normal rectangle, as 16-bit screen values; a minimized or maximized window keeps
// the one it had before.
static void CapturePlacement(HWND hwnd) {
    RECT rect;
    GetWindowRect(hwnd, &rect);
    Timer.WindowX = static_cast<SHORT>(rect.left);
    Timer.WindowY = static_cast<SHORT>(rect.top);
    Timer.WindowWidth = static_cast<SHORT>(rect.right - rect.left);
    Timer.WindowHeight = static_cast<SHORT>(rect.bottom - rect.top);
}

void OnSize(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    InvalidateRect(hwnd, NULL, TRUE);
    PlaceButtons(client.right, client.bottom);

    if (!IsIconic(hwnd) && !IsZoomed(hwnd)) CapturePlacement(hwnd);
    SizeFonts(ScaleExtent(client.bottom, LINE_HEIGHT));

    // Redraw the figures and advise the links once, also while stopped.
    PostMessage(hwnd, WM_TIMER, TICK_TIMER, 0);
}

void OnMove(HWND hwnd) {
    if (!IsIconic(hwnd) && !IsZoomed(hwnd)) CapturePlacement(hwnd);
}

// The smallest window the user can drag to, where every line is still readable and
// the menu bar keeps to one row.
#define MIN_WINDOW_WIDTH 240
#define MIN_WINDOW_HEIGHT 200

void OnGetMinMaxInfo(LPARAM info) {
    MINMAXINFO* minMax = reinterpret_cast<MINMAXINFO*>(info);
    minMax->ptMinTrackSize.x = MIN_WINDOW_WIDTH;
    minMax->ptMinTrackSize.y = MIN_WINDOW_HEIGHT;
}
