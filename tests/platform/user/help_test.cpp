/*
 * Checks what WinHelp returns for its commands, what the help window then shows and what the
 * automation records. The fixture gives the program a resource table with one help page and
 * empties the record before each test. The tests then call WinHelp and read the results back
 * through automation::HelpWindow and automation::HelpRequests.
 */
#include <string>

#include <gtest/gtest.h>

#include "kernel/module.h"
#include "win16.h"
#include "win16/automation.h"

namespace {

class WinHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetResourceTable(win16::ProgramInstance(), &table);
        automation::ClearHelpRequests();
    }
    // The window is closed first, so that the next test starts without one. The table is a member
    // handed over by address, so it is taken back before the fixture is destroyed.
    void TearDown() override {
        WinHelp(nullptr, "KBX.HLP", HELP_QUIT, 0);
        SetResourceTable(win16::ProgramInstance(), nullptr);
    }

    // Only the help page is filled in; its title element is what the window must show as its
    // title.
    ResourceTable table{nullptr,
                        0,
                        nullptr,
                        0,
                        nullptr,
                        0,
                        nullptr,
                        0,
                        nullptr,
                        0,
                        "<html><head><title>Kobaltix Help</title></head><body><h1>Contents</h1>"
                        "<p>The timer counts.</p></body></html>"};
};

TEST_F(WinHelpTest, CommandsOpenSearchAndCloseTheWindow) {
    EXPECT_TRUE(WinHelp(nullptr, "KBX.HLP", HELP_CONTENTS, 0));
    auto state = automation::HelpWindow();
    EXPECT_TRUE(state.shown);
    EXPECT_FALSE(state.searchFocused);
    EXPECT_EQ(state.title, "Kobaltix Help");

    // An empty key opens the search with nothing looked up; the page stays the same.
    EXPECT_TRUE(WinHelp(nullptr, "KBX.HLP", HELP_PARTIALKEY, reinterpret_cast<uintptr_t>("")));
    state = automation::HelpWindow();
    EXPECT_TRUE(state.shown);
    EXPECT_TRUE(state.searchFocused);
    EXPECT_EQ(state.title, "Kobaltix Help");

    EXPECT_TRUE(WinHelp(nullptr, nullptr, HELP_HELPONHELP, 0));
    EXPECT_EQ(automation::HelpWindow().title, "How to Use Help");

    EXPECT_TRUE(WinHelp(nullptr, "KBX.HLP", HELP_QUIT, 0));
    EXPECT_FALSE(automation::HelpWindow().shown);

    // Every call is recorded in order, the closing one included, and a null file name is recorded
    // as an empty string.
    const auto& requests = automation::HelpRequests();
    ASSERT_EQ(requests.size(), 4u);
    const struct {
        const char* file;
        UINT command;
    } expected[] = {
        {"KBX.HLP", HELP_CONTENTS}, {"KBX.HLP", HELP_PARTIALKEY}, {"", HELP_HELPONHELP}, {"KBX.HLP", HELP_QUIT}};
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].file, expected[i].file) << i;
        EXPECT_EQ(requests[i].command, expected[i].command) << i;
        EXPECT_EQ(requests[i].key, "") << i;
    }
}

// Closing without a window succeeds and the unsupported command returns FALSE, yet both are
// recorded.
TEST_F(WinHelpTest, QuitWithoutAWindowAndUnknownCommandsChangeNothing) {
    EXPECT_TRUE(WinHelp(nullptr, "KBX.HLP", HELP_QUIT, 0));
    EXPECT_FALSE(WinHelp(nullptr, "KBX.HLP", HELP_CONTEXT, 7));
    EXPECT_FALSE(automation::HelpWindow().shown);
    EXPECT_EQ(automation::HelpRequests().size(), 2u);
}

// The title stays the same under another file name, because the page comes from the resource
// table.
TEST_F(WinHelpTest, ContentsAfterQuitOpensANewWindow) {
    WinHelp(nullptr, "KBX.HLP", HELP_CONTENTS, 0);
    WinHelp(nullptr, "KBX.HLP", HELP_QUIT, 0);
    WinHelp(nullptr, "OTHER.HLP", HELP_CONTENTS, 0);
    EXPECT_TRUE(automation::HelpWindow().shown);
    EXPECT_EQ(automation::HelpWindow().title, "Kobaltix Help");
}

}  // namespace
