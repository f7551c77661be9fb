#include "qt/canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QRegion>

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
    ImageCanvas(QImage& image, const std::vector<RECT>* clip, QWidget* shownOn) : painter_(&image), shownOn_(shownOn) {
        if (clip) {
            for (const RECT& r : *clip) clip_ += RectOf(r);
            painter_.setClipRegion(clip_);
        } else {
            clip_ = QRegion(image.rect());
        }
    }
    ~ImageCanvas() override {
        painter_.end();
        if (shownOn_ && !touched_.isEmpty()) shownOn_->update(touched_ & clip_);
    }

    void Fill(const RECT& rect, COLORREF colour) override {
        const QRect r = RectOf(rect);
        painter_.fillRect(r, ColourOf(colour));
        touched_ += r;
    }

    int Text(const std::string& text, const RECT& rect, UINT format, const FontSpec* font, COLORREF colour,
             COLORREF background, bool opaque) override {
        const QFont f = RealizeFont(font);
        const QFontMetrics metrics(f);
        const std::vector<Line> lines = SplitLines(FromAnsi(text), format);
        const int lineHeight = metrics.height();
        const QRect box = RectOf(rect);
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
        for (const Line& line : lines) {
            const int width = metrics.horizontalAdvance(line.text);
            int x = box.left();
            if (format & DT_RIGHT)
                x = box.right() + 1 - width;
            else if (format & DT_CENTER)
                x = box.left() + (box.width() - width) / 2;
            const QRect cell(x, y, width, lineHeight);
            if (opaque) painter_.fillRect(cell, ColourOf(background));
            painter_.setPen(ColourOf(colour));
            painter_.drawText(QPoint(x, y + metrics.ascent()), line.text);
            if (line.underlined >= 0) {
                const int from = x + metrics.horizontalAdvance(line.text.left(line.underlined));
                const int to = from + metrics.horizontalAdvance(line.text.mid(line.underlined, 1));
                const int under = y + metrics.ascent() + metrics.underlinePos();
                painter_.drawLine(from, under, to - 1, under);
            }
            touched_ += (format & DT_NOCLIP) ? cell : cell & box;
            y += lineHeight;
        }
        painter_.restore();
        return lineHeight * static_cast<int>(lines.size());
    }

    void Icon(int x, int y, HICON icon) override {
        const QPixmap pixmap = IconOf(icon).pixmap(32, 32);
        painter_.drawPixmap(x, y, pixmap);
        touched_ += QRect(x, y, 32, 32);
    }

private:
    QPainter painter_;
    QPointer<QWidget> shownOn_;
    QRegion clip_;
    QRegion touched_;
};

}  // namespace

std::unique_ptr<Canvas> MakeImageCanvas(QImage& image, const std::vector<RECT>* clip, QWidget* shownOn) {
    return std::make_unique<ImageCanvas>(image, clip, shownOn);
}

}  // namespace win16::qt
