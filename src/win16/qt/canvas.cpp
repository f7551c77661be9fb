#include "qt/canvas.h"

#include <QBackingStore>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <algorithm>
#include <cstring>

#include "qt/font.h"
#include "qt/icon.h"
#include "qt/text.h"
#include "win16/gdi.h"

namespace win16::qt {
namespace {

// A COLORREF has red in its lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
QColor ColourOf(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// A RECT excludes its right and bottom edge, while QRect::right() is the last column inside: left
// 10 and right 30 give width 20 and right() 29. That is why Text adds 1 to right() and bottom().
QRect RectOf(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// One line of text with the '&' prefixes taken out: the character after a single '&'
// is underlined, "&&" stands for '&'.
struct Line {
    QString text;
    // Index into text after the prefixes are gone; -1 when nothing is underlined.
    qsizetype underlined = -1;
};

// "&File" gives "File" with index 0 underlined, and "A && B" gives "A & B" with none. With several
// single prefixes the last one wins; a lone '&' at the end is dropped.
Line TakePrefixes(const QString& in, bool prefixes) {
    if (!prefixes) return Line{in};
    Line line;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == u'&' && i + 1 < in.size()) {
            ++i;
            if (in[i] != u'&') line.underlined = line.text.size();
        } else if (in[i] == u'&') {
            continue;
        }
        line.text.append(in[i]);
    }
    return line;
}

// With DT_SINGLELINE the breaks are removed and the parts join up: "a\r\nb" becomes "ab". An empty
// text still gives one empty line, so it has the height of one line.
std::vector<Line> SplitLines(const QString& text, UINT format) {
    const bool prefixes = !(format & DT_NOPREFIX);
    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        QString one = text;
        one.remove(u'\r').remove(u'\n');
        lines.push_back(TakePrefixes(one, prefixes));
        return lines;
    }
    QString normal = text;
    // The pair is replaced before the lone '\r'; the other way round "\r\n" would count as two
    // breaks.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    for (const QString& part : normal.split(u'\n')) lines.push_back(TakePrefixes(part, prefixes));
    return lines;
}

class ImageCanvas : public Canvas {
public:
    ImageCanvas(QImage& image, const std::vector<RECT>* clip, QWidget* shownOn)
        : image_(image), painter_(&image), shownOn_(shownOn) {
        if (clip) {
            for (const RECT& r : *clip) clip_ += RectOf(r);
            painter_.setClipRegion(clip_);
        } else {
            clip_ = QRegion(Bounds());
        }
    }
    // A paint mostly draws the same text again on its line's background (a tick
    // changes a digit or two): of what text, icons and fills cover, only the pixels
    // that differ from what the window shows go to the display. A fill of the whole
    // window is shown whole.
    ~ImageCanvas() override {
        painter_.end();
        if (!shownOn_) return;
        QRegion changed = filled_;
        const Shown shown = ShownPixels();
        for (const QRect& area : drawn_) changed += ChangedPart(Pixels(area), shown);
        if (changed.isEmpty()) return;
        // The toolkit copies each part of its window image it sends to the display
        // into a buffer that it keeps at the largest size it ever needed; only the
        // whole image goes without it. A change of much of the window so shows all of
        // it, the frame's own parts too (its update alone leaves out the area drawn
        // here), and the buffer stays the size of a tick's digits.
        QWidget* window = shownOn_->window();
        if (Area(changed) * 4 > qint64(window->width()) * window->height()) {
            window->update();
            shownOn_->update();
        } else {
            shownOn_->update(changed);
        }
    }

    void Fill(const RECT& rect, COLORREF colour) override {
        const QRect r = RectOf(rect);
        if (r.contains(Bounds()))
            filled_ += QRegion(r) & clip_;
        else
            NoteDrawn(r);
        painter_.fillRect(r, ColourOf(colour));
    }

    int Text(const std::string& text, const RECT& rect, UINT format, const FontSpec* font, COLORREF colour,
             COLORREF background, bool opaque) override {
        const QFont f = RealizeFont(font);
        const QFontMetrics metrics(f);
        const std::vector<Line> lines = SplitLines(FromAnsi(text), format);
        const int lineHeight = metrics.height();
        const int height = lineHeight * static_cast<int>(lines.size());
        const QRect box = RectOf(rect);
        // A line the paint does not reach is not laid out.
        if (!(format & DT_NOCLIP) && !clip_.intersects(box)) return height;
        int y = box.top();
        if (format & DT_SINGLELINE) {
            if (format & DT_VCENTER)
                y = box.top() + (box.height() - lineHeight) / 2;
            else if (format & DT_BOTTOM)
                y = box.bottom() + 1 - lineHeight;
        }
        painter_.save();
        if (!(format & DT_NOCLIP)) painter_.setClipRect(box, Qt::IntersectClip);
        painter_.setFont(f);
        for (Line line : lines) {
            if ((format & DT_END_ELLIPSIS) && metrics.horizontalAdvance(line.text) > box.width()) {
                line.text = metrics.elidedText(line.text, Qt::ElideRight, box.width());
                line.underlined = -1;
            }
            const int width = metrics.horizontalAdvance(line.text);
            int x = box.left();
            if (format & DT_RIGHT)
                x = box.right() + 1 - width;
            else if (format & DT_CENTER)
                x = box.left() + (box.width() - width) / 2;
            const QRect cell(x, y, width, lineHeight);
            NoteDrawn(cell);
            if (opaque) painter_.fillRect(cell, ColourOf(background));
            painter_.setPen(ColourOf(colour));
            painter_.drawText(QPoint(x, y + metrics.ascent()), line.text);
            if (line.underlined >= 0) {
                const int from = x + metrics.horizontalAdvance(line.text.left(line.underlined));
                const int to = from + metrics.horizontalAdvance(line.text.mid(line.underlined, 1));
                const int under = y + metrics.ascent() + metrics.underlinePos();
                painter_.drawLine(from, under, to - 1, under);
            }
            y += lineHeight;
        }
        painter_.restore();
        return height;
    }

