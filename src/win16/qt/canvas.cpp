#include "qt/canvas.h"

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

QColor ColourOf(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
QRect RectOf(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// One line of text with the '&' prefixes taken out: the character after a single '&'
// is underlined, "&&" stands for '&'.
struct Line {
    QString text;
    qsizetype underlined = -1;
};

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
    // that changed go to the display. A fill of the whole window is shown whole.
    ~ImageCanvas() override {
        painter_.end();
        if (!shownOn_) return;
        QRegion changed = filled_;
        for (const Kept& k : kept_) changed += ChangedPart(k);
        if (!changed.isEmpty()) shownOn_->update(changed);
    }

    void Fill(const RECT& rect, COLORREF colour) override {
        const QRect r = RectOf(rect);
        if (r.contains(Bounds()))
            filled_ += QRegion(r) & clip_;
        else
            Keep(r);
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
            Keep(cell);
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

    SIZE Extent(const std::string& text, UINT format, const FontSpec* font) override {
        const QFontMetrics metrics(RealizeFont(font));
        const std::vector<Line> lines = SplitLines(FromAnsi(text), format);
        int width = 0;
        for (const Line& line : lines) width = std::max(width, metrics.horizontalAdvance(line.text));
        return SIZE{width, metrics.height() * static_cast<int>(lines.size())};
    }

    void Icon(int x, int y, const IconResource* icon) override {
        const QPixmap pixmap = IconOf(icon).pixmap(QSize(32, 32), image_.devicePixelRatio());
        Keep(QRect(x, y, 32, 32));
        painter_.drawPixmap(x, y, pixmap);
    }

private:
    struct Kept {
        QRect area;  // in the image's pixels
        QImage pixels;  // as they were before anything was drawn there
    };

    // The image in the window's coordinates; its pixels may be denser.
    QRect Bounds() const { return QRect(QPoint(0, 0), image_.deviceIndependentSize().toSize()); }
    QRect Pixels(const QRect& area) const {
        const qreal ratio = image_.devicePixelRatio();
        return QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio).toAlignedRect() &
               image_.rect();
    }
    QRect Logical(const QRect& pixels) const {
        const qreal ratio = image_.devicePixelRatio();
        return QRectF(pixels.x() / ratio, pixels.y() / ratio, pixels.width() / ratio, pixels.height() / ratio)
            .toAlignedRect();
    }

    // Keeps the pixels of an area about to be drawn on, the first time it is.
    void Keep(const QRect& area) {
        const QRegion fresh = (QRegion(area) & clip_ & Bounds()) - keptArea_ - filled_;
        for (const QRect& r : fresh) kept_.push_back(Kept{Pixels(r), image_.copy(Pixels(r))});
        keptArea_ += fresh;
    }

    // The bounds of the pixels that differ from the ones kept, in the window's
    // coordinates.
    QRect ChangedPart(const Kept& k) const {
        if (!image_.rect().contains(k.area)) return Logical(k.area & image_.rect());  // resized meanwhile
        return Logical(ChangedPixels(k));
    }
    QRect ChangedPixels(const Kept& k) const {
        const QRect& r = k.area;
        int top = -1, bottom = -1, left = r.right() + 1, right = r.left() - 1;
        for (int y = 0; y < r.height(); ++y) {
            const auto* now = reinterpret_cast<const QRgb*>(image_.constScanLine(r.top() + y)) + r.left();
            const auto* was = reinterpret_cast<const QRgb*>(k.pixels.constScanLine(y));
            if (std::memcmp(now, was, sizeof(QRgb) * static_cast<size_t>(r.width())) == 0) continue;
            const QRgb* first = std::mismatch(now, now + r.width(), was).first;
            int last = r.width() - 1;
            while (now[last] == was[last]) --last;
            if (top < 0) top = r.top() + y;
            bottom = r.top() + y;
            left = std::min(left, r.left() + static_cast<int>(first - now));
            right = std::max(right, r.left() + last);
        }
        return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    }

    const QImage& image_;  // 32 bits a pixel
    QPainter painter_;
    QPointer<QWidget> shownOn_;
    QRegion clip_;
    QRegion filled_;
    std::vector<Kept> kept_;
    QRegion keptArea_;
};

}  // namespace

std::unique_ptr<Canvas> MakeImageCanvas(QImage& image, const std::vector<RECT>* clip, QWidget* shownOn) {
    return std::make_unique<ImageCanvas>(image, clip, shownOn);
}

}  // namespace win16::qt
