#include "qt/application.h"

#include <QApplication>
#include <clocale>

#include "qt/idle_source.h"

namespace win16::qt {

void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "kobaltix";
    static char* argv[] = {name, nullptr};
    // The window images go to the X display through its socket: over shared memory the
    // toolkit waits for the display at every paint of a place it showed before, so a
    // running timer would wait on every tick. What the user asks for is left alone,
    // and programs started from here do not inherit the choice.
    const bool chosen = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (!chosen) qputenv("QT_XCB_NO_MITSHM", "1");
    new QApplication(argc, argv);  // lives for the process, as the desktop session does
    if (!chosen) qunsetenv("QT_XCB_NO_MITSHM");
    QApplication::setQuitOnLastWindowClosed(false);
    // The toolkit takes the user's locale; the program's conversions always use ".".
    std::setlocale(LC_NUMERIC, "C");
    InstallIdleSource();
}

}  // namespace win16::qt
