// The start-up: the command line handed to WinMain, and no desktop at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "win16.h"

namespace {
// Runs RunWinMain with a WinMain that notes its arguments in these two variables for the test to
// read. The program name and the option are left out of the command line, so "--x", "MY" and
// "WORK" arrive as "MY WORK".
std::string commandLine;
int showCommand = -1;
}  // namespace

int PASCAL WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdLine, int cmdShow) {
    commandLine = cmdLine;
    showCommand = cmdShow;
    // The 7 comes back only for a set instance and a null previous one, so a single result checks
    // both handles and the return path.
    return instance && !previous ? 7 : -1;
}

TEST(StartupTest, CommandLineIsTheArgumentsJoinedByBlanks) {
    char program[] = "kobaltix", my[] = "MY", work[] = "WORK", option[] = "--x";
    char* argv[] = {program, option, my, work, nullptr};
    EXPECT_EQ(RunWinMain(4, argv, 2), 7);
    EXPECT_EQ(commandLine, "MY WORK");
    EXPECT_EQ(showCommand, SW_SHOWNORMAL);
    EXPECT_EQ(RunWinMain(2, argv, 2), 7);
    EXPECT_EQ(commandLine, "");
}

TEST(StartupDeathTest, WithoutADisplayItSaysSoAndFails) {
    char program[] = "kobaltix";
    char* argv[] = {program, nullptr};
    // The block runs in a child process, so this process keeps its environment.
    EXPECT_EXIT(
        {
            unsetenv("QT_QPA_PLATFORM");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            std::exit(RunWinMain(1, argv, 1));
        },
        ::testing::ExitedWithCode(1), "needs a graphical desktop: no display found");
}
