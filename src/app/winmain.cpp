// Start-up and the message loop.
#include <cstring>

#include "app/app.h"
#include "core/idle_setting.h"
#include "core/timer_file.h"
#include "core/timer_record.h"
#include "dde/binding.h"
#include "dialogs/about_box.h"
#include "res/kbx.h"

HWND MainWindow;
static HACCEL Accelerators;

// Binds the timer to the file named on the command line, or leaves it untitled. The
// name becomes the timer's only once the file was read or the user wants it created,
// so an end of the session during a question saves nothing there. FALSE when another
// copy has the file open: that copy comes forward and this one ends.
static BOOL BindCommandLineFile(LPCSTR cmdLine, int cmdShow) {
    char path[PATH_SIZE + sizeof ".KBX"];
    BOOL fits = std::strlen(cmdLine) < PATH_SIZE;
    if (fits) {
        std::strcpy(path, cmdLine);
        AddDefaultExtension(path, ".KBX");
        fits = std::strlen(path) < PATH_SIZE && MakeFullPath(path);
    }
    if (!fits) {
        MessageBox(NULL, "The timer file name is too long.", "Warning", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        ShowWindow(MainWindow, cmdShow);
        return TRUE;
    }
    if (HandOverToOtherCopy(path)) return FALSE;
    BOOL read;
    if (ProbeTimerFile(path, &read)) {
        std::strcpy(CurrentPath, path);
        RegisterTimerTopic(ProgramInstance);
    } else {
        KeepClaim(NULL);  // a name declined or unreadable stays free for other copies
    }
    if (read)
        ApplyTimerRecord(MainWindow, cmdShow);  // the probe has read the file
    else
        ShowWindow(MainWindow, cmdShow);  // created at the first save, or untitled
    return TRUE;
}

BOOL StartProgram(HINSTANCE instance, HINSTANCE previous, LPCSTR cmdLine, int cmdShow) {
    InitTimerRecord();
    LoadIdleSetting();
    ProgramInstance = instance;
    SetResourceTable(instance, &KbxResources);
    if (!previous && !RegisterMainWindowClass(instance)) return FALSE;
    MainWindow = CreateMainWindow(instance);
    if (!MainWindow) return FALSE;

    CurrentPath[0] = '\0';
    RegisterBringForwardMessage();
    if (cmdLine[0]) {
        if (!BindCommandLineFile(cmdLine, cmdShow)) return FALSE;
    } else {
        ShowWindow(MainWindow, cmdShow);
    }
    AddTrayIcon(MainWindow);
    LoadAppNameAndVersion();
    UpdateWindow(MainWindow);
    Accelerators = LoadAccelerators(instance, "KBXACC");
    return TRUE;
}

// Keys of the accelerator table become commands; everything else is dispatched.
void DeliverMessage(MSG* msg) {
    if (IsBringForward(msg))
        BringWindowToTop(MainWindow);
    else if (!TranslateAccelerator(MainWindow, Accelerators, msg)) {
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
}

int PASCAL WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdLine, int cmdShow) {
    if (!StartProgram(instance, previous, cmdLine, cmdShow)) return 0;

    MSG msg;
    while (GetMessage(&msg, NULL, 0, 0)) DeliverMessage(&msg);
    return static_cast<int>(msg.wParam);
}
