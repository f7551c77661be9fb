#include <cstring>

#include "dialogs/about_box.h"
#include "dialogs/dialogs.h"
#include "res/kbx.h"

#define MODULE_PATH_SIZE 260
#define PRODUCT_TEXT_SIZE 30

char AppName[APP_NAME_SIZE];          // the executable's base name; also the icon's name
char VersionText[VERSION_TEXT_SIZE];  // string 20000

// Copies as much of src as fits, never stopping inside a character.
static void CopyWhole(char* dst, LPCSTR src, size_t size) {
    size_t n = std::strlen(src);
    if (n >= size) {
        n = size - 1;
        while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

void LoadAppNameAndVersion(void) {
    char path[MODULE_PATH_SIZE];
    char* name = path;

    GetModuleFileName(ProgramInstance, path, sizeof path);
    // The extension is that of the file name; a dot in a directory name is not one.
    char* slash = std::strrchr(path, '/');
    if (slash) name = slash + 1;
    char* dot = std::strrchr(name, '.');
    if (dot) *dot = '\0';
    CopyWhole(AppName, name, sizeof AppName);
    LoadString(ProgramInstance, IDS_VERSION, VersionText, sizeof VersionText);
}

// The placeholder shows nothing by itself; the icon is drawn over it after each paint.
static void DrawProgramIcon(HWND box) {
    RECT place;
    GetWindowRect(GetDlgItem(box, IDD_ICONPLACE), &place);
    HICON icon = LoadIcon(ProgramInstance, AppName);
    if (!icon) return;
    POINT corner = {place.left, place.top};
    ScreenToClient(box, &corner);
    HDC dc = GetDC(box);
    DrawIcon(dc, corner.x, corner.y, icon);
    ReleaseDC(box, dc);
}

// Only OK closes the box: Escape is ignored.
static BOOL CALLBACK AboutBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM) {
    char text[PRODUCT_TEXT_SIZE];

    switch (message) {
        case WM_INITDIALOG:
            LoadString(ProgramInstance, IDS_PRODUCT, text, sizeof text);
            SetDlgItemText(box, IDD_PRODUCT, text);
            wsprintf(text, "Version %s", VersionText);
            SetDlgItemText(box, IDD_VERSION, text);
            return TRUE;

        case WM_PAINT:
            // Arrives after the dialog manager has painted the box.
            PostMessage(box, WM_COMMAND, IDM_DRAWICON, 0);
            return FALSE;

        case WM_COMMAND:
            if (wParam == IDM_DRAWICON)
                DrawProgramIcon(box);
            else if (wParam == IDOK)
                EndDialog(box, IDOK);
            return TRUE;
    }
    return FALSE;
}

int RunAboutBox(HWND owner) { return RunDialog(owner, "SHAREABOUT", AboutBoxProc); }
