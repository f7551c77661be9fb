// Start-up and the message loop.
#include <cstring>

#include "app/app.h"
#include "core/timer_file.h"
#include "core/timer_record.h"
#include "dde/binding.h"
#include "dialogs/dialogs.h"
#include "res/kbx.h"

HINSTANCE ProgramInstance;
HWND MainWindow;
HACCEL Accelerators;

// The name must fit CurrentPath with the extension that start-up may add to it.
static BOOL FitsCurrentPath(LPCSTR name) {
    size_t length = std::strlen(name);
    if (!std::strchr(name, '.')) length += std::strlen(".KBX");
    return length < PATH_SIZE;
}

// Binds the timer to the file named on the command line, or leaves it untitled.
static void BindCommandLineFile(LPCSTR cmdLine, int cmdShow) {
    if (!FitsCurrentPath(cmdLine)) {
        MessageBox(NULL, "The timer file name is too long.", "Warning", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        CurrentPath[0] = '\0';
        ShowWindow(MainWindow, cmdShow);
        return;
    }
    std::strcpy(CurrentPath, cmdLine);
    AddDefaultExtension(CurrentPath, ".KBX");
    RegisterTimerTopic(ProgramInstance);
    switch (ProbeTimerFile(CurrentPath)) {
        case 1:
            ApplyTimerRecord(MainWindow, cmdShow);  // the probe has read the file
            break;
        case IDYES:
            ShowWindow(MainWindow, cmdShow);  // the first save creates the file
            break;
        default:
            WithdrawTimerTopic();  // the declined name must not go on serving this timer
            CurrentPath[0] = '\0';
            ShowWindow(MainWindow, cmdShow);
            break;
    }
}

BOOL StartProgram(HINSTANCE instance, HINSTANCE previous, LPCSTR cmdLine, int cmdShow) {
    InitTimerRecord();
    ProgramInstance = instance;
    SetResourceTable(instance, &KbxResources);
    if (!previous && !RegisterMainWindowClass(instance)) return FALSE;
    MainWindow = CreateMainWindow(instance);
    if (!MainWindow) return FALSE;

    if (cmdLine[0]) {
        BindCommandLineFile(cmdLine, cmdShow);
    } else {
        CurrentPath[0] = '\0';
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
    if (!TranslateAccelerator(MainWindow, Accelerators, msg)) {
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
