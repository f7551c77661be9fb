// The start-up: the desktop session, then the program's WinMain.
#include <cstdio>
#include <string>

#include "driver/desktop.h"
#include "kernel/module.h"
#include "user/session.h"
#include "win16.h"

// WinMain never runs without an open desktop: no peer, or a failed Open, ends with exit code 1.
int RunWinMain(int argc, char** argv, int first) {
    win16::driver::DesktopPeer* desktop = win16::driver::Desktop();
    if (!desktop || !desktop->Open()) {
        std::fprintf(stderr,
                     "Kobaltix needs a graphical desktop: no display found (DISPLAY / WAYLAND_DISPLAY is not set).\n");
        return 1;
    }
    win16::WatchSessionEnd();
    std::string commandLine;
    for (int i = first; i < argc; ++i) {
        // With first at 1, the arguments app, job and x give "job x".
        if (i > first) commandLine += ' ';
        commandLine += argv[i];
    }
    // commandLine must outlive WinMain, which gets a pointer into its buffer.
    return WinMain(win16::ProgramInstance(), nullptr, commandLine.data(), SW_SHOWNORMAL);
}
