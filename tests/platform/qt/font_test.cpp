// A requested font as the toolkit realises it.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>

#include "qt/font.h"

struct FontCase {
    int height;
    int weight;
};

class FontTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontTest, PositiveHeightIsTheCharacterCellOfArialAsLiberationSans) {
    const FontCase c = GetParam();
    win16::FontSpec request;
    request.height = c.height;
    request.weight = c.weight;
    request.face = "Arial";
    const QFont font = win16::qt::RealizeFont(&request);
    // The nearest whole pixel size of the face: within half a pixel of its em.
    EXPECT_NEAR(QFontMetricsF(font).height(), c.height, 0.6);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(font).bold(), c.weight >= 700);
}

INSTANTIATE_TEST_SUITE_P(Heights, FontTest,
                         ::testing::Values(FontCase{17, 400}, FontCase{34, 400}, FontCase{50, 400}, FontCase{51, 700},
                                           FontCase{102, 700}));

TEST(FontDefault, HeightZeroTakesTheDefaultSize) {
    win16::FontSpec request;
    request.face = "Arial";
    const QFont font = win16::qt::RealizeFont(&request);
    EXPECT_GT(QFontMetrics(font).height(), 5);
}
