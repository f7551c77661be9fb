// Invalidation, the paint cycle and what of it reaches the display.
#include <QCoreApplication>
#include <QFocusEvent>
#include <QPaintEvent>
#include <QPalette>
#include <QWidget>

#include "qt/frame_peer.h"
#include "support/window_fixture.h"

class PaintTest : public WindowTest {};

TEST_F(PaintTest, PaintIsClippedToTheInvalidRegionAndKeepsTheOldPixelsElsewhere) {
    HWND w = ShownAndPainted();
    answer = FloodBlue;
    // Right and bottom lie outside a RECT, so this covers x 10 to 49 and y 10 to 29. Pixel (20,
    // 20) is inside it, while (60, 20) is past the right edge and keeps its earlier white.
    const RECT a{10, 10, 50, 30};
    InvalidateRect(w, &a, FALSE);
    Pump();
    const QImage image = Image(w);
    EXPECT_TRUE(IsBlue(image.pixel(20, 20)));
    EXPECT_TRUE(IsWhite(image.pixel(60, 20))) << "outside the region the paint draws nothing";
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
    // The two rectangles do not touch. The paint reports the box around both, from the least left
    // and top (0, 0) to the greatest right and bottom (120, 60). Only the second asks for an
    // erase, and that is enough for the whole paint.
    const RECT a{0, 0, 10, 10}, b{100, 50, 120, 60};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, TRUE);
    Pump();
    ASSERT_EQ(automation::Paints().size(), 1u);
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
    ASSERT_TRUE(IsBlue(Image(w).pixel(5, 5)));
    // The client is blue by now and this answer draws nothing, so white at the end can only come
    // from the erase. Other messages are left unanswered here, WM_ERASEBKGND among them, so that
    // the class brush gets its turn.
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

TEST_F(PaintTest, MinimizedWindowIsPaintedOnlyWhenRestored) {
    HWND w = ShownAndPainted();
    ShowWindow(w, SW_SHOWMINIMIZED);
    Pump();
    // Drops the paints recorded up to the minimizing, so that the empty list below speaks only of
    // the invalidation that follows.
    automation::ClearPaints();
    InvalidateRect(w, nullptr, FALSE);
    Pump(20);
    EXPECT_TRUE(automation::Paints().empty());
    ShowWindow(w, SW_RESTORE);
    Pump();
    EXPECT_FALSE(automation::Paints().empty());
}

TEST_F(PaintTest, UncoverRepaintsTheWholeClientOnAFreshBackground) {
    HWND w = ShownAndPainted();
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
    QRegion shown;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        // Regions are added up because one change may reach the widget in several paint events.
        // The filter returns false, so the widget still handles each event.
        if (e->type() == QEvent::Paint) shown += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

struct ShownCase {
    const char* name;
    RECT underText;    // filled white before the text, as a figure's line is; empty: no fill
    const char* text;  // drawn again where "12:00" was
    RECT filled;       // then filled red; empty: no fill
    QRect within;      // what reaches the display lies here; empty: nothing does
    int leftmost;      // and starts no further left
};

// PaintTest already brings in the gtest Test base, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class ShownTest : public PaintTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(ShownTest, OnlyTheChangedPixelsAreShownAgain) {
    // Static, so the answer below reads them without a capture and stays valid if a paint comes
    // after the body has ended. They live on from one case to the next, which is why they are set
    // again before the first paint.
    static const char* text;
    static RECT underText, filled;
    text = "12:00";
    underText = filled = RECT{0, 0, 0, 0};
    answer = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        SetBkColor(dc, RGB(255, 255, 255));
        RECT line{0, 0, 100, 30};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        // An empty rectangle fills nothing. A real one wipes the old text before DrawText puts it
        // back, so "LineFilledAlikeFirst" passes only if the finished picture is compared with the
        // old one, not each drawing call.
        FillRect(dc, &underText, white);
        DeleteObject(white);
        DrawText(dc, text, -1, &line, DT_LEFT);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &filled, red);
        DeleteObject(red);
        EndPaint(hwnd, &ps);
        return 0;
    };
    HWND w = ShownAndPainted();
    // Lays down the picture with "12:00" and no fills that the second paint is measured against.
    // The filter goes on only after this has been shown.
    InvalidateRect(w, nullptr, FALSE);
    Pump(20);
    text = GetParam().text;
    underText = GetParam().underText;
    filled = GetParam().filled;
    ShownRegions regions;
    QWidget* client = win16::qt::FramePeerOf(w)->ClientWidget();
    client->installEventFilter(&regions);
    automation::ClearPaints();
    const RECT invalid{0, 0, 100, 60};
    InvalidateRect(w, &invalid, FALSE);
    Pump(20);
    client->removeEventFilter(&regions);
    // The program paints once in every case, even where nothing is shown again: the saving is
    // between the window's image and the display.
    ASSERT_EQ(automation::Paints().size(), 1u) << "the paint itself happens";
    const QRect shown = regions.shown.boundingRect();
    if (GetParam().within.isEmpty()) {
        EXPECT_TRUE(regions.shown.isEmpty());
    } else {
        EXPECT_TRUE(GetParam().within.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width();
        EXPECT_GE(shown.left(), GetParam().leftmost);
    }
}

