// Invalidation, the paint cycle, what it draws and the fonts it draws with.
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QWidget>

#include "fixture.h"
#include "qt/font.h"
#include "qt/frame_peer.h"

namespace {

// A COLORREF keeps red in its low byte and blue in its third, the reverse of a QRgb, where the
// same number would be red. So IsBlue below compares channels and not this constant.
constexpr COLORREF kBlue = 0x00FF0000;  // RGB(0, 0, 255)

// A paint that floods the whole client area blue: only the invalid part takes it.
std::optional<LRESULT> FloodBlue(HWND hwnd, UINT msg, WPARAM, LPARAM) {
    // An empty optional means that this function gives no answer of its own, so it takes over
    // WM_PAINT alone.
    if (msg != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    // BeginPaint validates the invalid region and returns a DC clipped to it. A handler that
    // skipped it would leave the region invalid, and WM_PAINT would come again.
    HDC dc = BeginPaint(hwnd, &ps);
    RECT all;
    GetClientRect(hwnd, &all);
    HBRUSH blue = CreateSolidBrush(kBlue);
    FillRect(dc, &all, blue);
    DeleteObject(blue);
    EndPaint(hwnd, &ps);
    return 0;
}

// Alpha is ignored but the three colours must match exactly, so a blended pixel at a glyph's edge
// is neither blue nor white.
bool IsBlue(QRgb p) { return qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 255; }
bool IsWhite(QRgb p) { return qRed(p) == 255 && qGreen(p) == 255 && qBlue(p) == 255; }

}  // namespace

class PaintTest : public WindowTest {
protected:
    // The pump lets the first paint happen, and only then are the records cleared, so counts in a
    // test start after it. An answer set before this call already serves that first paint; one set
    // after it does not.
    HWND ShownAndPainted() {
        HWND w = MakeWindow();
        ShowWindow(w, SW_SHOWNORMAL);
        Pump();
        automation::ClearPaints();
        Forget();
        return w;
    }
};

TEST_F(PaintTest, PaintIsClippedToTheInvalidRegionAndKeepsTheOldPixelsElsewhere) {
    HWND w = ShownAndPainted();
    answer = FloodBlue;
    // Right and bottom are exclusive: the region holds x 10 to 49 and y 10 to 29. Pixel (20, 20)
    // is inside, and (60, 20) lies on the same row but outside.
    const RECT a{10, 10, 50, 30};
    InvalidateRect(w, &a, FALSE);
    Pump();
    const QImage image = Image(w);
    EXPECT_TRUE(IsBlue(image.pixel(20, 20)));
    EXPECT_TRUE(IsWhite(image.pixel(60, 20))) << "outside the region the paint draws nothing";
    // Fatal on purpose, because the next line indexes the list.
    ASSERT_EQ(automation::Paints().size(), 1u);
    const auto& paint = automation::Paints()[0];
    EXPECT_EQ(paint.hwnd, w);
    EXPECT_EQ(paint.invalid.left, 10);
    EXPECT_EQ(paint.invalid.bottom, 30);
    EXPECT_FALSE(paint.erased);
    EXPECT_TRUE(SeenOf(WM_ERASEBKGND).empty());
}

TEST_F(PaintTest, InvalidationsAddUpToOnePaintAndEraseWhenAnyAskedIt) {
    HWND w = ShownAndPainted();
    const RECT a{0, 0, 10, 10}, b{100, 50, 120, 60};
    InvalidateRect(w, &a, FALSE);
    // Both calls come before the pump, so no paint can run between them. The TRUE given for b
    // alone makes the whole joint paint an erasing one.
    InvalidateRect(w, &b, TRUE);
    Pump();
    ASSERT_EQ(automation::Paints().size(), 1u);
    // The record holds the bounding rectangle, not the two parts: (0, 0, 10, 10) and (100, 50,
    // 120, 60) give (0, 0, 120, 60).
    const RECT r = automation::Paints()[0].invalid;
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{0, 0, 120, 60}));
    EXPECT_TRUE(automation::Paints()[0].erased);
    EXPECT_EQ(SeenOf(WM_ERASEBKGND).size(), 1u);
}

