// Check boxes and radio buttons on the toolkit's side. They never change their own
// check: a click is only reported, and the control's window procedure decides.
#pragma once

#include <QCheckBox>
#include <QRadioButton>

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
    // The whole control takes the click, not only its box and label.
    bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
};

using CheckBoxButton = CheckButton<QCheckBox>;
using RadioButton = CheckButton<QRadioButton>;

}  // namespace win16::qt
