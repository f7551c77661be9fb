#include "qt/static_control.h"

#include <QPainter>
#include <QStyleOptionFrame>

namespace win16::qt {

int FieldTextMargin(const QStyle* style) {
    constexpr int kTextSpace = 2;  // between the frame and the text, as a field keeps it
    return style->pixelMetric(QStyle::PM_DefaultFrameWidth) + kTextSpace;
}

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
    if (kind_ == driver::StaticKind::BlackRect) {
        // Black on the desktop's usual colours; under a dark or high-contrast scheme the
        // colour of its text, so that rules stay seen.
        painter.fillRect(area, palette().color(QPalette::Active, QPalette::WindowText));
        return;
    }
    if (kind_ == driver::StaticKind::Icon) return;
    int align = kind_ == driver::StaticKind::Center  ? Qt::AlignHCenter
                : kind_ == driver::StaticKind::Right ? Qt::AlignRight
                                             : Qt::AlignLeft;
    if (border_) {
        DrawField(painter, area, align);
        return;
    }
    if (text_.isEmpty()) return;
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(area, align | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic | Qt::TextExpandTabs,
                     text_);
}

// A read-only field of the desktop's style: one line, shown as it stands (a path's "&"
// is no mnemonic), a text too long for it shortened in the middle.
void StaticControl::DrawField(QPainter& painter, QRect area, int align) {
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = area;
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
    frame.state |= QStyle::State_Sunken | QStyle::State_ReadOnly;
    frame.state &= ~QStyle::State_HasFocus;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);
    const int margin = FieldTextMargin(style());
    area.adjust(margin, 1, -margin, -1);
    if (text_.isEmpty()) return;
    const QString shown = fontMetrics().elidedText(text_, Qt::ElideMiddle, area.width());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(area, align | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace win16::qt
