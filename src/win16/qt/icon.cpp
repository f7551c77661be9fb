#include "qt/icon.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <map>

#include "qt/application.h"

namespace win16::qt {
namespace {

QImage ReadPngFrom(QIODevice* device) {
    QImageReader reader(device, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

}  // namespace

QImage ReadPng(const unsigned char* data, size_t size) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    return ReadPngFrom(&buffer);
}

QImage ReadPng(const QString& path) {
    QFile file(path);
    return ReadPngFrom(&file);
}

QIcon IconOf(const IconResource* icon) {
    if (!icon) return {};
    static std::map<const IconResource*, QIcon> cache;
    if (auto it = cache.find(icon); it != cache.end()) return it->second;
    EnsureApplication();
    QIcon made;
    const IconResource& res = *icon;
    for (int i = 0; i < res.imageCount; ++i) {
        const QImage image = ReadPng(res.images[i].png, res.images[i].size);
        if (!image.isNull()) made.addPixmap(QPixmap::fromImage(image));
    }
    cache.emplace(icon, made);
    return made;
}

}  // namespace win16::qt