TEST_F(PaintTest, EraseFillsWithTheClassBrushBeforeThePaint) {
    HWND w = ShownAndPainted();
    answer = FloodBlue;
    InvalidateRect(w, nullptr, FALSE);
    Pump();
    // Blue must really be there first; otherwise the white found at the end could be left over
    // from the first paint and would prove no erase.
    ASSERT_TRUE(IsBlue(Image(w).pixel(5, 5)));
    answer = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);  // draws nothing over the erased background
        EndPaint(hwnd, &ps);
        return 0;
    };
    InvalidateRect(w, nullptr, TRUE);
    Pump();
    EXPECT_TRUE(IsWhite(Image(w).pixel(5, 5)));
}

TEST_F(PaintTest, OpaqueTextIsDrawnOverTheOldPixelsWithoutErase) {
    HWND w = ShownAndPainted();
    answer = FloodBlue;
    InvalidateRect(w, nullptr, FALSE);
    Pump();
    answer = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // Text is opaque by default, so each character cell is filled with this colour, here white
        // over the blue.
        SetBkColor(dc, RGB(255, 255, 255));
        // The rectangle is wider than four letters need. Pixel (150, 30) lies inside it but past
        // the text, which shows that the cells are filled and not the rectangle.
        RECT r{0, 0, 200, 40};
        DrawText(dc, "MMMM", -1, &r, DT_LEFT);
        EndPaint(hwnd, &ps);
        return 0;
    };
    InvalidateRect(w, nullptr, FALSE);
    Pump();
    const QImage image = Image(w);
    EXPECT_TRUE(IsBlue(image.pixel(150, 30))) << "beyond the text the old pixels stay";
    // Tested as not blue instead of white, since a glyph may touch this pixel.
    EXPECT_FALSE(IsBlue(image.pixel(1, 1))) << "the text's cell is filled with the background colour";
}

TEST_F(PaintTest, DrawTextIsRecordedWithItsRectangleFormatAndFont) {
    HWND w = ShownAndPainted();
    answer = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HFONT large = CreateFont(34, 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_STROKE_PRECIS,
                                 PROOF_QUALITY, VARIABLE_PITCH, "Arial");
        RECT time{15, 0, 284, 34}, task{15, 175, 284, 199};
        // Drawn before any font is selected; its record shows font height 0.
        DrawText(dc, "00:00:00", -1, &time, DT_RIGHT);
        HGDIOBJ old = SelectObject(dc, large);
        EXPECT_NE(old, nullptr) << "the default font was selected before";
        // The count of 7 cuts the nine characters to "$103.48", so the trailing "xx" must not
        // reach the record.
        DrawText(dc, "$103.48xx", 7, &time, DT_RIGHT);
        // Putting the old font back returns the large one, and frees it for DeleteObject below: a
        // font must not be deleted while a DC still has it selected.
        EXPECT_EQ(SelectObject(dc, old), large);
        DrawText(dc, "task", -1, &task, DT_VCENTER);
        EndPaint(hwnd, &ps);
        DeleteObject(large);
        return 0;
    };
    InvalidateRect(w, nullptr, FALSE);
    Pump();
    ASSERT_EQ(automation::Paints().size(), 1u);
    const auto& texts = automation::Paints()[0].texts;
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].fontHeight, 0);
    EXPECT_EQ(texts[1].text, "$103.48");
    EXPECT_EQ(texts[1].format, static_cast<UINT>(DT_RIGHT));
    EXPECT_EQ(texts[1].rect.right, 284);
    EXPECT_EQ(texts[1].fontHeight, 34);
    EXPECT_EQ(texts[1].fontWeight, 700);
    EXPECT_EQ(texts[2].format, static_cast<UINT>(DT_VCENTER));
}

