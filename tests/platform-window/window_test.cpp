/*
 * Checks when messages reach a window: the first WM_SIZE only on showing and before WM_PAINT, and
 * WM_COMMAND only once the queue is processed.
 */
#include "fixture.h"

TEST_F(WindowTest, FirstSizeComesAtShowBeforeThePaint) {
    HWND w = MakeWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(SeenOf(WM_SIZE).empty());
    ShowWindow(w, SW_SHOWNORMAL);
    // UpdateWindow forces the paint at once, so the order can be read without pumping.
    UpdateWindow(w);
    const auto order = Order({WM_SIZE, WM_PAINT});
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(order[1], static_cast<UINT>(WM_PAINT));
}

TEST_F(WindowTest, ClickedButtonSendsItsIdentifier) {
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    HWND b = MakeButton(w, 101, "S&tart");
    automation::Click(b);
    EXPECT_TRUE(SeenOf(WM_COMMAND).empty()) << "the click waits in the queue";
    automation::ProcessEvents();
    const auto commands = SeenOf(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, 101u);
}
