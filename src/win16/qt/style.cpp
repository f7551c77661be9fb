#include "qt/style.h"

#include <QApplication>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOption>

#include "qt/icon.h"

namespace win16::qt {
namespace {

// Every menu bar asks its style for the arrow of its overflow button when it is made;
// the toolkit's own styles load it from their files through the plugin scan. The same
// pictures are read here with the built-in reader; other styles keep their own.
class Style final : public QProxyStyle {
public:
    explicit Style(const QString& key) : QProxyStyle(key) {
        const QString name = baseStyle()->name();
        ownArrow_ = name.compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0 ||
                    name.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
    }

    QIcon standardIcon(StandardPixmap picture, const QStyleOption* option, const QWidget* widget) const override {
        if (picture != SP_ToolBarHorizontalExtensionButton || !ownArrow_)
            return QProxyStyle::standardIcon(picture, option, widget);
        // As the toolkit's styles choose it: the option's direction, else the program's.
        const bool rtl = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
        QIcon& icon = rtl ? rightToLeft_ : leftToRight_;
        if (icon.isNull()) {
            const QString stem = QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-") +
                                 (rtl ? QStringLiteral("rtl-") : QString());
            for (int size : {8, 16, 32}) {
                const QImage image = ReadPng(stem + QString::number(size) + QStringLiteral(".png"));
                if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
            }
        }
        return icon;
    }

private:
    bool ownArrow_ = false;
    mutable QIcon leftToRight_, rightToLeft_;
};

}  // namespace

void InstallStyle() { QApplication::setStyle(new Style(QApplication::style()->name())); }

}  // namespace win16::qt