TEST_F(PaintTest, TextIsClippedToItsRectangleWhateverItsAlignment) {
    HWND w = ShownAndPainted();
    answer = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // The blue text background on a white window marks where text was drawn, even between the
        // strokes of the letters.
        SetBkColor(dc, kBlue);
        // The two narrow boxes are 40 pixels wide, x 100 to 139. Right-aligned text overflows to
        // the left and left-aligned text to the right, so each checks one edge.
        RECT right{100, 0, 140, 30}, left{100, 40, 140, 70}, centre{0, 80, 300, 180};
        DrawText(dc, "a text far wider than its box", -1, &right, DT_RIGHT);
        DrawText(dc, "a text far wider than its box", -1, &left, DT_LEFT);
        // Without single-line mode DT_VCENTER leaves the text at the top.
        DrawText(dc, "x", -1, &centre, DT_VCENTER);
        EndPaint(hwnd, &ps);
        return 0;
    };
    // Erasing gives the white ground that the IsWhite checks rely on.
    InvalidateRect(w, nullptr, TRUE);
    Pump();
    const QImage image = Image(w);
    EXPECT_TRUE(IsWhite(image.pixel(99, 10))) << "the beginning is lost at the left edge";
    // The right-aligned text fills its box to the left edge, and stops there.
    EXPECT_FALSE(IsWhite(image.pixel(100, 1))) << "drawn up to the left edge";
    EXPECT_TRUE(IsWhite(image.pixel(99, 1))) << "the beginning is lost at the left edge";
    EXPECT_TRUE(IsWhite(image.pixel(141, 50))) << "the end is lost at the right edge";
    EXPECT_FALSE(IsWhite(image.pixel(1, 81))) << "drawn at the top of its rectangle";
    // The rectangle spans y 80 to 179, so this pixel near its foot must stay background when the
    // text sits at the top.
    EXPECT_TRUE(IsWhite(image.pixel(1, 170)));
}

TEST_F(PaintTest, MinimizedWindowIsPaintedOnlyWhenRestored) {
    HWND w = ShownAndPainted();
    ShowWindow(w, SW_SHOWMINIMIZED);
    Pump();
    // Cleared after minimizing, so a paint caused by that step is not taken for an answer to the
    // invalidation below.
    automation::ClearPaints();
    InvalidateRect(w, nullptr, FALSE);
    Pump(20);
    EXPECT_TRUE(automation::Paints().empty());
    ShowWindow(w, SW_RESTORE);
    Pump();
    // The restore may bring more than one paint, so the test asks only that there is some.
    EXPECT_FALSE(automation::Paints().empty());
}

TEST_F(PaintTest, UncoverRepaintsTheWholeClientOnAFreshBackground) {
    HWND w = ShownAndPainted();
    // There is no InvalidateRect here: the paint must come from Uncover alone, with the erase flag
    // set.
    automation::Uncover(w);
    Pump();
    ASSERT_EQ(automation::Paints().size(), 1u);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(automation::Paints()[0].invalid.right, client.right);
    EXPECT_EQ(automation::Paints()[0].invalid.bottom, client.bottom);
    EXPECT_TRUE(automation::Paints()[0].erased);
}

// The regions the client widget repaints from the window's image.
class ShownRegions : public QObject {
public:
    // Grows by union over the paint events, so several small repaints count together.
    QRegion shown;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) shown += static_cast<QPaintEvent*>(e)->region();
        // Returning false lets the widget handle the event as usual; true would swallow the paint
        // being watched.
        return false;
    }
};

struct ShownCase {
    // Becomes the end of the test's name, so it may hold only letters and digits, as GoogleTest
    // demands.
    const char* name;
    const char* text;  // drawn again where "12:00" was
    RECT filled;       // then filled red; empty: no fill
    QRect within;      // what reaches the display lies here; empty: nothing does
    int leftmost;      // and starts no further left
};

