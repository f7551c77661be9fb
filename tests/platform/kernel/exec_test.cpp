/*
 * Runs WinExec with calculator and notepad command lines and checks which program starts, with
 * which arguments, and what result comes back. KBX_CALCULATOR and KBX_EDITOR name the program to
 * use; without them it is looked for on PATH. Small scripts in a temporary folder take the place
 * of real programs, and automation::StartedPrograms gives the argument lists that were started.
 * That record outlives a single call, so it is cleared before each test and again between table
 * rows that compare it.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "win16/automation.h"

namespace {

using Argv = std::vector<std::string>;

// Sets an environment variable for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv, which may invalidate the pointer from getenv. An
        // unset variable leaves old_ empty, so the destructor removes it rather than setting it to
        // an empty string.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

class WinExecTest : public ::testing::Test {
protected:
    void SetUp() override { automation::ClearStartedPrograms(); }

    // A stand-in for a desktop program: it writes its arguments, one per line, to a file
    // that appears whole once they are all written.
    std::string Script(const std::string& name) {
        const std::string path = folder / name;
        const std::string args = folder / "args";
        // The quoted "$@" keeps an argument with blanks on one line. mv is named by its full path
        // because a test may have replaced PATH with the script folder.
        folder.Write(name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + args +
                               ".part && /bin/mv " + args + ".part " + args + "\n");
        chmod(path.c_str(), 0755);
        return path;
    }

    // What the started script received; it runs detached, so wait for it.
    std::string ReceivedArguments() {
        // The limit ends the wait if the script never runs, so the test cannot hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!std::filesystem::exists(folder / "args") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return folder.Read("args");
    }

    TempFolder folder;
};

TEST_F(WinExecTest, CalculatorIsStartedByNameInAnyCase) {
    const std::string calculator = Script("calc.sh");
    ScopedEnv env("KBX_CALCULATOR", calculator);
    for (const char* line : {"CALC.EXE", "calc.exe", "Calc"}) {
        automation::ClearStartedPrograms();
        EXPECT_EQ(WinExec(line, SW_SHOWNORMAL), 33u) << line;
        EXPECT_EQ(automation::StartedPrograms(), std::vector<Argv>{{calculator}}) << line;
    }
}

TEST_F(WinExecTest, CalculatorIsTheFirstOfTheListOnThePath) {
    Script("xcalc");
    const std::string kcalc = Script("kcalc");
    // Only the two scripts can be found on this PATH, so calculators installed on the machine do
    // not affect the choice.
    ScopedEnv path("PATH", folder.path());
    unsetenv("KBX_CALCULATOR");
    EXPECT_EQ(WinExec("CALC.EXE", SW_SHOWNORMAL), 33u);
    // Both scripts could run, so kcalc must come before xcalc in the list. It is recorded by its
    // bare name, not its path.
    EXPECT_EQ(automation::StartedPrograms(), std::vector<Argv>{{"kcalc"}});
}

TEST_F(WinExecTest, HostilePathReachesTheEditorAsOneUnchangedArgument) {
    const std::string editor = Script("editor.sh");
    ScopedEnv env("KBX_EDITOR", editor);
    const std::string marker = folder / "ran";
    // If a shell read this line, the semicolon, the $() or the backticks would each create the
    // marker file.
    const std::string path =
        "my logs/a \"b\" 'c'; touch " + marker + " $(touch " + marker + ") `touch " + marker + "` | & > x.log";
    EXPECT_EQ(WinExec(("NOTEPAD " + path).c_str(), SW_SHOWNORMAL), 33u);
    EXPECT_EQ(automation::StartedPrograms(), (std::vector<Argv>{{editor, path}}));
    EXPECT_EQ(ReceivedArguments(), path + "\n");
    // This check counts only after the wait above: before the editor has run, the marker would be
    // absent in any case.
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(WinExecTest, EditorArguments) {
    const std::string editor = Script("editor.sh");
    ScopedEnv env("KBX_EDITOR", editor);
    struct Case {
        const char* line;
        Argv argv;
    };
    // In the second row the first blank separates and the other stays in the name. In the third,
    // "./" still names the same file, but the argument no longer begins with a dash.
    const Case cases[] = {
        {"NOTEPAD KBX.LOG", {editor, "KBX.LOG"}},
        {"notepad.exe  two blanks", {editor, " two blanks"}},  // everything after the first blank
        {"NOTEPAD -e rm", {editor, "./-e rm"}},                // never an option
        {"NOTEPAD ", {editor}},                                // no log file named yet
        {"NOTEPAD", {editor}},
    };
    for (const Case& c : cases) {
        automation::ClearStartedPrograms();
        EXPECT_EQ(WinExec(c.line, SW_SHOWNORMAL), 33u) << c.line;
        EXPECT_EQ(automation::StartedPrograms(), std::vector<Argv>{c.argv}) << c.line;
    }
}

TEST_F(WinExecTest, NothingStartedIsAFailureBelow32) {
    folder.Write("plain.sh", "#!/bin/sh\n");  // not executable
    struct Case {
        const char* line;
        const char* variable;
        std::string program;
    };
    const Case cases[] = {
        {"SOL.EXE", nullptr, ""},
        {"", nullptr, ""},
        {"NOTEPAD KBX.LOG", "KBX_EDITOR", folder / "missing"},
        {"NOTEPAD KBX.LOG", "KBX_EDITOR", folder / "plain.sh"},
        {"CALC.EXE", "KBX_CALCULATOR", "no-such-calculator"},
    };
    for (const Case& c : cases) {
        // The variable is set only for rows that name one, and its old state returns at the end of
        // each row.
        std::optional<ScopedEnv> env;
        if (c.variable) env.emplace(c.variable, c.program);
        EXPECT_LT(WinExec(c.line, SW_SHOWNORMAL), 32u) << c.line << " " << c.program;
    }
    EXPECT_TRUE(automation::StartedPrograms().empty());
    EXPECT_LT(WinExec(nullptr, SW_SHOWNORMAL), 32u);
}

// A viewer that fails at once (an opener with nothing to open the file with) has shown
// nothing; one that keeps running, or ends well, has started.
TEST_F(WinExecTest, AViewerThatFailsAtOnceIsNotStarted) {
    struct Case {
        const char* body;
        bool started;
    };
    // The second script dies by a signal, so it has no exit code of its own. The last one also
    // fails, but a second later, when it already counts as started.
    const Case cases[] = {{"exit 4", false}, {"kill -9 $$", false}, {"exit 0", true}, {"sleep 1; exit 1", true}};
    for (const Case& c : cases) {
        const std::string path = folder / "viewer";
        folder.Write("viewer", std::string("#!/bin/sh\n") + c.body + "\n");
        chmod(path.c_str(), 0755);
        ScopedEnv editor("KBX_EDITOR", path);
        const UINT result = WinExec("NOTEPAD KBX.LOG", SW_SHOWNORMAL);
        if (c.started)
            EXPECT_GE(result, 32u) << c.body;
        else
            EXPECT_LT(result, 32u) << c.body;
    }
}

TEST_F(WinExecTest, NoProgramOnThePathIsFileNotFound) {
    ScopedEnv path("PATH", folder.path());
    unsetenv("KBX_CALCULATOR");
    unsetenv("KBX_EDITOR");
    // In WinExec's results 2 means that the file was not found.
    EXPECT_EQ(WinExec("CALC.EXE", SW_SHOWNORMAL), 2u);
    EXPECT_EQ(WinExec("NOTEPAD KBX.LOG", SW_SHOWNORMAL), 2u);
}

}  // namespace
