// Texts from a timer file shown outside a message box, as the user sees them: a window
// title and a tooltip show what they hold, never markup or the toolkit's signs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QWidget>
#include <QWindow>

#include "qt/application.h"
#include "qt/title.h"

namespace {

const char* const kTexts[] = {
    "<font color=red size=6><b>PAID 0:00</b></font><!--",
    "PAID [*] 0:00",
    "[*][*]",
    "Smith & Sons <ltd>",
    "Design review",
};

TEST(PlainText, WindowTitleShowsTheTextAsItIs) {
    win16::qt::EnsureApplication();
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        QWidget window;
        win16::qt::ShowTitle(&window, QString::fromUtf8(text));
        window.winId();
        ASSERT_NE(window.windowHandle(), nullptr);
        EXPECT_EQ(window.windowHandle()->title().toStdString(), text);
    }
}

// What the tooltip's label renders, as text.
std::string ShownToolTip() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* label = qobject_cast<QLabel*>(widget);
        if (!label || label->objectName() != QLatin1String("qtooltip_label") || !label->isVisible()) continue;
        if (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()))
            return label->text().toStdString();
        QTextDocument shown;
        shown.setHtml(label->text());
        return shown.toPlainText().toStdString();
    }
    return "(no tooltip shown)";
}

TEST(PlainText, ToolTipShowsTheTextAsItIs) {
    win16::qt::EnsureApplication();
    for (const char* text : {kTexts[0], kTexts[3], "Kobaltix\n01:02:05  $105.98"}) {
        SCOPED_TRACE(text);
        QWidget widget;
        widget.resize(100, 40);
        widget.setToolTip(QString::fromUtf8(text));
        widget.show();
        QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), widget.mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(&widget, &help);
        EXPECT_EQ(ShownToolTip(), text);
    }
}

}  // namespace
