#include "qt/application.h"

#include <QApplication>
#include <clocale>

namespace win16::qt {

void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "kobaltix";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives for the process, as the desktop session does
    QApplication::setQuitOnLastWindowClosed(false);
    // The toolkit takes the user's locale; the program's conversions always use ".".
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace win16::qt
