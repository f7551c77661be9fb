// The program's pictures and the style's start-up pictures, read without the toolkit's
// image plugins.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "qt/application.h"
#include "qt/icon.h"

namespace {

// A 2 x 2 opaque red PNG.
const unsigned char kRedPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x11, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x84, 0x19, 0x60, 0x0c, 0x00, 0x47, 0xca, 0x07,
    0xf9, 0x67, 0x59, 0x6e, 0xb7, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

bool ImagePluginLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/imageformats/") != std::string::npos) return true;
    return false;
}

}  // namespace

// The start-up reads the window's icon and makes its menu bar; neither may cost the
// loading of every image plugin (gif, ico, jpeg and its library).
TEST(StartupPictures, TheIconAndTheMenuBarLoadNoImagePlugin) {
    win16::qt::EnsureApplication();
    const IconImage images[] = {{kRedPng, sizeof kRedPng}};
    const IconResource icon = {"TEST", images, 1};
    const QIcon made = win16::qt::IconOf(&icon);
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made.pixmap(QSize(2, 2)).toImage().pixelColor(1, 1), QColor(Qt::red));
    auto bar = std::make_unique<QMenuBar>();
    EXPECT_FALSE(ImagePluginLoaded());
}

// The overflow arrow of a menu bar is the toolkit's own picture, at each of its sizes.
TEST(StartupPictures, TheMenuBarsOverflowArrowIsTheStylesOwn) {
    win16::qt::EnsureApplication();
    auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_TRUE(proxy);
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(proxy->baseStyle()->name()));
    ASSERT_TRUE(plain);
    const QIcon expected = plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    const QIcon given = QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    ASSERT_FALSE(expected.availableSizes().isEmpty());
    EXPECT_EQ(given.availableSizes(), expected.availableSizes());
    for (const QSize& size : expected.availableSizes())
        EXPECT_EQ(given.pixmap(size).toImage(), expected.pixmap(size).toImage())
            << size.width() << "x" << size.height();
}

namespace {

// A square PNG of one colour.
QByteArray SquarePng(int side, Qt::GlobalColor colour) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return png;
}

std::span<const unsigned char> BytesOf(const QByteArray& bytes) {
    return {reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<size_t>(bytes.size())};
}

}  // namespace

// The drawing a size is drawn from: the smallest that covers it, else the largest,
// never made larger; a drawing that is no PNG is left out.
TEST(PngIcon, EachSizeIsDrawnFromTheSmallestDrawingThatCoversIt) {
    win16::qt::EnsureApplication();
    const QByteArray large = SquarePng(32, Qt::red), small = SquarePng(16, Qt::green), damaged("no picture");
    const QIcon icon = win16::qt::IconOfPngs({BytesOf(large), BytesOf(damaged), BytesOf(small)});
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{32, 32}, {16, 16}}));
    const struct {
        int asked;
        int drawn;
        QColor colour;
    } cases[] = {{16, 16, Qt::green}, {8, 8, Qt::green}, {17, 17, Qt::red}, {32, 32, Qt::red}, {64, 32, Qt::red}};
    for (const auto& c : cases) {
        const QImage drawn = icon.pixmap(QSize(c.asked, c.asked), 1.0).toImage();
        EXPECT_EQ(drawn.size(), QSize(c.drawn, c.drawn)) << c.asked;
        EXPECT_EQ(drawn.pixelColor(c.drawn / 2, c.drawn / 2), c.colour) << c.asked;
    }
    EXPECT_TRUE(win16::qt::IconOfPngs({BytesOf(damaged)}).isNull());
    EXPECT_TRUE(win16::qt::IconOfPngs({}).isNull());
}

TEST(StartupPictures, DamagedPngReadsAsNoPicture) {
    win16::qt::EnsureApplication();
    EXPECT_EQ(win16::qt::ReadPng(kRedPng, sizeof kRedPng).size(), QSize(2, 2));
    EXPECT_TRUE(win16::qt::ReadPng(kRedPng, sizeof kRedPng / 2).isNull());
    EXPECT_TRUE(win16::qt::ReadPng(kRedPng + 8, sizeof kRedPng - 8).isNull());
}