// From "12:00" to "12:01" the shown part must lie in the 100 by 30 line and start at x = 10 or
// later, so the unchanged start of the text is left alone. For "Filled", the RECT gives edges and
// the QRect a size: 60 - 40 = 20 wide and 50 - 40 = 10 high.
INSTANTIATE_TEST_SUITE_P(Changes, ShownTest,
                         ::testing::Values(ShownCase{"SameText", {}, "12:00", {}, QRect(), 0},
                                           ShownCase{"LastDigitChanged", {}, "12:01", {}, QRect(0, 0, 100, 30), 10},
                                           ShownCase{"LineFilledAlikeFirst", {0, 0, 100, 30}, "12:00", {}, QRect(), 0},
                                           ShownCase{"LineFilledFirstLastDigitChanged", {0, 0, 100, 30}, "12:01", {},
                                                     QRect(0, 0, 100, 30), 10},
                                           ShownCase{"Filled", {}, "12:00", {40, 40, 60, 50}, QRect(40, 40, 20, 10), 40}),
                         [](const auto& param) { return std::string(param.param.name); });

namespace {

// Counts what a widget is sent: its paints, and changes of its window's activation.
class EventCounter : public QObject {
public:
    int paints = 0;
    int activations = 0;
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(e)->region();
        }
        if (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate) ++activations;
        return false;
    }
};

}  // namespace

// The program's pixels are the same whether its window is active or has the focus or
// not: a change of activation draws only the controls on the client area again (and
// what lies under them), not the whole area.
TEST_F(PaintTest, ActivationAndFocusChangesRedrawTheControlsButNotTheClientArea) {
    HWND w = ShownAndPainted();
    MakeButton(w, 7, "Go");
    Pump();
    win16::qt::FramePeer* peer = win16::qt::FramePeerOf(w);
    ASSERT_TRUE(peer);
    QWidget* client = peer->ClientWidget();
    const auto controls = client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(controls.size(), 1);
    // Colours that differ between an active and an inactive window, for which the
    // toolkit draws a widget again at each change.
    QPalette palette = peer->Widget()->palette();
    palette.setColor(QPalette::Inactive, QPalette::Window, Qt::darkGray);
    palette.setColor(QPalette::Inactive, QPalette::Button, Qt::darkGray);
    peer->Widget()->setPalette(palette);
    // Setting the palette causes repaints of its own; they must be over before the counters are
    // installed.
    Pump(50);
    automation::ClearPaints();
    EventCounter onClient, onControl;
    client->installEventFilter(&onClient);
    controls[0]->installEventFilter(&onControl);
    // The events are sent straight to the frame widget, so the result does not depend on which
    // window the desktop has active.
    for (QEvent::Type change : {QEvent::WindowDeactivate, QEvent::WindowActivate}) {
        QEvent e(change);
        QCoreApplication::sendEvent(peer->Widget(), &e);
        Pump(50);
    }
    // QWidget's own focus handlers ask for an update of the whole widget if it accepts focus,
    // which would show here as client area drawn outside the button.
    for (QEvent::Type change : {QEvent::FocusOut, QEvent::FocusIn}) {
        QFocusEvent e(change, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(client, &e);
        Pump(50);
    }
    // The button is a direct child, so its geometry is in the client's coordinates and can be
    // taken off the painted region. What is left would be client area drawn without need.
    EXPECT_TRUE((onClient.painted - controls[0]->geometry()).isEmpty())
        << "drawn again: " << onClient.painted.boundingRect().width() << "x"
        << onClient.painted.boundingRect().height();
    // One deactivation and one activation, both passed down from the frame; the focus events do
    // not count here.
    EXPECT_EQ(onControl.activations, 2);
    EXPECT_GE(onControl.paints, 1) << "the control shows the change";
    EXPECT_TRUE(automation::Paints().empty()) << "the program is not asked to paint";
}
