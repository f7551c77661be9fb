// The system colours, as a metrics peer the test stands in for tells them.
#include <gtest/gtest.h>

#include <memory>

#include "driver/metrics.h"
#include "qt/metrics.h"
#include "win16.h"

namespace {

// Checks GetSysColor against a peer with made-up colours, installed before each fixture test and
// replaced by the Qt one afterwards. The nine channel values all differ, so a swapped channel or a
// mixed-up colour shows. The last test has no fixture and asks only that window and text colours
// differ.
class FakeMetrics final : public win16::driver::MetricsPeer {
public:
    win16::driver::Rgb Colour(win16::driver::SystemColour which) override {
        switch (which) {
            case win16::driver::SystemColour::Window:
                return {0x10, 0x20, 0x30};
            case win16::driver::SystemColour::WindowText:
                return {0x40, 0x50, 0x60};
            case win16::driver::SystemColour::ButtonFace:
                return {0x70, 0x80, 0x90};
        }
        return {};
    }
};

class SysColorTest : public ::testing::Test {
protected:
    void SetUp() override { win16::driver::InstallMetrics(std::make_unique<FakeMetrics>()); }
    // The installed peer outlives the fixture object, so the fake one must be replaced here or
    // later tests would read its colours.
    void TearDown() override { win16::qt::InstallMetrics(); }
};

}  // namespace

TEST_F(SysColorTest, EachColourComesFromThePeerInItsOwnChannels) {
    struct Case {
        int index;
        DWORD rgb;
    };
    // The indexes -1 and 999 name no colour and must give 0.
    for (const Case& c : {Case{COLOR_WINDOW, RGB(0x10, 0x20, 0x30)}, Case{COLOR_WINDOWTEXT, RGB(0x40, 0x50, 0x60)},
                          Case{COLOR_BTNFACE, RGB(0x70, 0x80, 0x90)}, Case{-1, 0}, Case{999, 0}})
        EXPECT_EQ(GetSysColor(c.index), c.rgb) << "index " << c.index;
    // The literal checks the byte layout without the RGB macro: red 0x10 lowest, then green 0x20,
    // then blue 0x30.
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0x00302010u) << "red in the low byte";
}

TEST(SysColor, TheDesktopPaletteTellsTheWindowFromItsText) {
    EXPECT_NE(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT));
}
