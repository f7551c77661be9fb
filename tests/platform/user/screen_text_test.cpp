// The off-screen model: what a window's paints drew as text, as assistive technology
// reads it through the toolkit; and the labels that name a dialog's edit fields.
#include <QAccessible>
#include <QWidget>
#include <string>
#include <vector>

#include "qt/frame_peer.h"
#include "support/window_fixture.h"
#include "user/dialog_labels.h"
#include "win16/resource.h"

namespace {

// One DrawText call to make during a paint. The text is a borrowed pointer, so it must outlive
// every paint that may still draw it; the tests pass string literals.
struct Drawn {
    const char* text;
    RECT rect;
    UINT format;
};

// Shared between the fixture and DrawTexts: each WM_PAINT draws whatever this holds at that
// moment, so it has to be filled before the paint is provoked.
std::vector<Drawn> drawing;

// The window's answer to messages: a paint is handled with 0, and no value comes back for other
// messages.
std::optional<LRESULT> DrawTexts(HWND hwnd, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    // BeginPaint clips the drawing to the invalid part and marks it valid. Without the BeginPaint
    // and EndPaint pair the window would stay invalid and WM_PAINT would keep coming.
    HDC hdc = BeginPaint(hwnd, &ps);
    for (Drawn& d : drawing) DrawText(hdc, d.text, -1, &d.rect, d.format);
    EndPaint(hwnd, &ps);
    return 0;
}

std::vector<std::string> Texts(HWND w) {
    std::vector<std::string> texts;
    for (const auto& line : win16::qt::FramePeerOf(w)->DrawnTexts()) texts.push_back(line.text);
    return texts;
}

class ScreenTextTest : public WindowTest {
protected:
    // The texts and the answer are set before the window is made and shown, so that its very first
    // paint already draws them.
    HWND Painted(std::vector<Drawn> texts) {
        drawing = std::move(texts);
        answer = DrawTexts;
        HWND w = MakeWindow();
        ShowWindow(w, SW_SHOW);
        Pump(20);
        return w;
    }
    // Swaps the texts and invalidates only PART, or the whole client area when PART is null. FALSE
    // asks for no erasing of the background, so the new texts are what replaces the old ones.
    void Repaint(HWND w, const RECT* part, std::vector<Drawn> texts) {
        drawing = std::move(texts);
        InvalidateRect(w, part, FALSE);
        Pump(20);
    }
};

TEST_F(ScreenTextTest, APaintReplacesWhatItCoversAndKeepsTheRest) {
    // "lower" is drawn first, yet expected second: the order comes from the position on the
    // screen, not from the order of the calls.
    HWND w = Painted(
        {{"lower", {0, 60, 200, 90}, DT_LEFT}, {"upper", {0, 0, 200, 30}, DT_LEFT}, {"", {0, 100, 200, 120}, 0}});
    EXPECT_EQ(Texts(w), (std::vector<std::string>{"upper", "lower"})) << "in reading order, nothing for no text";

    // A tick's band: the texts drawn outside it left no ink and change nothing.
    const RECT band{0, 0, 200, 30};
    // The band covers y 0 to 30. "upper 2" falls inside it and replaces "upper"; "elsewhere" at y
    // 60 is clipped away, so "lower" stays although the same place was drawn to.
    Repaint(w, &band, {{"upper 2", {0, 0, 200, 30}, DT_LEFT}, {"elsewhere", {0, 60, 200, 90}, DT_LEFT}});
    EXPECT_EQ(Texts(w), (std::vector<std::string>{"upper 2", "lower"}));

    // A text the paint over it no longer draws is gone.
    Repaint(w, nullptr, {{"upper 3", {0, 0, 200, 30}, DT_LEFT}});
    EXPECT_EQ(Texts(w), (std::vector<std::string>{"upper 3"}));
}

TEST_F(ScreenTextTest, EachTextIsWhereItsInkIs) {
    HWND w = Painted({{"right", {0, 0, 200, 30}, DT_RIGHT},
                      {"centre", {0, 40, 200, 70}, DT_CENTER | DT_VCENTER},
                      {"a text far too long for its little line", {0, 80, 30, 100}, DT_LEFT | DT_END_ELLIPSIS}});
    const auto& lines = win16::qt::FramePeerOf(w)->DrawnTexts();
    ASSERT_EQ(lines.size(), 3u);
    // The three rectangles start at y 0, 40 and 80, so the reading order equals the order of
    // drawing and the indexes can be relied on.
    const RECT right = lines[0].rect, centre = lines[1].rect, cut = lines[2].rect;
    EXPECT_EQ(right.right, 200);
    EXPECT_GT(right.left, 100) << "a short text at the right end";
    // Both margins are measured from the edges of the rectangle, 0 and 200; equal margins mean
    // centred text.
    EXPECT_EQ(centre.left - 0, 200 - centre.right) << "centred";
    EXPECT_GT(centre.top, 40);
    EXPECT_LE(centre.bottom, 70);
    EXPECT_EQ(cut.right, 30) << "a cut text ends with its line";
    // The ellipsis changes only the ink: the rectangle stops at 30, but the recorded text stays
    // uncut.
    EXPECT_EQ(lines[2].text, "a text far too long for its little line") << "the reader gets it whole";
}

TEST_F(ScreenTextTest, TheClientAreaOffersEachLineAsStaticTextWithItsBounds) {
    HWND w = Painted({{"00:12:34", {10, 5, 190, 35}, DT_LEFT}, {"$7.50", {10, 40, 190, 70}, DT_LEFT}});
    MakeButton(w, 1, "&Start");
    Pump(20);
    QWidget* client = win16::qt::FramePeerOf(w)->ClientWidget();
    QAccessibleInterface* area = QAccessible::queryAccessibleInterface(client);
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->childCount(), 3) << "two lines, then the button";
    // This pointer is kept and used again after the repaint below, so the interface of a line has
    // to survive a change of its text.
    QAccessibleInterface* time = area->child(0);
    EXPECT_EQ(time->role(), QAccessible::StaticText);
    EXPECT_EQ(time->text(QAccessible::Name), QStringLiteral("00:12:34"));
    ASSERT_NE(time->textInterface(), nullptr);
    // The end offset is exclusive: 0 to 2 gives the first two characters.
    EXPECT_EQ(time->textInterface()->text(0, 2), QStringLiteral("00"));
    // Accessible rectangles are in screen coordinates, so the drawing position (10, 5) is mapped
    // through the client widget before comparing.
    EXPECT_EQ(time->rect().topLeft(), client->mapToGlobal(QPoint(10, 5))) << "on the screen, where it is drawn";
    EXPECT_GT(time->rect().width(), 0);
    EXPECT_LE(time->rect().height(), 30);
    EXPECT_EQ(area->indexOfChild(time), 0);
    EXPECT_EQ(time->parent(), area);
    EXPECT_EQ(area->child(1)->text(QAccessible::Name), QStringLiteral("$7.50"));
    EXPECT_EQ(area->child(2)->text(QAccessible::Name), QStringLiteral("Start")) << "named without its '&'";

