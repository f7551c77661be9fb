// The timer's icon in the desktop's panel: the running icon while it runs, the title
// and the figures in its tip, and a menu of the commands wanted from there.
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "core/charges.h"
#include "core/timer_file.h"
#include "core/timer_record.h"
#include "res/kbx.h"

#define TRAY_ICON 1
#define TIP_SIZE (PATH_SIZE + MONEY_TEXT_SIZE + 32)

// The first line names the timer, so that several can be told apart; then the toggle
// key's command, named for what it will do.
#define TRAY_STARTSTOP 2
static char TrayTitle[PATH_SIZE];
static char TrayName[2 * sizeof TrayTitle];
static MenuResourceItem TrayMenu[] = {
    {MF_GRAYED, 0, TrayName},     {MF_SEPARATOR, 0, ""}, {0, IDM_STARTSTOP, "&Start"}, {0, IDC_COPY, "&Copy"},
    {0, IDM_SHOW, "S&how"},       {MF_SEPARATOR, 0, ""}, {0, IDM_EXIT, "E&xit"},
};

// The title, or else the file's name, or else the program's: the panel's name for the
// icon, and the menu's first line, where an "&" in it is shown as it stands, not as a
// mnemonic.
static void NameTimer(LPCSTR product) {
    LPCSTR name = Timer.Title[0] ? Timer.Title : product;
    if (!Timer.Title[0] && CurrentPath[0]) {
        LPCSTR slash = std::strrchr(CurrentPath, '/');
        name = slash ? slash + 1 : CurrentPath;
    }
    std::snprintf(TrayTitle, sizeof TrayTitle, "%s", name);
    size_t kept = 0;
    for (name = TrayTitle; *name && kept + 2 < sizeof TrayName; ++name) {
        if (*name == '&') TrayName[kept++] = '&';
        TrayName[kept++] = *name;
    }
    TrayName[kept] = '\0';
}

static void FillTrayIcon(NOTIFYICON* icon, HWND hwnd, char* tip) {
    // One reading of the clock for both figures, as a paint does.
    LONG seconds = CurrentSeconds();
    char elapsed[16], total[MONEY_TEXT_SIZE], product[32];
    FormatElapsed(seconds, elapsed, sizeof elapsed);
    FormatLogTotal(total, sizeof total, TotalCharge(seconds));
    LoadString(ProgramInstance, IDS_PRODUCT, product, sizeof product);
    NameTimer(product);
    std::snprintf(tip, TIP_SIZE, "%s\n%s  $%s", TrayTitle, elapsed, total);

    TrayMenu[TRAY_STARTSTOP].text = IsRunning() ? "S&top" : "&Start";
    icon->hwnd = hwnd;
    icon->id = TRAY_ICON;
    icon->flags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_MENU | NIF_TITLE;
    icon->callbackMessage = WM_TRAYICON;
    icon->icon = LoadIcon(ProgramInstance, IsRunning() ? "KBXRUN" : "KBX");
    icon->tip = tip;
    icon->menu = TrayMenu;
    icon->menuCount = sizeof TrayMenu / sizeof TrayMenu[0];
    icon->title = TrayTitle;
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
    NOTIFYICON icon = {hwnd, TRAY_ICON, 0, 0, NULL, NULL, NULL, 0, NULL};
    NotifyIcon(NIM_DELETE, &icon);
}

// A minimized window is restored; any other comes to the front as it is.
void ShowMainWindow(HWND hwnd) { ShowWindow(hwnd, IsIconic(hwnd) ? SW_RESTORE : SW_SHOW); }

void OnTrayIcon(HWND hwnd, LPARAM event) {
    if (event == WM_LBUTTONUP) ShowMainWindow(hwnd);
}
