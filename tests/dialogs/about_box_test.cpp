/*
 * Drives the about box through the fixture's Run, which opens it and hands its window to a lambda;
 * the lambda stores what it sees and closes the box, and the expectations follow once Run has
 * returned. A separate test, which uses no window, checks AppName by starting this same binary
 * through hard links with other names. The parent passes the expected name in an environment
 * variable and reads the verdict from the child's exit status.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/about_box.h"
#include "dialogs/dialogs.h"
#include "support/program_fixture.h"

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
        // Neither Escape nor IDCANCEL may end the box, so it must still exist and still be the
        // active modal window after both. Return then closes it with IDOK, which lets Run come
        // back.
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

// Runs this test program again under another name; the copy checks its AppName.
TEST(AppName, IsTheExecutablesFileNameWithoutItsExtension) {
    // In the spawned copy the variable is set, so it checks its own name and returns here; without
    // this branch the copy would go on to spawn copies of itself.
    if (const char* expected = std::getenv("KBX_EXPECTED_APPNAME")) {
        LoadAppNameAndVersion();
        EXPECT_STREQ(AppName, expected);
        return;
    }
    struct Case {
        const char* folder;
        const char* file;
        const char* appName;
    };
    // The dot in the folder v1.2 must not be taken for the start of an extension. Names are cut at
    // 8 bytes: the last one has 9 before its extension, and byte 8 would split the fourth two-byte
    // letter, so 7 remain.
    const Case cases[] = {
        {"v1.2", "KBX.EXE", "KBX"},
        {"v1.2", "kobaltix", "kobaltix"},
        {"plain", "averylongname.bin", "averylon"},
        {"plain", "a\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.x", "a\xc3\xa9\xc3\xa9\xc3\xa9"},  // never half a character
    };
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    // The folder lies beside the executable because a hard link cannot cross file systems; the
    // process number keeps parallel runs apart.
    const std::filesystem::path root = self.parent_path() / ("appname-" + std::to_string(getpid()));
    for (const Case& c : cases) {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / c.folder);
        std::string copy = (root / c.folder / c.file).string();
        std::filesystem::create_hard_link(self, copy);
        std::string filter = "--gtest_filter=AppName.*", expected = std::string("KBX_EXPECTED_APPNAME=") + c.appName;
        std::vector<char*> argv = {copy.data(), filter.data(), nullptr};
        std::vector<char*> envp = {expected.data()};
        for (char** e = environ; *e; ++e) envp.push_back(*e);
        envp.push_back(nullptr);
        pid_t child;
        ASSERT_EQ(posix_spawn(&child, copy.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << copy;
    }
    std::filesystem::remove_all(root);
}

}  // namespace
