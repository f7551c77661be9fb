// The system colours, from the desktop's palette.
#include <QApplication>
#include <QPalette>

#include "qt/application.h"
#include "win16/user.h"

// Reads the Active group whatever window has the focus. The palette is fetched on each call, so a
// change of the desktop's colours shows in the next answer.
DWORD GetSysColor(int index) {
    win16::qt::EnsureApplication();
    const QPalette palette = QApplication::palette();
    QColor c;
    switch (index) {
        case COLOR_WINDOW:
            c = palette.color(QPalette::Active, QPalette::Base);
            break;
        case COLOR_WINDOWTEXT:
            c = palette.color(QPalette::Active, QPalette::Text);
            break;
        case COLOR_BTNFACE:
            c = palette.color(QPalette::Active, QPalette::Button);
            break;
        default:
            // An index outside the three above gives 0, which is also the value of black.
            return 0;
    }
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}
