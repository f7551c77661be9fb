// The start-up: the desktop session, then the program's WinMain.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/module.h"
#include "qt/application.h"
#include "qt/driver.h"
#include "qt/notify_icon.h"
#include "qt/session.h"
#include "win16.h"

namespace {

// Whether the toolkit can reach a desktop; without one it would abort.
bool HaveDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0 && std::strncmp(platform, "wayland", 7) != 0)
        return true;  // a platform that needs no display server, such as offscreen
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

int RunWinMain(int argc, char** argv, int first) {
    if (!HaveDisplay()) {
        std::fprintf(stderr,
                     "Kobaltix needs a graphical desktop: no display found (DISPLAY / WAYLAND_DISPLAY is not set).\n");
        return 1;
    }
    win16::qt::InstallDriver();
    win16::qt::EnsureApplication();
    win16::qt::WatchSessionEnd();
    win16::qt::InstallNotifyIcons();
    std::string commandLine;
    for (int i = first; i < argc; ++i) {
        if (i > first) commandLine += ' ';
        commandLine += argv[i];
    }
    return WinMain(win16::ProgramInstance(), nullptr, commandLine.data(), SW_SHOWNORMAL);
}
