#include <string>

#include "dialogs/dialogs.h"
#include "program_fixture.h"

namespace {

class AboutBoxTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        LoadAppNameAndVersion();
    }
};

TEST_F(AboutBoxTest, ShowsTheProductAndItsVersion) {
    std::string product, version;
    Run(RunAboutBox, [&](HWND box) {
        product = ItemText(box, IDD_PRODUCT);
        version = ItemText(box, IDD_VERSION);
        ClickItem(box, IDOK);
    });
    EXPECT_STREQ(VersionText, "2.02");
    EXPECT_EQ(product, "Kobaltix");
    EXPECT_EQ(version, "Version 2.02");
}

TEST_F(AboutBoxTest, OnlyOkClosesIt) {
    bool openAfterEscape = false, openAfterCancel = false;
    int result = Run(RunAboutBox, [&](HWND box) {
        automation::PressKey(box, VK_ESCAPE);
        openAfterEscape = IsWindow(box) && automation::ActiveModal() == box;
        SendMessage(box, WM_COMMAND, IDCANCEL, 0);
        openAfterCancel = IsWindow(box) && automation::ActiveModal() == box;
        automation::PressKey(box, VK_RETURN);
    });
    EXPECT_TRUE(openAfterEscape);
    EXPECT_TRUE(openAfterCancel);
    EXPECT_EQ(result, IDOK);
}

}  // namespace
