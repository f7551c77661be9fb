// Static controls on the toolkit's side: text left, centred or right with the words
// wrapped, a black rectangle, or an icon place. They paint no background of their own,
// so what the dialog draws beneath them stays visible.
#pragma once

#include <QPainter>
#include <QStyle>
#include <QWidget>

#include "driver/window.h"

namespace win16::qt {

// A static with a border is drawn as a read-only field of the desktop: its text sits
// this far inside the box, left and right.
int FieldTextMargin(const QStyle* style);

class StaticControl final : public QWidget {
public:
    StaticControl(driver::StaticKind kind, bool border);

    void SetText(const QString& text);
    const QString& Text() const { return text_; }
    driver::StaticKind Kind() const { return kind_; }
    bool Bordered() const { return border_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawField(QPainter& painter, QRect area, int align);

    driver::StaticKind kind_;
    bool border_;
    QString text_;
};

}  // namespace win16::qt
