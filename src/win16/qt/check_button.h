// Check boxes and radio buttons on the toolkit's side. They never change their own
// check: a click is only reported, and the control's window procedure decides.
#pragma once

#include <QCheckBox>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <type_traits>

namespace win16::qt {

template <typename Button>
class CheckButton final : public Button {
public:
    CheckButton() { this->setAutoExclusive(false); }

    // The "&" marks the mnemonic, which the dialog manager handles: the toolkit's own
    // shortcut for it is dropped.
    void SetLabel(const QString& text) {
        this->setText(text);
        this->setShortcut(QKeySequence());
    }

protected:
    void nextCheckState() override {}
    // The box or circle is outlined in the text's colour: the style draws it in a shade
    // of the window's colour, which a dark or high-contrast scheme leaves unseen on the
    // dialog's background.
    void paintEvent(QPaintEvent* e) override {
        Button::paintEvent(e);
        constexpr bool radio = std::is_same_v<Button, QRadioButton>;
        QStyleOptionButton option;
        this->initStyleOption(&option);
        const QRect box = this->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, radio);
        painter.setPen(
            this->palette().color(this->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.setBrush(Qt::NoBrush);
        const QRectF edge = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
        if (radio)
            painter.drawEllipse(edge);
        else
            painter.drawRect(edge);
    }
    // The whole control takes the click, not only its box and label.
    bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
};

using CheckBoxButton = CheckButton<QCheckBox>;
using RadioButton = CheckButton<QRadioButton>;

}  // namespace win16::qt
