/*
 * Turns PNG drawings into toolkit icons that are decoded on demand. MakeIcon keeps the drawings
 * whose header gives a size and hands them to a PngIconEngine, which picks one for the size asked,
 * decodes it and shrinks it if it is too large. For a window icon a DecodedAhead decodes the
 * drawings on another thread, and the engine takes from it before decoding for itself. The engine
 * and its clones hold views of the PNG bytes, not copies, so the bytes must outlive them.
 */
#include "qt/icon.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <future>
#include <memory>

#include "qt/application.h"

namespace win16::qt {
namespace {

// The device may come unopened, as the reader opens it for reading. If that or the decoding fails,
// the image is null.
QImage ReadPngFrom(QIODevice* device) {
    QImageReader reader(device, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The size a PNG's header gives; empty for bytes that are no PNG.
QSize PngSize(std::span<const unsigned char> png) {
    static constexpr unsigned char kStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // The width and height follow the fixed start as four bytes each. The length is tested first,
    // so a short span is never read past its end.
    if (png.size() < sizeof kStart + 8 || !std::equal(std::begin(kStart), std::end(kStart), png.begin())) return {};
    // The highest byte comes first: 0, 0, 1, 0 gives 256. A first byte of 0x80 or more gives a
    // negative number, which the check below turns into an empty size.
    auto number = [&](size_t at) {
        return int(png[at]) << 24 | int(png[at + 1]) << 16 | int(png[at + 2]) << 8 | int(png[at + 3]);
    };
    const int width = number(sizeof kStart);
    const int height = number(sizeof kStart + 4);
    return width > 0 && height > 0 ? QSize(width, height) : QSize();
}

// The size is read from the header, so a drawing can be chosen without decoding any.
struct Drawing {
    std::span<const unsigned char> png;
    QSize size;
};

// Drawings decoded on a worker thread while the window is still being made, each
// handed out once: the desktop asks for every size as the window is first shown.
class DecodedAhead {
public:
    // The worker has its own copy of the list, so the caller may move from the original; the PNG
    // bytes are still shared. Destroying the future waits for the worker to finish.
    explicit DecodedAhead(const std::vector<Drawing>& drawings)
        : decoding_(std::async(std::launch::async, [drawings] {
              std::vector<QImage> images;
              for (const Drawing& drawing : drawings) images.push_back(ReadPng(drawing.png.data(), drawing.png.size()));
              return images;
          })) {}

    // The first call waits for the whole batch; get then leaves the future invalid, so later calls
    // go straight to the images. A drawing already taken, or one that failed to decode, comes back
    // null. There is no lock, so calls must not overlap.
    QImage Take(size_t index) {
        if (decoding_.valid()) images_ = decoding_.get();
        return index < images_.size() ? std::exchange(images_[index], QImage()) : QImage();
    }

private:
    std::future<std::vector<QImage>> decoding_;
    std::vector<QImage> images_;
};

// An icon whose drawings are decoded only when a size of it is asked for, and kept by
// whoever asked: the desktop copies the window's icon when it is set, and a panel
// icon repaints seldom, so decoded drawings kept here would only be a second copy.
class PngIconEngine final : public QIconEngine {
public:
    PngIconEngine(std::vector<Drawing> drawings, std::shared_ptr<DecodedAhead> ahead)
        : drawings_(std::move(drawings)), ahead_(std::move(ahead)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        const Drawing* best = Best(size);
        if (!best) return {};
        // Best points into drawings_, so the difference is the index, and the images were decoded
        // in the same order. A null image means it was taken before, and it is decoded again.
        QImage image = ahead_ ? ahead_->Take(static_cast<size_t>(best - drawings_.data())) : QImage();
        if (image.isNull()) image = ReadPng(best->png.data(), best->png.size());
        QPixmap pixmap = QPixmap::fromImage(image);
        if (pixmap.isNull()) return {};
        // Only shrinks, keeping the proportions: a 64x32 drawing asked for at 32x32 becomes 32x16,
        // while a 16x16 one stays as it is.
        if (pixmap.width() > size.width() || pixmap.height() > size.height())
            pixmap = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // The other modes, such as disabled, are derived by the style, which needs an application
        // object.
        if (mode == QIcon::Normal || !qApp) return pixmap;
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // The rectangle is in logical units: 16x16 at a ratio of 2 asks for 32x32 pixels. Drawing
        // into the rectangle also stretches a drawing that came back smaller.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const Drawing* best = Best(size);
        return best ? best->size.boundedTo(size) : QSize();
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const Drawing& drawing : drawings_) sizes.push_back(drawing.size);
        return sizes;
    }

    bool isNull() override { return drawings_.empty(); }
    QString key() const override { return QStringLiteral("png"); }
    // The clone shares the decoded images; the copied list keeps its order, so the indexes still
    // agree.
    QIconEngine* clone() const override { return new PngIconEngine(drawings_, ahead_); }

private:
    // The smallest drawing that covers the size, else the largest.
    const Drawing* Best(const QSize& size) const {
        // Sizes are compared by area, so 64x16 counts as covering 32x32.
        const auto area = [](const QSize& s) { return qint64(s.width()) * s.height(); };
        const Drawing* best = nullptr;
        for (const Drawing& drawing : drawings_) {
            if (!best) best = &drawing;
            const bool covers = area(drawing.size) >= area(size), bestCovers = area(best->size) >= area(size);
            // With squares of 16, 32 and 48, asking for 24 moves from 16 to 32 and keeps it, as 48
            // covers too but is larger; asking for 64 climbs to 48. The first of equal areas
            // stays.
            if (covers ? !bestCovers || area(drawing.size) < area(best->size)
                       : !bestCovers && area(drawing.size) > area(best->size))
                best = &drawing;
        }
        return best;
    }

    std::vector<Drawing> drawings_;
    std::shared_ptr<DecodedAhead> ahead_;  // none, or drawings not yet asked for
};

}  // namespace

QImage ReadPng(const unsigned char* data, size_t size) {
    // The bytes are wrapped without copying and need to last only for this call, since the
    // returned image has its own pixels.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    return ReadPngFrom(&buffer);
}

QImage ReadPng(const QString& path) {
    QFile file(path);
    return ReadPngFrom(&file);
}

namespace {

QIcon MakeIcon(const std::vector<std::span<const unsigned char>>& pngs, bool ahead) {
    std::vector<Drawing> drawings;
    for (const auto& png : pngs)
        if (const QSize size = PngSize(png); !size.isEmpty()) drawings.push_back({png, size});
    // With no usable drawing the icon is null, and neither the application nor a worker is
    // started.
    if (drawings.empty()) return {};
    EnsureApplication();
    // Made before the list is moved into the engine, as the worker copies it.
    auto decoded = ahead ? std::make_shared<DecodedAhead>(drawings) : nullptr;
    return QIcon(new PngIconEngine(std::move(drawings), std::move(decoded)));
}

// An icon without images gives an empty list, and so a null icon.
std::vector<std::span<const unsigned char>> PngsOf(const IconResource& icon) {
    std::vector<std::span<const unsigned char>> pngs;
    for (int i = 0; i < icon.imageCount; ++i) pngs.emplace_back(icon.images[i].png, icon.images[i].size);
    return pngs;
}

}  // namespace

QIcon IconOfPngs(const std::vector<std::span<const unsigned char>>& pngs) { return MakeIcon(pngs, false); }

QIcon IconOf(const IconResource* icon) { return icon ? MakeIcon(PngsOf(*icon), false) : QIcon(); }

QIcon WindowIconOf(const IconResource* icon) { return icon ? MakeIcon(PngsOf(*icon), true) : QIcon(); }

}  // namespace win16::qt
