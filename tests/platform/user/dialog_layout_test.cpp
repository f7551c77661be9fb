// Dialog units to pixels, and where a dialog lands on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "user/dialog_fit.h"
#include "user/dialog_layout.h"
#include "win16/user.h"

namespace win16 {
namespace {

// Compares edge by edge. The tests wrap it in EXPECT_TRUE and add their own message to tell which
// case failed.
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The first four numbers are a position and a size in dialog units, while the expected RECT holds
// edges: its right and bottom are position plus size, each scaled first.
struct UnitCase {
    int x, y, cx, cy;
    DialogBaseUnits units;
    RECT pixels;
};

// The second case in numbers: 49 * 8 / 4 = 98 and 21 * 16 / 8 = 42 give the corner; the size 37 by
// 12 becomes 74 by 24, so the far edges are 172 and 66. The 3-unit widths become 5 pixels at
// either position; scaling the right edge 1 + 3 = 4 directly would give 6 and a width of only 4.
// In the negative case, -4 * 13 / 8 = -6.5 becomes -7.
TEST(DialogUnits, ScaleByAQuarterCharacterAcrossAndAnEighthDown) {
    const UnitCase cases[] = {
        {0, 0, 4, 8, {7, 16}, {0, 0, 7, 16}},
        {49, 21, 37, 12, {8, 16}, {98, 42, 172, 66}},
        // Halves round away from zero: 3 * 6 / 4 = 4.5 -> 5, 5 * 13 / 8 = 8.125 -> 8.
        {3, 5, 3, 5, {6, 13}, {5, 8, 10, 16}},
        // A size scales on its own: two 3-unit wide controls side by side stay equal.
        {1, 0, 3, 0, {6, 13}, {2, 0, 7, 0}},
        {4, 0, 3, 0, {6, 13}, {6, 0, 11, 0}},
        {-2, -4, 1, 1, {6, 13}, {-3, -7, -1, -5}},
    };
    for (const UnitCase& c : cases) {
        RECT r = DialogUnitsToPixels(c.x, c.y, c.cx, c.cy, c.units);
        EXPECT_TRUE(r == c.pixels) << c.x << "," << c.y << " " << c.cx << "x" << c.cy << " gave " << r.left << ","
                                   << r.top << "-" << r.right << "," << r.bottom;
    }
}

TEST(DialogUnits, LayOutGivesTheClientSizeAndEveryControlInTemplateOrder) {
    const DialogControlResource controls[] = {
        {"EDIT", 101, "", 0, 55, 46, 25, 12},
        {"STATIC", 101, "first", 0, 6, 5, 124, 10},
        {"BUTTON", 1, "OK", 0, 19, 64, 42, 14},
    };
    // The last number is the length of the controls array and has to be kept in step with it.
    const DialogResource dialog{"SETTINGS", 0, 22, 47, 136, 84, "Settings", controls, 3};
    DialogGeometry g = LayOutDialog(dialog, {6, 13});
    EXPECT_EQ(g.offset.x, 33);  // 22 * 6 / 4
    EXPECT_EQ(g.offset.y, 76);  // 47 * 13 / 8 = 76.375
    EXPECT_EQ(g.clientWidth, 204);
    EXPECT_EQ(g.clientHeight, 137);  // 84 * 13 / 8 = 136.5
    ASSERT_EQ(g.controls.size(), 3u);
    // Left 55 * 6 / 4 = 82.5 becomes 83, and width 25 * 6 / 4 = 37.5 becomes 38, so the right edge
    // is 121. Down the screen, 74.75 becomes 75 and 19.5 becomes 20, which puts the bottom at 95.
    EXPECT_TRUE(g.controls[0] == (RECT{83, 75, 121, 95}));
    EXPECT_TRUE(g.controls[1] == (RECT{9, 8, 195, 24}));
    EXPECT_TRUE(g.controls[2] == (RECT{29, 104, 92, 127}));
}

struct PlaceCase {
    const char* what;
    RECT frame;
    RECT expected;
};

// The frame is moved and never resized. One that ends at 1220 is 220 past the right edge, so its
// left goes from 920 to 700. The work area starts at 30, not 0, so a fixed zero for the top would
// fail. A frame too large for the area goes to its top left corner and hangs over at the right and
// bottom.
TEST(DialogPlacement, StaysOnTheWorkArea) {
    const RECT work{0, 30, 1000, 700};
    const PlaceCase cases[] = {
        {"inside", {120, 140, 420, 340}, {120, 140, 420, 340}},
        {"past the right edge", {920, 140, 1220, 340}, {700, 140, 1000, 340}},
        {"past the bottom", {100, 600, 400, 800}, {100, 500, 400, 700}},
        {"above the top", {100, 10, 400, 210}, {100, 30, 400, 230}},
        {"left of the screen", {-490, 100, -190, 300}, {0, 100, 300, 300}},
        {"larger than the screen keeps its corner", {50, 50, 1250, 950}, {0, 30, 1200, 930}},
    };
    for (const PlaceCase& c : cases) EXPECT_TRUE(KeepOnScreen(c.frame, work) == c.expected) << c.what;
}

// A face whose letters are half as wide as its size is tall, whose check mark takes
// 10 pixels, and which measures a wrapped text as one line.
class HalfWidthFace final : public DialogFontMeasure {
public:
    // Thirteen letters at size 12 measure 78 by 12. The ampersand that marks a mnemonic is not
    // drawn, so it is not counted.
    SIZE TextExtent(int size, const std::string& text, int) override {
        const auto letters = static_cast<int>(text.size() - std::count(text.begin(), text.end(), '&'));
        return SIZE{letters * size / 2, size};
    }
    // Only a check box loses room, at its left; any other control offers its whole rectangle.
    RECT TextRoom(TextControl kind, const RECT& control) override {
        RECT room = control;
        if (kind == TextControl::CheckBox) room.left += 10;
        return room;
    }
};

struct FitCase {
    const char* what;
    DialogControlResource control;
    int desktopSize;
    int size;
};

// The search starts at the desktop's size and goes down. "Hourly Rate $" has 13 letters: size 14
// needs 91 pixels and size 13 needs 84, but size 12 needs 78 and fits into 80. The check box has
// 45 - 10 = 35 pixels left, just what 7 letters take at size 10. Edits and black rectangles do not
// hold the size down.
TEST(DialogFont, StepsDownUntilEveryTextFitsItsControl) {
    // Controls measured in pixels: units of 4 across and 8 down.
    const FitCase cases[] = {
        {"fits at the desktop's size", {"STATIC", 1, "Title", SS_LEFT, 0, 0, 50, 16}, 16, 16},
        {"too wide: the largest size that fits", {"STATIC", 1, "Hourly Rate $", SS_LEFT, 0, 0, 80, 20}, 14, 12},
        {"too low: as low as the control", {"BUTTON", 1, "OK", BS_PUSHBUTTON, 0, 0, 80, 11}, 14, 11},
        {"the mnemonic mark takes no room", {"BUTTON", 1, "&Apply", BS_PUSHBUTTON, 0, 0, 25, 20}, 14, 10},
        {"a check box gives its mark's room", {"BUTTON", 1, "Logging", BS_AUTOCHECKBOX, 0, 0, 45, 20}, 14, 10},
        {"never fits: the smallest size", {"STATIC", 1, "A very long label", SS_LEFT, 0, 0, 20, 20}, 14,
         kSmallestDialogFont},
        {"an edit has no text to fit", {"EDIT", 1, "much too long a text", 0, 0, 0, 10, 10}, 14, 14},
        {"a black rectangle has none", {"STATIC", 1, "much too long a text", SS_BLACKRECT, 0, 0, 10, 1}, 14, 14},
    };
    HalfWidthFace face;
    for (const FitCase& c : cases) {
        // Each case is a dialog of its own with a single control, so nothing else can lower the
        // size.
        const DialogResource dialog{"FIT", 0, 0, 0, 100, 100, "Fit", &c.control, 1};
        const DialogGeometry geometry = LayOutDialog(dialog, {4, 8});
        EXPECT_EQ(FitDialogFont(dialog, geometry, c.desktopSize, face), c.size) << c.what;
    }
}

}  // namespace
}  // namespace win16
