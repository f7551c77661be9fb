#include "qt/static_control.h"

#include <QPainter>

namespace win16::qt {

StaticControl::StaticControl(driver::StaticKind kind, bool border) : kind_(kind), border_(border) {
    setFocusPolicy(Qt::NoFocus);
}

void StaticControl::SetText(const QString& text) {
    text_ = text;
    update();
}

void StaticControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect area = rect();
    // Black on the desktop's usual colours; under a dark or high-contrast scheme the
    // colour of its text, so that frames and rules stay seen.
    const QColor frame = palette().color(QPalette::Active, QPalette::WindowText);
    if (kind_ == driver::StaticKind::BlackRect) {
        painter.fillRect(area, frame);
        return;
    }
    if (border_) {
        painter.setPen(frame);
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        area.adjust(1, 1, -1, -1);
    }
    if (kind_ == driver::StaticKind::Icon || text_.isEmpty()) return;
    int align = kind_ == driver::StaticKind::Center  ? Qt::AlignHCenter
                : kind_ == driver::StaticKind::Right ? Qt::AlignRight
                                             : Qt::AlignLeft;
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(area, align | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic | Qt::TextExpandTabs, text_);
}

}  // namespace win16::qt
