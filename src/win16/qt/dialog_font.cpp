#include "qt/dialog_font.h"

#include <QApplication>
#include <QFontMetrics>

#include "qt/application.h"

namespace win16::qt {

DialogBaseUnits SystemDialogBaseUnits() {
    EnsureApplication();
    QFontMetrics metrics(QApplication::font());
    // The average width of the letters, rounded to the nearest pixel.
    int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

}  // namespace win16::qt
