// The timer's icon in the desktop's panel: the running icon while it runs, the title
// and the figures in its tip, and a menu of the commands wanted from there.
#include <cstdio>

#include "app/app.h"
#include "core/charges.h"
#include "core/timer_record.h"
#include "res/kbx.h"

#define TRAY_ICON 1
#define TIP_SIZE (sizeof Timer.Title + MONEY_TEXT_SIZE + 32)

// The first item is the toggle key's command, named for what it will do.
static MenuResourceItem TrayMenu[] = {
    {0, IDM_STARTSTOP, "&Start"}, {0, IDC_COPY, "&Copy"}, {0, IDM_SHOW, "S&how"},
    {MF_SEPARATOR, 0, ""},        {0, IDM_EXIT, "E&xit"},
};

static void FillTrayIcon(NOTIFYICON* icon, HWND hwnd, char* tip) {
    // One reading of the clock for both figures, as a paint does.
    LONG seconds = CurrentSeconds();
    char elapsed[16], total[MONEY_TEXT_SIZE], product[32];
    FormatElapsed(seconds, elapsed, sizeof elapsed);
    FormatLogTotal(total, sizeof total, TotalCharge(seconds));
    LoadString(ProgramInstance, IDS_PRODUCT, product, sizeof product);
    std::snprintf(tip, TIP_SIZE, "%s\n%s  $%s", Timer.Title[0] ? Timer.Title : product, elapsed, total);

    TrayMenu[0].text = IsRunning() ? "S&top" : "&Start";
    icon->hwnd = hwnd;
    icon->id = TRAY_ICON;
    icon->flags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_MENU;
    icon->callbackMessage = WM_TRAYICON;
    icon->icon = LoadIcon(ProgramInstance, IsRunning() ? "KBXRUN" : "KBX");
    icon->tip = tip;
    icon->menu = TrayMenu;
    icon->menuCount = sizeof TrayMenu / sizeof TrayMenu[0];
}

static void NotifyTray(UINT action, HWND hwnd) {
    NOTIFYICON icon;
    char tip[TIP_SIZE];
    FillTrayIcon(&icon, hwnd, tip);
    NotifyIcon(action, &icon);
}

void AddTrayIcon(HWND hwnd) { NotifyTray(NIM_ADD, hwnd); }

void UpdateTrayIcon(HWND hwnd) { NotifyTray(NIM_MODIFY, hwnd); }

void DeleteTrayIcon(HWND hwnd) {
    NOTIFYICON icon = {hwnd, TRAY_ICON, 0, 0, NULL, NULL, NULL, 0};
    NotifyIcon(NIM_DELETE, &icon);
}

// A minimized window is restored; any other comes to the front as it is.
void ShowMainWindow(HWND hwnd) { ShowWindow(hwnd, IsIconic(hwnd) ? SW_RESTORE : SW_SHOW); }

void OnTrayIcon(HWND hwnd, LPARAM event) {
    if (event == WM_LBUTTONUP) ShowMainWindow(hwnd);
}