class ShownTest : public PaintTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(ShownTest, OfTextOnlyTheChangedPixelsAreShownAgainAndAFillWhole) {
    // Static so that the lambda, which captures nothing, can read them and see new values between
    // paints. They outlive a test, so each case sets them again before its first paint.
    static const char* text;
    static RECT filled;
    text = "12:00";
    filled = RECT{0, 0, 0, 0};
    answer = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        SetBkColor(dc, RGB(255, 255, 255));
        RECT line{0, 0, 100, 30};
        DrawText(dc, text, -1, &line, DT_LEFT);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &filled, red);
        DeleteObject(red);
        EndPaint(hwnd, &ps);
        return 0;
    };
    HWND w = ShownAndPainted();
    InvalidateRect(w, nullptr, FALSE);
    Pump(20);
    // From here the next paint draws the case's text and fill over a window that already shows
    // "12:00".
    text = GetParam().text;
    filled = GetParam().filled;
    ShownRegions regions;
    QWidget* client = win16::qt::FramePeerOf(w)->ClientWidget();
    // Installed only after the earlier paints are pumped out, so it records just what the last one
    // sends to the display.
    client->installEventFilter(&regions);
    automation::ClearPaints();
    // Covers both the text line, down to y 30, and the red fill at y 40 to 50, with no erase that
    // would change the pixels between.
    const RECT invalid{0, 0, 100, 60};
    InvalidateRect(w, &invalid, FALSE);
    Pump(20);
    client->removeEventFilter(&regions);
    ASSERT_EQ(automation::Paints().size(), 1u) << "the paint itself happens";
    const QRect shown = regions.shown.boundingRect();
    // For "SameText" the program paints, yet no pixel differs, so the widget must not repaint at
    // all.
    if (GetParam().within.isEmpty()) {
        EXPECT_TRUE(regions.shown.isEmpty());
    } else {
        EXPECT_TRUE(GetParam().within.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width();
        // For "12:01" over "12:00" only the last digit differs. Starting at x 10 or later shows
        // that the line is not shown again from its beginning.
        EXPECT_GE(shown.left(), GetParam().leftmost);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, ShownTest,
                         ::testing::Values(ShownCase{"SameText", "12:00", {0, 0, 0, 0}, QRect(), 0},
                                           ShownCase{
                                               "LastDigitChanged", "12:01", {0, 0, 0, 0}, QRect(0, 0, 100, 30), 10},
                                           ShownCase{"Filled", "12:00", {40, 40, 60, 50}, QRect(40, 40, 20, 10), 40}),
                         [](const auto& param) { return std::string(param.param.name); });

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
    // QFontInfo tells which face was really matched, while the QFont holds only the request. The
    // test therefore needs Liberation Sans installed.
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
    // A loose lower bound, since the default size itself is not fixed here; it only rules out a
    // font of no usable height.
    EXPECT_GT(QFontMetrics(font).height(), 5);
}

TEST_F(PaintTest, IconIsLoadedFromItsResourceAndDrawnWhereAsked) {
    EXPECT_EQ(LoadIcon(nullptr, "NOSUCH"), nullptr);
    HICON icon = LoadIcon(nullptr, "testicon");
    ASSERT_NE(icon, nullptr);
    // The name is matched whatever its case, and a second load gives the same handle.
    EXPECT_EQ(LoadIcon(nullptr, "TESTICON"), icon);
    HWND w = ShownAndPainted();
    HDC dc = GetDC(w);
    EXPECT_TRUE(DrawIcon(dc, 40, 20, icon));
    ReleaseDC(w, dc);
    const QImage image = Image(w);
    // The icon's corner is at (40, 20), so this pixel is five inside it both ways, and the white
    // one below is five to its left.
    EXPECT_EQ(QColor(image.pixel(45, 25)), QColor(Qt::red));
    EXPECT_TRUE(IsWhite(image.pixel(35, 25)));
    EXPECT_TRUE(automation::Paints().empty()) << "drawing outside a paint is not a paint";
}
