#include "qt/plain_text.h"

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QRect>
#include <QToolTip>
#include <QWidget>

namespace win16::qt {
namespace {

// Markup that shows the text: its lines as they are, each on one line.
QString AsMarkup(const QString& text) {
    QString markup = text.toHtmlEscaped();
    markup.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<p style='white-space:pre'>") + markup + QStringLiteral("</p>");
}

// The toolkit shows a tooltip that looks like markup as markup (the panel icon's, with
// a title from a timer file, on the XEmbed tray); here it is shown escaped instead.
class PlainToolTips final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || !object->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(object);
        const QString tip = widget->toolTip();
        if (tip.isEmpty()) return false;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), AsMarkup(tip), widget, QRect(),
                           widget->toolTipDuration());
        return true;
    }
};

}  // namespace

QString PlainTitle(const QString& text) {
    QString title = text;
    return title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

void InstallPlainToolTips() { qApp->installEventFilter(new PlainToolTips(qApp)); }

}  // namespace win16::qt