    // One text now replaces two, which leaves one line and the button: two children.
    Repaint(w, nullptr, {{"00:12:35", {10, 5, 190, 35}, DT_LEFT}});
    EXPECT_EQ(area->childCount(), 2);
    EXPECT_EQ(time->text(QAccessible::Name), QStringLiteral("00:12:35")) << "the same line, read afresh";
}

// Fields and their labels as templates place them, in dialog units.
TEST(DialogLabels, AFieldIsLabelledByTheTextBeforeItOnItsLine) {
    // The last four numbers are x, y, width and height. LabelOfField takes the index in this
    // array, not the control's id: the field with id 4 is index 3.
    const DialogControlResource rate[] = {
        {"STATIC", 1, "&Title", WS_CHILD | SS_LEFT, 32, 9, 16, 9},
        {"STATIC", 2, "Hourly Rate $", WS_CHILD | SS_LEFT, 2, 23, 46, 9},
        {"STATIC", 3, "Far left", WS_CHILD | SS_LEFT, 0, 23, 2, 9},
        {"EDIT", 4, "", WS_CHILD, 49, 6, 126, 13},
        {"EDIT", 5, "", WS_CHILD, 49, 21, 37, 12},
        {"EDIT", 6, "", WS_CHILD, 49, 35, 37, 12},
        {"STATIC", 7, "after", WS_CHILD | SS_LEFT, 90, 35, 30, 9},
        {"STATIC", 8, "", WS_CHILD | SS_BLACKRECT, 40, 35, 8, 9},
    };
    const DialogResource dialog{"T", WS_POPUP, 0, 0, 180, 60, "Edit", rate, 8};
    EXPECT_EQ(win16::LabelOfField(dialog, 3), 0);
    // Both statics at y 23 lie left of this field at x 49: "Hourly Rate $" ends at 2 + 46 = 48,
    // "Far left" at 0 + 2 = 2, so index 1 wins.
    EXPECT_EQ(win16::LabelOfField(dialog, 4), 1) << "the nearest of two";
    EXPECT_EQ(win16::LabelOfField(dialog, 5), -1) << "not the text after it, nor a black frame";
    EXPECT_EQ(win16::LabelOfField(dialog, 0), -1) << "a static text is no field";
    // An index past the 8 controls gives -1, the same answer as a field without a label.
    EXPECT_EQ(win16::LabelOfField(dialog, 99), -1);
    EXPECT_FALSE(win16::IsOnlyField(dialog, 5));

    const DialogControlResource task[] = {{"EDIT", 1, "", WS_CHILD, 4, 4, 238, 12},
                                          {"BUTTON", IDOK, "OK", WS_CHILD, 4, 19, 36, 15}};
    const DialogResource taskDialog{"T", WS_POPUP, 0, 0, 245, 38, "Edit Task", task, 2};
    EXPECT_EQ(win16::LabelOfField(taskDialog, 0), -1);
    EXPECT_TRUE(win16::IsOnlyField(taskDialog, 0));
    // The button is not a field itself, even though the dialog has just one edit field.
    EXPECT_FALSE(win16::IsOnlyField(taskDialog, 1));
}

}  // namespace
