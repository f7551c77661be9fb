#include "qt/edit_field.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

#include "kernel/text.h"
#include "qt/text.h"

namespace win16::qt {
namespace {

// The line edit keeps this much room on each side of its text.
constexpr int kTextMargin = 2;

size_t Utf8Size(const QString& text) { return static_cast<size_t>(text.toUtf8().size()); }

// A frame on the screen's own pixels, inside the widget. At a fractional scale the
// widget starts part way into a pixel: a line drawn on its edge in the widget's units
// falls on a pixel that the widget does not own, and is lost. The frame takes the
// outermost whole pixels of the widget instead, as many of them as one unit spans.
void DrawPixelFrame(QPainter& painter, const QRect& area, const QColor& colour) {
    const QTransform toDevice = painter.deviceTransform();
    const QRectF device = toDevice.mapRect(QRectF(area));
    // The whole pixels within the widget, a rounding error aside.
    constexpr qreal kSlack = 1e-6;
    const int left = static_cast<int>(std::ceil(device.left() - kSlack));
    const int top = static_cast<int>(std::ceil(device.top() - kSlack));
    const int right = static_cast<int>(std::floor(device.right() + kSlack));
    const int bottom = static_cast<int>(std::floor(device.bottom() + kSlack));
    const int line = std::max(1, static_cast<int>(std::lround(toDevice.m22())));
    if (right - left < 2 * line || bottom - top < 2 * line) return;
    const QTransform toWidget = toDevice.inverted();
    auto fill = [&](int x, int y, int width, int height) {
        painter.fillRect(toWidget.mapRect(QRectF(x, y, width, height)), colour);
    };
    fill(left, top, right - left, line);
    fill(left, bottom - line, right - left, line);
    fill(left, top + line, line, bottom - top - 2 * line);
    fill(right - line, top + line, line, bottom - top - 2 * line);
}

}  // namespace

EditFieldValidator::EditFieldValidator(EditField& field) : field_(field) {}

QValidator::State EditFieldValidator::validate(QString& input, int& pos) const {
    const bool lineBreak = input.contains(u'\r') || input.contains(u'\n');
    // A text already over a limit may still shrink: the program can set one too long, and the user
    // must be able to delete from it.
    if (!lineBreak && (field_.Fits(input) || !field_.Grows(input))) return Acceptable;
    // Find what the change put in: the input with the untouched head and tail of the
    // last text taken away.
    const QString& old = field_.accepted_;
    qsizetype head = 0;
    const qsizetype most = std::min(old.size(), input.size());
    while (head < most && old[head] == input[head]) ++head;
    // The tail stops where the head ended so the two never overlap: "aa" changed to "aaa" gives
    // head 2, tail 0 and one inserted "a".
    qsizetype tail = 0;
    while (tail < most - head && old[old.size() - 1 - tail] == input[input.size() - 1 - tail]) ++tail;
    QString inserted = input.mid(head, input.size() - head - tail);
    // A single line takes a pasted text up to its first line break.
    for (qsizetype i = 0; i < inserted.size(); ++i)
        if (inserted[i] == u'\r' || inserted[i] == u'\n') inserted.truncate(i);

    // Keep as much of it as fits.
    auto withFirst = [&](qsizetype n) { return input.left(head) + inserted.left(n) + input.right(tail); };
    // Binary search for the longest prefix that fits. Rounding mid up makes low = mid advance:
    // with 5 inserted and 3 fitting, mid is 3, then 4, and high drops to 3.
    qsizetype low = 0, high = inserted.size();
    if (!field_.Fits(withFirst(high))) {
        while (low < high) {
            const qsizetype mid = (low + high + 1) / 2;
            if (field_.Fits(withFirst(mid)))
                low = mid;
            else
                high = mid - 1;
        }
        // Half of a surrogate pair is no character, so the whole pair is left out.
        if (low > 0 && inserted[low - 1].isHighSurrogate()) --low;
    } else {
        low = high;
    }
    input = withFirst(low);
    // The caret lands after the part that was kept.
    pos = static_cast<int>(head + low);
    return Acceptable;
}

EditField::EditField(bool scrolls) : scrolls_(scrolls), validator_(*this) {
    setFrame(false);
    setValidator(&validator_);
    connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
}

void EditField::SetAnsiText(std::string_view text) {
    QString shown = FromAnsi(text.data(), static_cast<int>(text.size()));
    // Must come before setText: against an equal accepted_, Grows is false and TextChanged returns
    // early.
    accepted_ = shown;
    original_ = std::string(text);
    // Bytes that are not UTF-8 are shown as Windows-1252, one character each.
    singleBytes_ = !IsValidUtf8(*original_);
    setText(shown);
    setCursorPosition(0);
    // Called here because setText emits nothing when the text is unchanged.
    if (onChange) onChange();
}

// An edit switches the result to UTF-8: a lone byte E9 comes back as it is until then, and as C3
// A9 afterwards.
std::string EditField::AnsiText() const { return original_ ? *original_ : text().toStdString(); }

// Text already in the field is not cut; the limit counts at the next change.
void EditField::SetLimit(size_t bytes) { limit_ = bytes; }

void EditField::SetBorder(bool border) {
    border_ = border;
    update();
}

void EditField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!border_) return;
    QPainter painter(this);
    DrawPixelFrame(painter, rect(), palette().color(hasFocus() ? QPalette::Highlight : QPalette::Dark));
}

