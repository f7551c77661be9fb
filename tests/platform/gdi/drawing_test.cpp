// What text and icons draw on a window: cells, clipping, fonts and the recorded texts.
#include "support/window_fixture.h"

class DrawingTest : public WindowTest {};

TEST_F(DrawingTest, OpaqueTextIsDrawnOverTheOldPixelsWithoutErase) {
    HWND w = ShownAndPainted();
    // The first paint leaves blue pixels behind. With FALSE nothing asks for an erase between the
    // two paints, so any blue that is missing later was covered by the text itself.
    answer = FloodBlue;
    InvalidateRect(w, nullptr, FALSE);
    Pump();
    answer = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // The background mode is left alone, and a device context starts out opaque, so this white
        // fills the cells behind the letters.
        SetBkColor(dc, RGB(255, 255, 255));
        RECT r{0, 0, 200, 40};
        DrawText(dc, "MMMM", -1, &r, DT_LEFT);
        EndPaint(hwnd, &ps);
        return 0;
    };
    InvalidateRect(w, nullptr, FALSE);
    Pump();
    const QImage image = Image(w);
    // The point (150, 30) lies inside the 200 by 40 rectangle but past the four letters, so blue
    // here shows that only the cells are filled, not the whole rectangle.
    EXPECT_TRUE(IsBlue(image.pixel(150, 30))) << "beyond the text the old pixels stay";
    EXPECT_FALSE(IsBlue(image.pixel(1, 1))) << "the text's cell is filled with the background colour";
}

TEST_F(DrawingTest, DrawTextIsRecordedWithItsRectangleFormatAndFont) {
    HWND w = ShownAndPainted();
    answer = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HFONT large = CreateFont(34, 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_STROKE_PRECIS,
                                 PROOF_QUALITY, VARIABLE_PITCH, "Arial");
        RECT time{15, 0, 284, 34}, task{15, 175, 284, 199};
        DrawText(dc, "00:00:00", -1, &time, DT_RIGHT);
        HGDIOBJ old = SelectObject(dc, large);
        EXPECT_NE(old, nullptr) << "the default font was selected before";
        // The count of 7 ends the text before "xx", although the string goes on: the record must
        // hold "$103.48".
        DrawText(dc, "$103.48xx", 7, &time, DT_RIGHT);
        // SelectObject hands back the font it replaces. The large font has to leave the device
        // context before DeleteObject is called on it.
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
    // The first text was drawn before any font was selected, and the default font is recorded with
    // height 0.
    EXPECT_EQ(texts[0].fontHeight, 0);
    EXPECT_EQ(texts[1].text, "$103.48");
    EXPECT_EQ(texts[1].format, static_cast<UINT>(DT_RIGHT));
    EXPECT_EQ(texts[1].rect.right, 284);
    EXPECT_EQ(texts[1].fontHeight, 34);
    EXPECT_EQ(texts[1].fontWeight, 700);
    EXPECT_EQ(texts[2].format, static_cast<UINT>(DT_VCENTER));
}

TEST_F(DrawingTest, TextIsClippedToItsRectangleWhateverItsAlignment) {
    HWND w = ShownAndPainted();
    answer = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // With a blue background every drawn cell differs from the white window, so the checks
        // below need not know the shapes of the letters.
        SetBkColor(dc, kBlue);
        // Right and bottom edges are exclusive: the first two boxes cover columns 100 to 139,
        // which makes 99 and 141 columns outside them.
        RECT right{100, 0, 140, 30}, left{100, 40, 140, 70}, centre{0, 80, 300, 180};
        DrawText(dc, "a text far wider than its box", -1, &right, DT_RIGHT);
        DrawText(dc, "a text far wider than its box", -1, &left, DT_LEFT);
        // Without single-line mode DT_VCENTER leaves the text at the top.
        DrawText(dc, "x", -1, &centre, DT_VCENTER);
        EndPaint(hwnd, &ps);
        return 0;
    };
    InvalidateRect(w, nullptr, TRUE);
    Pump();
    const QImage image = Image(w);
    EXPECT_TRUE(IsWhite(image.pixel(99, 10))) << "the beginning is lost at the left edge";
    // The right-aligned text fills its box to the left edge, and stops there.
    EXPECT_FALSE(IsWhite(image.pixel(100, 1))) << "drawn up to the left edge";
    EXPECT_TRUE(IsWhite(image.pixel(99, 1))) << "the beginning is lost at the left edge";
    EXPECT_TRUE(IsWhite(image.pixel(141, 50))) << "the end is lost at the right edge";
    // Centred between 80 and 180, the letter would sit around row 130 and leave row 81 white.
    EXPECT_FALSE(IsWhite(image.pixel(1, 81))) << "drawn at the top of its rectangle";
    EXPECT_TRUE(IsWhite(image.pixel(1, 170)));
}

TEST_F(DrawingTest, IconIsLoadedFromItsResourceAndDrawnWhereAsked) {
    EXPECT_EQ(LoadIcon(nullptr, "NOSUCH"), nullptr);
    HICON icon = LoadIcon(nullptr, "testicon");
    ASSERT_NE(icon, nullptr);
    // Resource names match in any case, and loading the same icon again gives the same handle.
    EXPECT_EQ(LoadIcon(nullptr, "TESTICON"), icon);
    HWND w = ShownAndPainted();
    HDC dc = GetDC(w);
    EXPECT_TRUE(DrawIcon(dc, 40, 20, icon));
    ReleaseDC(w, dc);
    const QImage image = Image(w);
    // This point is 5 pixels right of and below the icon's corner at (40, 20); the next one is 5
    // pixels left of it.
    EXPECT_EQ(QColor(image.pixel(45, 25)), QColor(Qt::red));
    EXPECT_TRUE(IsWhite(image.pixel(35, 25)));
    EXPECT_TRUE(automation::Paints().empty()) << "drawing outside a paint is not a paint";
}
