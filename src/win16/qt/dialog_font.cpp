/*
 * Measures dialogs with the application's default font and the desktop style, so that a dialog's
 * layout agrees with what is drawn. Base units and the desktop size come from the font as it is;
 * text extents use DialogFontAt, which gives the same font at a chosen pixel size. TextRoom asks
 * the style how much of a control is left for its text. The application object must exist before
 * its font or style is asked for, so the entry points ensure it first, TextExtent by way of
 * DialogFontAt.
 */
#include "qt/dialog_font.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

#include "qt/application.h"
#include "qt/static_control.h"
#include "qt/text.h"

namespace win16::qt {
namespace {

// QRect::right() is the last pixel inside, one less than a RECT's right edge, so the edges are
// added up: left 10 and width 80 give 90, not 89.
RECT RectOf(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

class ToolkitDialogFont final : public driver::DialogFontPeer {
public:
    SIZE BaseUnits() override {
        EnsureApplication();
        QFontMetrics metrics(QApplication::font());
        // The average width of the letters, rounded to the nearest pixel.
        int letters =
            metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // Dividing the 52 letters' width by 26 gives twice the average, and adding one before
        // halving rounds it: 390 gives 15, then 8, for an average of 7.5.
        return SIZE{(letters / 26 + 1) / 2, metrics.height()};
    }

    int DesktopSize() override {
        EnsureApplication();
        // QFontInfo gives the size really used; the font itself answers -1 when it was set in
        // points.
        return QFontInfo(QApplication::font()).pixelSize();
    }

    SIZE TextExtent(int size, const std::string& text, int wrapWidth) override {
        const QFontMetrics metrics(DialogFontAt(size));
        constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextExpandTabs;
        const QString shown = FromAnsi(text);
        // The height of 1 << 20 is only there so that wrapped text never runs out of room. An
        // ampersand that marks a mnemonic takes no width.
        const QRect r = wrapWidth > 0 ? metrics.boundingRect(QRect(0, 0, wrapWidth, 1 << 20),
                                                             kFlags | Qt::TextWordWrap, shown)
                                      : metrics.boundingRect(QRect(), kFlags, shown);
        // Empty text still gets the height of one line.
        return SIZE{r.width(), std::max(r.height(), metrics.height())};
    }

    RECT TextRoom(driver::TextControl kind, const RECT& control) override {
        EnsureApplication();
        QStyleOptionButton option;
        option.rect = QRect(control.left, control.top, control.right - control.left, control.bottom - control.top);
        QStyle* style = QApplication::style();
        switch (kind) {
            case driver::TextControl::Static:
                return control;
            case driver::TextControl::BorderedStatic:
                return RECT{control.left + FieldTextMargin(style), control.top + 1,
                            control.right - FieldTextMargin(style), control.bottom - 1};
            case driver::TextControl::PushButton:
                return RectOf(style->subElementRect(QStyle::SE_PushButtonContents, &option));
            case driver::TextControl::CheckBox:
                return BesideMark(QStyle::CT_CheckBox, option, control);
            case driver::TextControl::RadioButton:
                return BesideMark(QStyle::CT_RadioButton, option, control);
        }
        return control;
    }

private:
    // What the style adds to a label for its mark, the spacing and the focus frame,
    // taken from the control's rectangle.
    static RECT BesideMark(QStyle::ContentsType type, QStyleOptionButton& option, const RECT& control) {
        constexpr int kLabel = 100;  // taller than the mark, so only the margins are added
        // The letter makes this a labelled button to the style; the label's size is still the one
        // passed in.
        option.text = QStringLiteral("x");
        const QSize whole = QApplication::style()->sizeFromContents(type, &option, QSize(kLabel, kLabel));
        // If the style answers 124 by 104 for the label of 100 by 100, the text starts 24 further
        // right and the room ends 4 higher.
        return RECT{control.left + whole.width() - kLabel, control.top, control.right,
                    control.bottom - (whole.height() - kLabel)};
    }
};

}  // namespace

QFont DialogFontAt(int size) {
    EnsureApplication();
    QFont font = QApplication::font();
    // Qt ignores a pixel size of zero or less and would keep the desktop's size, so the smallest
    // is 1.
    font.setPixelSize(std::max(size, 1));
    return font;
}

std::unique_ptr<driver::DialogFontPeer> MakeDialogFont() { return std::make_unique<ToolkitDialogFont>(); }

}  // namespace win16::qt
