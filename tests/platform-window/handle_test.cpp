// Handles of menus, device contexts and drawing objects outlive what they named: a
// stale one is refused, and never reaches an object made after its own went.
#include "fixture.h"

TEST_F(WindowTest, StaleMenuHandleReachesNoNewerMenu) {
    HWND first = MakeWindow();
    const HMENU stale = GetMenu(first);
    ASSERT_NE(stale, nullptr);
    DestroyWindow(first);
    const HMENU fresh = GetMenu(MakeWindow());
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, stale);
    EXPECT_EQ(GetMenuState(stale, 20, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(CheckMenuItem(stale, 20, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_EQ(GetMenuState(fresh, 20, MF_BYCOMMAND) & MF_CHECKED, 0u);
}

TEST_F(WindowTest, StaleDeviceContextReachesNoNewerOne) {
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

TEST_F(WindowTest, StaleDrawingObjectReachesNoNewerOne) {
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