    // The width is that of the widest line.
    SIZE Extent(const std::string& text, UINT format, const FontSpec* font) override {
        const QFontMetrics metrics(RealizeFont(font));
        const std::vector<Line> lines = SplitLines(FromAnsi(text), format);
        int width = 0;
        for (const Line& line : lines) width = std::max(width, metrics.horizontalAdvance(line.text));
        return SIZE{width, metrics.height() * static_cast<int>(lines.size())};
    }

    void Icon(int x, int y, const IconResource* icon) override {
        const QPixmap pixmap = IconOf(icon).pixmap(QSize(32, 32), image_.devicePixelRatio());
        NoteDrawn(QRect(x, y, 32, 32));
        painter_.drawPixmap(x, y, pixmap);
    }

private:
    // The pixels the window shows: the toolkit's image of the whole window, where the
    // client area lies at origin.
    struct Shown {
        const QImage* image = nullptr;
        QPoint origin;
    };

    static qint64 Area(const QRegion& region) {
        qint64 area = 0;
        for (const QRect& r : region) area += qint64(r.width()) * r.height();
        return area;
    }

    // The image in the window's coordinates; its pixels may be denser.
    QRect Bounds() const { return QRect(QPoint(0, 0), image_.deviceIndependentSize().toSize()); }
    // Rounds outwards, so that partly covered pixels count: at ratio 1.5, x 1 with width 1 spans
    // 1.5 to 3 and becomes pixels 1 and 2. The result is cut to the image.
    QRect Pixels(const QRect& area) const {
        const qreal ratio = image_.devicePixelRatio();
        return QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio).toAlignedRect() &
               image_.rect();
    }
    // The way back, again rounded outwards: at ratio 1.5, pixels 1 and 2 span 0.67 to 2 and become
    // x 0 with width 2.
    QRect Logical(const QRect& pixels) const {
        const qreal ratio = image_.devicePixelRatio();
        return QRectF(pixels.x() / ratio, pixels.y() / ratio, pixels.width() / ratio, pixels.height() / ratio)
            .toAlignedRect();
    }

    // Notes an area about to be drawn on.
    void NoteDrawn(const QRect& area) { drawn_ += (QRegion(area) & clip_ & Bounds()) - filled_; }

    // None where the window shows no image of 32-bit pixels yet: then all of what was
    // drawn goes to the display. An opaque pixel is the same word in the toolkit's
    // formats with alpha; any other difference only shows a pixel again. The toolkit's
    // image is read only once the toolkit has painted the window at its present size:
    // until then it is of another size, or none.
    Shown ShownPixels() const {
        QBackingStore* store = shownOn_->backingStore();
        if (!store || store->size() != shownOn_->window()->size()) return {};
        const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
        if (!image || image->depth() != 32 || image->devicePixelRatio() != image_.devicePixelRatio()) return {};
        const QPoint at = shownOn_->mapTo(shownOn_->window(), QPoint(0, 0));
        const qreal ratio = image_.devicePixelRatio();
        return {image, QPointF(at.x() * ratio, at.y() * ratio).toPoint()};
    }

    // The bounds of the pixels of an area that differ from the ones shown, in the
    // window's coordinates.
    QRect ChangedPart(const QRect& area, const Shown& shown) const {
        if (!shown.image || !shown.image->rect().contains(area.translated(shown.origin))) return Logical(area);
        int top = -1, bottom = -1, left = area.right() + 1, right = area.left() - 1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto* now = reinterpret_cast<const QRgb*>(image_.constScanLine(y)) + area.left();
            const auto* was = reinterpret_cast<const QRgb*>(shown.image->constScanLine(y + shown.origin.y())) +
                              area.left() + shown.origin.x();
            if (std::memcmp(now, was, sizeof(QRgb) * static_cast<size_t>(area.width())) == 0) continue;
            const QRgb* first = std::mismatch(now, now + area.width(), was).first;
            int last = area.width() - 1;
            while (now[last] == was[last]) --last;
            if (top < 0) top = y;
            bottom = y;
            left = std::min(left, area.left() + static_cast<int>(first - now));
            right = std::max(right, area.left() + last);
        }
        return top < 0 ? QRect() : Logical(QRect(QPoint(left, top), QPoint(right, bottom)));
    }

    const QImage& image_;  // 32 bits a pixel
    QPainter painter_;
    QPointer<QWidget> shownOn_;
    QRegion clip_;
    QRegion filled_;
    QRegion drawn_;  // by text, icons and fills of less than the window
};

}  // namespace

std::unique_ptr<Canvas> MakeImageCanvas(QImage& image, const std::vector<RECT>* clip, QWidget* shownOn) {
    return std::make_unique<ImageCanvas>(image, clip, shownOn);
}

}  // namespace win16::qt
