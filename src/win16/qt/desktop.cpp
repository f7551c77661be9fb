#include "qt/desktop.h"

#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "driver/desktop.h"
#include "qt/accessibility.h"
#include "qt/application.h"
#include "qt/idle_source.h"
#include "qt/plain_text.h"
#include "qt/style.h"

namespace win16::qt {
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

class Desktop : public driver::DesktopPeer {
public:
    bool Open() override {
        if (!HaveDisplay()) return false;
        EnsureApplication();
        return true;
    }
};

void MakeApplication(int& argc, char** argv) {
    // The window images go to the X display through its socket: over shared memory the
    // toolkit waits for the display at every paint of a place it showed before, so a
    // running timer would wait on every tick. What the user asks for is left alone,
    // and programs started from here do not inherit the choice.
    const bool chosen = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (!chosen) qputenv("QT_XCB_NO_MITSHM", "1");
    // The program's threads are a few helpers of short work (the font configuration
    // below, the window's icon): they share the one heap rather than each keep an
    // arena of its own, and the pages left free in it.
    mallopt(M_ARENA_MAX, 1);
    // The window's first size needs the menu bar's font, and so the desktop's font
    // configuration: it is read meanwhile, while the toolkit connects to the display.
    std::thread fonts([] { FcInit(); });
    new QApplication(argc, argv);
    fonts.join();
    if (!chosen) qunsetenv("QT_XCB_NO_MITSHM");
    QApplication::setQuitOnLastWindowClosed(false);
    InstallIdleSource();
    InstallAccessibility();
    InstallPlainToolTips();
    InstallStyle();
}

}  // namespace

void InstallDesktop() {
    driver::InstallDesktop(std::make_unique<Desktop>());
    InstallApplicationMaker(MakeApplication);
}

}  // namespace win16::qt
