#include "qt/font.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>
#include <map>
#include <tuple>

#include "qt/application.h"

namespace win16::qt {
namespace {

int CellHeight(QFont font, int pixelSize) {
    font.setPixelSize(pixelSize);
    return QFontMetrics(font).height();
}

// The largest pixel size whose cell is no taller than asked.
int PixelSizeForCell(const QFont& font, int cell) {
    const int atCell = std::max(CellHeight(font, cell), 1);
    int size = std::max(1, static_cast<int>(static_cast<long long>(cell) * cell / atCell));
    while (size > 1 && CellHeight(font, size) > cell) --size;
    while (CellHeight(font, size + 1) <= cell) ++size;
    return size;
}

}  // namespace

QFont RealizeFont(const FontSpec* spec) {
    EnsureApplication();
    QFont font = QApplication::font();
    if (!spec) return font;
    using Key = std::tuple<int, int, bool, bool, bool, std::string>;
    static std::map<Key, QFont> cache;
    const Key key{spec->height, spec->weight, spec->italic, spec->underline, spec->strikeOut, spec->face};
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    if (!spec->face.empty()) font.setFamilies({QString::fromStdString(spec->face)});
    font.setWeight(static_cast<QFont::Weight>(std::clamp(spec->weight > 0 ? spec->weight : 400, 1, 1000)));
    font.setItalic(spec->italic);
    font.setUnderline(spec->underline);
    font.setStrikeOut(spec->strikeOut);
    if (spec->height > 0)
        font.setPixelSize(PixelSizeForCell(font, spec->height));
    else if (spec->height < 0)
        font.setPixelSize(-spec->height);
    else
        font.setPixelSize(QFontInfo(QApplication::font()).pixelSize());
    cache.emplace(key, font);
    return font;
}

}  // namespace win16::qt
