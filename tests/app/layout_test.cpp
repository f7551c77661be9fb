// The proportional layout, the fonts, the paint of the five lines, the tick, the
// placement in the record and the double-click zones.
#include <cstring>
#include <functional>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <set>

#include "qt/frame_peer.h"
#include "support/app_fixture.h"

namespace {

// GetWindowRect answers in screen coordinates, while the expected rectangles count from the client
// area's corner. ScreenToClient converts a single point, so each corner is taken through it
// separately.
RECT ChildRect(HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    POINT topLeft = {rect.left, rect.top}, bottomRight = {rect.right, rect.bottom};
    ScreenToClient(MainWindow, &topLeft);
    ScreenToClient(MainWindow, &bottomRight);
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

::testing::AssertionResult SameRect(const RECT& actual, const RECT& expected) {
    if (actual.left == expected.left && actual.top == expected.top && actual.right == expected.right &&
        actual.bottom == expected.bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.left << "," << actual.top << ")-(" << actual.right << ","
                                         << actual.bottom << ") instead of (" << expected.left << "," << expected.top
                                         << ")-(" << expected.right << "," << expected.bottom << ")";
}

class Layout : public TimerApp {
protected:
    // The size is that of the client area, without frame and menu, since the layout divides only
    // that. The messages of the resize are pumped here, so a test may read child positions or
    // clear the paints straight afterwards.
    void StartAt(int width, int height) {
        Start("");
        automation::ResizeClient(MainWindow, width, height);
        Pump();
    }
    // The caption of the dialog that the double-click opens, which is then cancelled;
    // after a dialog the whole window is drawn afresh, erased.
    std::string OpenedByDoubleClick(const std::function<void()>& doubleClick, bool expectDialog) {
        std::string opened;
        // Without an expected dialog no handler is left waiting, where it could take a dialog of a
        // later case. The result then stays empty.
        if (expectDialog)
            automation::OnNextDialog([&opened](HWND dialog) {
                char caption[64];
                GetWindowText(dialog, caption, sizeof caption);
                opened = caption;
                automation::Click(GetDlgItem(dialog, IDCANCEL));
            });
        // Cleared just before the double-click, so that a paint found below can only come from it
        // or from the closing dialog.
        automation::ClearPaints();
        doubleClick();
        Pump();
        const automation::PaintRecord* paint = LastPaint();
        // Checks both directions: a dialog must be followed by an erasing paint, and a
        // double-click that opens nothing must not cause one.
        EXPECT_EQ(paint != nullptr && paint->erased, expectDialog);
        return opened;
    }
    // The last paint that drew the five lines.
    const automation::PaintRecord* FullPaint() const {
        // Searches from the newest paint back and passes over other windows and paints with
        // another number of texts. The pointer leads into the recorder's own list, so use it
        // before the next ClearPaints. Null means that no such paint was recorded.
        const auto& paints = automation::Paints();
        for (auto it = paints.rbegin(); it != paints.rend(); ++it)
            if (it->hwnd == MainWindow && it->texts.size() == 5) return &*it;
        return nullptr;
    }
};

TEST_F(Layout, ButtonsSitAtTheirFractionsOfTheClientArea) {
    StartAt(300, 200);
    // The three buttons keep to the same margins as the text lines: Start begins at 15, while Stop
    // (156 + 128) and Copy (195 + 89) both end at 284.
    EXPECT_TRUE(SameRect(ChildRect(StartButton), {15, 139, 15 + 128, 139 + 35}));
    EXPECT_TRUE(SameRect(ChildRect(StopButton), {156, 139, 156 + 128, 139 + 35}));
    EXPECT_TRUE(SameRect(ChildRect(CopyButton), {195, 94, 195 + 89, 94 + 35}));
    // No file was named, so the timer is stopped and only Start can be pressed.
    EXPECT_TRUE(IsWindowEnabled(StartButton));
    EXPECT_FALSE(IsWindowEnabled(StopButton));
}

TEST_F(Layout, PaintDrawsTheFiveLinesFromOneReading) {
    StartAt(300, 200);
    Timer.Elapsed = 3725;
    Timer.HourlyRate = 100.0;
    std::strcpy(Timer.Task, "Design & review");
    automation::ClearPaints();
    InvalidateRect(MainWindow, NULL, TRUE);
    Pump();

    const automation::PaintRecord* paint = FullPaint();
    ASSERT_NE(paint, nullptr);
    struct Line {
        const char* text;
        RECT rect;
        UINT format;
        int fontHeight;
    };
    const Line lines[] = {
        {"01:02:05", {15, 0, 284, 34}, DT_RIGHT, 34},           {"$103.48", {15, 34, 179, 69}, DT_RIGHT, 34},
        {"+$  0.00", {15, 69, 179, 105}, DT_RIGHT, 34},         {"$103.48", {15, 105, 179, 139}, DT_RIGHT, 34},
        {"Design & review", {15, 175, 284, 199}, DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS, 17},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(lines[i].text);
        const auto& drawn = paint->texts[static_cast<size_t>(i)];
        EXPECT_EQ(drawn.text, lines[i].text);
        EXPECT_TRUE(SameRect(drawn.rect, lines[i].rect));
        EXPECT_EQ(drawn.format, lines[i].format);
        EXPECT_EQ(drawn.fontHeight, lines[i].fontHeight);
        EXPECT_EQ(drawn.fontWeight, FW_NORMAL);
    }
}

// The window is drawn in the desktop's colours, and drawn afresh when they change, as
// a dark scheme does at dusk.
TEST_F(Layout, FiguresAreInTheDesktopsColoursAsTheyChange) {
    const QPalette saved = QApplication::palette();
    struct Scheme {
        const char* name;
        QColor base, text;
    };
    const Scheme schemes[] = {{"dark", QColor(20, 24, 28), QColor(250, 250, 210)},
                              {"high contrast", Qt::black, Qt::yellow}};
    StartAt(300, 200);
    for (const Scheme& scheme : schemes) {
        SCOPED_TRACE(scheme.name);
        QPalette palette = saved;
        palette.setColor(QPalette::Base, scheme.base);
        palette.setColor(QPalette::Text, scheme.text);
        QApplication::setPalette(palette);
        Pump();
        const QImage image = win16::qt::FramePeerOf(MainWindow)->Image();
        EXPECT_EQ(QColor(image.pixel(2, 2)), scheme.base) << "the background";
        std::set<QRgb> time;
        for (int x = 150; x < 284; ++x)
            for (int y = 0; y < 34; ++y) time.insert(image.pixel(x, y) & 0xFFFFFF);
        EXPECT_TRUE(time.count(scheme.text.rgb() & 0xFFFFFF)) << "the time's strokes";
    }
    QApplication::setPalette(saved);
}

TEST_F(Layout, MoneyLinesShareTheWidthOfTheTotal) {
    StartAt(300, 200);
    struct Case {
        double addIn;
        const char* addInText;
    };
    // With no time elapsed the total is the add-in itself. The width is chosen from the value
    // before rounding: 9.999 is below 10 and gets width 4, yet prints as the five characters
    // 10.00. A width is a minimum, so nothing is cut off.
    const Case cases[] = {
        {9.999, "+$10.00"},        // below 10: width 4, printed whole
        {999.99, "+$999.99"},      // width 6
        {1000.0, "+$1000.00"},     // width 7
        {12345.67, "+$12345.67"},  // wider than 7, printed whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.addInText);
        Timer.AddIn = c.addIn;
        automation::ClearPaints();
        InvalidateRect(MainWindow, NULL, TRUE);
        Pump();
        const automation::PaintRecord* paint = FullPaint();
        ASSERT_NE(paint, nullptr);
        EXPECT_EQ(paint->texts[2].text, c.addInText);
    }
    // The cost line and the total are both 9.00 here, so the empty add-in needs no padding:
    // "+$0.00", against "+$  0.00" beside a total of 103.48.
    Timer.AddIn = 0.0;
    Timer.Elapsed = 3600;
    Timer.HourlyRate = 9.0;  // a total of 9.00: width 4 for all three
    automation::ClearPaints();
    InvalidateRect(MainWindow, NULL, TRUE);
    Pump();
    ASSERT_NE(FullPaint(), nullptr);
    EXPECT_EQ(FullPaint()->texts[1].text, "$9.00");
    EXPECT_EQ(FullPaint()->texts[2].text, "+$0.00");
}

// The width a text takes in the font a paint drew it with.
int DrawnWidth(const automation::DrawTextRecord& drawn) {
    HFONT font = CreateFont(drawn.fontHeight, 0, 0, 0, drawn.fontWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_STROKE_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "Arial");
    HDC hdc = GetDC(MainWindow);
    HGDIOBJ previous = SelectObject(hdc, font);
    RECT extent = {0, 0, 0, 0};
    // DT_CALCRECT only measures: it draws nothing and widens the rectangle, whose left edge is 0,
    // so its right edge is the width.
    DrawText(hdc, drawn.text.c_str(), -1, &extent, DT_CALCRECT);
    // The old font goes back first, because a font still selected into a device context must not
    // be deleted.
    SelectObject(hdc, previous);
    ReleaseDC(MainWindow, hdc);
    DeleteObject(font);
    return extent.right;
}

// A figure too wide for its line in the large font is drawn whole in a smaller one;
// one that fits keeps the large font.
TEST_F(Layout, FiguresAreDrawnWholeInTheirLines) {
    struct Case {
        int width, height;
        LONG elapsed;
        double rate, addIn;
    };
    // The first case strains the narrow money lines with a long add-in, the second has a large
    // font from a tall but narrow window, and the third is the ordinary layout.
    const Case cases[] = {
        {360, 300, 0, 0.0, 12345.67},
        {300, 770, 3725, 2.4, 0.0},
        {300, 200, 3725, 100.0, 0.0},
    };
    Start("");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Timer.Elapsed = c.elapsed;
        Timer.HourlyRate = c.rate;
        Timer.AddIn = c.addIn;
        automation::ResizeClient(MainWindow, c.width, c.height);
        automation::ClearPaints();
        InvalidateRect(MainWindow, NULL, TRUE);
        Pump();
        const automation::PaintRecord* paint = FullPaint();
        ASSERT_NE(paint, nullptr);
        const int large = ScaleExtent(c.height, 0.175);
        // Only the four figures are fitted. The task line is left out, as it has a small font of
        // its own and ends in an ellipsis when too long.
        for (int line = 0; line < 4; ++line) {
            const auto& drawn = paint->texts[static_cast<size_t>(line)];
            SCOPED_TRACE(drawn.text);
            const int room = drawn.rect.right - drawn.rect.left;
            EXPECT_LE(DrawnWidth(drawn), room);
            EXPECT_LE(drawn.fontHeight, large);
            EXPECT_EQ(drawn.fontWeight, FontWeight(large)) << "a fitted figure keeps the weight of its line";
            // The same text measured at the full height shows whether shrinking was needed.
            // Without this check, a paint that made every figure tiny would pass.
            automation::DrawTextRecord asLarge = drawn;
            asLarge.fontHeight = large;
            if (DrawnWidth(asLarge) <= room) {
                EXPECT_EQ(drawn.fontHeight, large) << "it fits as it is";
            }
        }
    }
}

// The size a line is fitted to holds while its text keeps its number of characters;
// a figure too wide even at the smallest legible size stays at that size and ends in
// "…" (drawn wholly as far as it goes, right-aligned).
TEST_F(Layout, FittedSizeHoldsForATextOfTheSameLength) {
    StartAt(240, 700);
    Timer.HourlyRate = 100.0;
    int heights[3] = {};
    for (int i = 0; i < 3; ++i) {
        Timer.Elapsed = 670 + i;  // 00:11:10, the kerned 00:11:11, 00:11:12
        automation::ClearPaints();
        InvalidateRect(MainWindow, NULL, TRUE);
        Pump();
        ASSERT_NE(FullPaint(), nullptr);
        heights[i] = FullPaint()->texts[0].fontHeight;
        EXPECT_LT(heights[i], ScaleExtent(700, 0.175)) << "the time is fitted in this window";
        EXPECT_EQ(FullPaint()->texts[0].format, static_cast<UINT>(DT_RIGHT));
    }
    EXPECT_EQ(heights[0], heights[1]);
    EXPECT_EQ(heights[1], heights[2]);

    Timer.Elapsed = 3600;
    Timer.HourlyRate = 1e300;
    automation::ClearPaints();
    InvalidateRect(MainWindow, NULL, TRUE);
    Pump();
    const automation::PaintRecord* paint = FullPaint();
    ASSERT_NE(paint, nullptr);
    for (int line : {1, 3}) {
        const auto& drawn = paint->texts[static_cast<size_t>(line)];
        SCOPED_TRACE(drawn.text);
        EXPECT_EQ(drawn.fontHeight, 8);
        EXPECT_EQ(drawn.format, static_cast<UINT>(DT_RIGHT | DT_END_ELLIPSIS));
    }
    EXPECT_EQ(paint->texts[2].format, static_cast<UINT>(DT_RIGHT)) << "the add-in still fits";
}

// The program's own placement, as a timer file gives it: the user's drag has a limit,
// the program's moves have none.
void PlaceClient(int width, int height) {
    RECT outer, client;
    GetWindowRect(MainWindow, &outer);
    GetClientRect(MainWindow, &client);
    MoveWindow(MainWindow, outer.left, outer.top, width + (outer.right - outer.left) - client.right,
               height + (outer.bottom - outer.top) - client.bottom, TRUE);
}

TEST_F(Layout, TheUserCannotDragTheWindowUnreadablySmall) {
    StartAt(300, 200);
    automation::ResizeClient(MainWindow, 60, 30);
    Pump();
    RECT outer;
    GetWindowRect(MainWindow, &outer);
    EXPECT_GE(outer.right - outer.left, 240);
    EXPECT_GE(outer.bottom - outer.top, 200);

    PlaceClient(100, 40);
    Pump();
    RECT client;
    GetClientRect(MainWindow, &client);
    EXPECT_EQ(client.right, 100) << "the program's own move is not limited";
    EXPECT_EQ(client.bottom, 40);
}

// Wide enough that every figure fits its line in the large font.
TEST_F(Layout, FontsFollowTheClientHeight) {
    struct Case {
        int height;
        int large, largeWeight, small, smallWeight;
    };
    // The heights sit on both sides of each step. 0.175 of 291 is 50.925 and gives 50, while 292
    // gives 51.1 and so 51: fractions are dropped, and the weight turns bold between 50 and 51.
    // The small font takes the same step between 582 and 583.
    const Case cases[] = {
        {200, 34, FW_NORMAL, 17, FW_NORMAL}, {291, 50, FW_NORMAL, 25, FW_NORMAL}, {292, 51, FW_BOLD, 25, FW_NORMAL},
        {582, 101, FW_BOLD, 50, FW_NORMAL},  {583, 102, FW_BOLD, 51, FW_BOLD},    {11, 1, FW_NORMAL, 1, FW_NORMAL},
        {5, 0, FW_NORMAL, 0, FW_NORMAL},
    };
    Start("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        automation::ClearPaints();
        // The resize itself brings the paint, so no InvalidateRect is needed. ResizeClient would
        // not do, as heights such as 11 and 5 lie below the limit of a user's drag.
        PlaceClient(760, c.height);
        Pump();
        const automation::PaintRecord* paint = FullPaint();
        ASSERT_NE(paint, nullptr);
        EXPECT_EQ(paint->texts[0].fontHeight, c.large);
        EXPECT_EQ(paint->texts[0].fontWeight, c.largeWeight);
        EXPECT_EQ(paint->texts[4].fontHeight, c.small);
        EXPECT_EQ(paint->texts[4].fontWeight, c.smallWeight);
    }
}

// The tick redraws the time, cost and total lines over the old ones, without erasing.
TEST_F(Layout, TickInvalidatesTheRunningFiguresWithoutErasing) {
    StartAt(300, 200);
    automation::ClearPaints();
    // The message is posted by hand, so the test needs neither a running timer nor real time.
    PostMessage(MainWindow, WM_TIMER, TICK_TIMER, 0);
    Pump();
    const automation::PaintRecord* paint = LastPaint();
    ASSERT_NE(paint, nullptr);
    EXPECT_FALSE(paint->erased);
    // The full client width down to 139, the lower edge of the total line. The buttons and the
    // task line below it are not redrawn each second.
    EXPECT_TRUE(SameRect(paint->invalid, {0, 0, 300, 139}));
}

TEST_F(Layout, TimerMessagesOfOtherIdentifiersAreIgnored) {
    StartAt(300, 200);
    automation::ClearPaints();
    PostMessage(MainWindow, WM_TIMER, TICK_TIMER + 1, 0);
    Pump();
    EXPECT_EQ(LastPaint(), nullptr);
}

TEST_F(Layout, MinimizedWindowPaintsNothing) {
    StartAt(300, 200);
    automation::Minimize(MainWindow);
    Pump();
    // Cleared after minimizing, so that paints caused by the change of state do not count.
    automation::ClearPaints();
    InvalidateRect(MainWindow, NULL, TRUE);
    Pump();
    const automation::PaintRecord* paint = LastPaint();
    // Either outcome will do: no paint at all, or one that draws no text.
    EXPECT_TRUE(paint == nullptr || paint->texts.empty());
}

TEST_F(Layout, RecordKeepsTheLastNormalRectangle) {
    StartAt(300, 200);
    automation::MoveTo(MainWindow, 40, 50);
    Pump();
    RECT normal;
    // Read while the window is still normal. Once it is maximized or minimized, GetWindowRect
    // gives another rectangle, which must not reach the record.
    GetWindowRect(MainWindow, &normal);
    EXPECT_EQ(Timer.WindowX, normal.left);
    EXPECT_EQ(Timer.WindowY, normal.top);
    EXPECT_EQ(Timer.WindowWidth, normal.right - normal.left);
    EXPECT_EQ(Timer.WindowHeight, normal.bottom - normal.top);

    automation::Maximize(MainWindow);
    Pump();
    EXPECT_EQ(Timer.WindowWidth, normal.right - normal.left);
    automation::Minimize(MainWindow);
    Pump();
    EXPECT_EQ(Timer.WindowX, normal.left);
    EXPECT_EQ(Timer.WindowHeight, normal.bottom - normal.top);
}

// The add-in and task lines open their dialogs, their edges included. The points are
// given to the window procedure as the double-click message carries them; (100,140)
// lies under the Start button, which would take a real click itself.
TEST_F(Layout, DoubleClickOpensTheDialogOfTheLine) {
    struct Case {
        int x, y;
        const char* dialog;  // the caption of the dialog that opens, or none
    };
    // Both zones are the rectangles of the drawn lines with right and bottom edges included,
    // unlike PtInRect, which leaves those out: (179,105) opens Add In and (180,105) nothing.
    // (14,175) is one pixel left of the task line, and (100,30) is on the time line, which has no
    // dialog.
    const Case cases[] = {
        {15, 69, "Add In"},     {179, 105, "Add In"},    {180, 105, nullptr}, {100, 140, nullptr},
        {15, 175, "Edit Task"}, {284, 199, "Edit Task"}, {14, 175, nullptr},  {100, 30, nullptr},
    };
    StartAt(300, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        std::string opened = OpenedByDoubleClick(
            [&] { PostMessage(MainWindow, WM_LBUTTONDBLCLK, 0, MAKELPARAM(c.x, c.y)); }, c.dialog != nullptr);
        EXPECT_EQ(opened, c.dialog ? c.dialog : "");
    }
    // Every dialog was cancelled, so opening them must not mark the timer as changed.
    EXPECT_EQ(Modified, 0);
}

// The class asks for double-clicks: a real one on the add-in line reaches the window.
TEST_F(Layout, RealDoubleClickOpensTheAddInDialog) {
    StartAt(300, 200);
    // The point (100,80) is inside the add-in line, 15 to 179 across and 69 to 105 down, and clear
    // of every button. Windows sends WM_LBUTTONDBLCLK only to classes with CS_DBLCLKS, which the
    // posted messages of the test above cannot show.
    EXPECT_EQ(OpenedByDoubleClick([] { automation::DoubleClick(MainWindow, 100, 80); }, true), "Add In");
}

}  // namespace
