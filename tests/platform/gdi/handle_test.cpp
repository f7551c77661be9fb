// Handles of device contexts and drawing objects outlive what they named: a stale one
// is refused, and never reaches an object made after its own went.
#include "support/window_fixture.h"

class HandleTest : public WindowTest {};

TEST_F(HandleTest, StaleDeviceContextReachesNoNewerOne) {
    HWND w = MakeWindow();
    const HDC stale = GetDC(w);
    ASSERT_NE(stale, nullptr);
    ASSERT_EQ(ReleaseDC(w, stale), 1);
    const HDC fresh = GetDC(w);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, stale);
    EXPECT_EQ(SetBkMode(stale, TRANSPARENT), 0);
    EXPECT_EQ(SetTextColor(stale, RGB(255, 0, 0)), 0u);
    EXPECT_EQ(ReleaseDC(w, stale), 0);
    // The fresh one kept its defaults and is still there to release.
    EXPECT_EQ(SetBkMode(fresh, OPAQUE), OPAQUE);
    EXPECT_EQ(SetTextColor(fresh, 0), 0u);
    EXPECT_EQ(ReleaseDC(w, fresh), 1);
}

TEST_F(HandleTest, StaleDrawingObjectReachesNoNewerOne) {
    HWND w = MakeWindow();
    const HFONT stale = CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    ASSERT_TRUE(DeleteObject(stale));
    const HFONT fresh = CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    EXPECT_NE(fresh, stale);
    const HDC dc = GetDC(w);
    EXPECT_EQ(SelectObject(dc, stale), nullptr);
    EXPECT_FALSE(DeleteObject(stale));
    // The fresh font is neither selected nor deleted by the stale handle.
    const HGDIOBJ initial = SelectObject(dc, fresh);
    EXPECT_NE(initial, nullptr);
    EXPECT_NE(initial, fresh);
    SelectObject(dc, initial);
    ReleaseDC(w, dc);
    EXPECT_TRUE(DeleteObject(fresh));
}