void EditField::SelectBytes(int start, int end) {
    if (start < 0) {
        deselect();
        return;
    }
    int from = IndexOfByte(start);
    int to = end < 0 ? static_cast<int>(text().size()) : IndexOfByte(end);
    setSelection(from, to - from);
}

bool EditField::Fits(const QString& candidate) const {
    if (limit_ != 0 && Utf8Size(candidate) > limit_) return false;
    if (scrolls_) return true;
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    int room = contents.width() - 2 * kTextMargin;
    // As the line edit measures before it starts to scroll: the text, one pixel and the caret.
    int cursor = style()->pixelMetric(QStyle::PM_TextCursorWidth, &option, this);
    // With contents 60 wide the room is 56, so with a caret of 1 a text of 54 pixels just fits.
    int used = static_cast<int>(std::lround(QFontMetricsF(font()).horizontalAdvance(candidate))) + 1 + cursor;
    return used <= room;
}

bool EditField::Grows(const QString& candidate) const {
    QFontMetricsF metrics(font());
    return Utf8Size(candidate) > Utf8Size(accepted_) ||
           metrics.horizontalAdvance(candidate) > metrics.horizontalAdvance(accepted_);
}

// Turns a byte offset into a UTF-16 index by adding up UTF-8 lengths. An offset inside a character
// moves past it: in "aé", offset 2 gives index 2.
int EditField::IndexOfByte(int offset) const {
    const QString shown = text();
    // singleBytes_ outlives an edit, so it counts only while original_ is held.
    if (original_ && singleBytes_) return static_cast<int>(std::clamp<qsizetype>(offset, 0, shown.size()));
    int bytes = 0;
    qsizetype i = 0;
    while (i < shown.size() && bytes < offset) {
        char32_t c = shown[i].unicode();
        qsizetype units = 1;
        if (shown[i].isHighSurrogate() && i + 1 < shown.size()) {
            c = QChar::surrogateToUcs4(shown[i], shown[i + 1]);
            units = 2;
        }
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        i += units;
    }
    return static_cast<int>(i);
}

void EditField::TextChanged() {
    QString now = text();
    if (now == accepted_) return;  // the program's own change, reported by SetAnsiText
    accepted_ = now;
    // Dropped before the report, so a handler that reads AnsiText gets the edited text.
    original_.reset();
    if (onChange) onChange();
}

}  // namespace win16::qt
