#include "qt/application.h"

#include <QCoreApplication>
#include <clocale>

namespace win16::qt {
namespace {

// Set before main by the desktop part's installation, or never.
constinit ApplicationMaker maker = nullptr;

}  // namespace

void InstallApplicationMaker(ApplicationMaker make) { maker = make; }

void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "kobaltix";
    static char* argv[] = {name, nullptr};
    // Either lives for the process, as the desktop session does.
    if (maker)
        maker(argc, argv);
    else
        new QCoreApplication(argc, argv);
    // The toolkit takes the user's locale; the program's conversions always use ".".
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace win16::qt
