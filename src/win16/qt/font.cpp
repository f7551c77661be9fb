#include "qt/font.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <algorithm>
#include <map>
#include <tuple>

#include "qt/application.h"

namespace win16::qt {
namespace {

// The pixel size whose character cell is as tall as asked: the face scaled so that its
// ascent and descent together make the height. The font engine draws whole pixel
// sizes, so this is the nearest one.
int PixelSizeForCell(QFont font, int cell) {
    constexpr int kProbe = 100;
    font.setPixelSize(kProbe);
    const qreal ratio = QFontMetricsF(font).height() / kProbe;
    return std::max(1, qRound(cell / (ratio > 0 ? ratio : 1)));
}

}  // namespace

QFont RealizeFont(const FontSpec* request) {
    EnsureApplication();
    QFont font = QApplication::font();
    using Key = std::tuple<int, int, bool, bool, bool, std::string>;
    static std::map<Key, QFont> cache;
    const Key key = request ? Key{request->height,    request->weight,    request->italic,
                                  request->underline, request->strikeOut, request->face}
                            : Key{0, 0, false, false, false, {}};
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    if (request) {
        if (!request->face.empty()) font.setFamilies({QString::fromStdString(request->face)});
        font.setWeight(static_cast<QFont::Weight>(std::clamp(request->weight > 0 ? request->weight : 400, 1, 1000)));
        font.setItalic(request->italic);
        font.setUnderline(request->underline);
        font.setStrikeOut(request->strikeOut);
    }
    const int height = request ? request->height : 0;
    if (height > 0)
        font.setPixelSize(PixelSizeForCell(font, height));
    else if (height < 0)
        font.setPixelSize(-height);
    else
        font.setPixelSize(QFontInfo(QApplication::font()).pixelSize());
    cache.emplace(key, font);
    return font;
}

}  // namespace win16::qt
