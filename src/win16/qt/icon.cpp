/*
 * Builds a toolkit icon from the PNG images of an icon resource and keeps it by the resource's
 * address, so later requests reuse it.
 */
#include "qt/icon.h"

#include <QPixmap>
#include <map>

#include "qt/application.h"

namespace win16::qt {

QIcon IconOf(const IconResource* icon) {
    if (!icon) return {};
    static std::map<const IconResource*, QIcon> cache;
    if (auto it = cache.find(icon); it != cache.end()) return it->second;
    // A QPixmap needs the application object to exist first.
    EnsureApplication();
    QIcon made;
    const IconResource& res = *icon;
    for (int i = 0; i < res.imageCount; ++i) {
        QPixmap pixmap;
        // An image that does not decode is left out.
        if (pixmap.loadFromData(res.images[i].png, static_cast<uint>(res.images[i].size), "PNG"))
            made.addPixmap(pixmap);
    }
    cache.emplace(icon, made);
    return made;
}

}  // namespace win16::qt
