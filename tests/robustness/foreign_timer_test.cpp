// What a timer file from someone else can put into the log and the viewer's command:
// its task cannot add lines to the log, and its log path reaches the viewer as a file.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "log/log.h"
#include "support/program_fixture.h"

namespace {

using ForeignTimer = ProgramTest;

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST_F(ForeignTimer, TaskLineBreaksDoNotSplitTheLogLine) {
    char folder[] = "/tmp/kbx-foreign-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string log = std::string(folder) + "/job.log";
    Timer.LoggingOn = 1;
    std::snprintf(Timer.LogFileName, LOG_PATH_SIZE, "%s", log.c_str());
    TrustLogPath(Timer.LogFileName);
    std::snprintf(Timer.Task, sizeof Timer.Task, "review\r\nssh-ed25519 AAAA intruder\nend\r");

    LogEvent("Start");
    const std::string line = Contents(log);
    unlink(log.c_str());
    rmdir(folder);
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    EXPECT_NE(line.find("\treview  ssh-ed25519 AAAA intruder end \r\n"), std::string::npos) << line;
}

// The viewer gets the shown path; one that it could take for an option, a command or
// an address goes as "./path", the same file.
TEST_F(ForeignTimer, LogPathReachesTheViewerAsAFile) {
    struct Case {
        const char* shown;
        const char* argument;
    };
    const Case cases[] = {
        {"/home/me/job.log", "/home/me/job.log"},
        {"job.log", "job.log"},
        {"-e rm job.log", "./-e rm job.log"},
        {"+!touch /tmp/kbx-ran", "./+!touch /tmp/kbx-ran"},
        {"https://example.com/job.log", "./https://example.com/job.log"},
        {"C:\\WORK\\JOB.LOG", "./C:\\WORK\\JOB.LOG"},
        {"logs/a:b.log", "logs/a:b.log"},
    };
    setenv("KBX_EDITOR", "true", 1);
    for (const Case& c : cases) {
        automation::ClearStartedPrograms();
        Run(RunLoggingDialog, [&](HWND dialog) {
            SetDlgItemText(dialog, IDD_LOGPATH, c.shown);
            ClickItem(dialog, IDD_VIEWLOG);
            ClickItem(dialog, IDCANCEL);
        });
        ASSERT_EQ(automation::StartedPrograms().size(), 1u) << c.shown;
        EXPECT_EQ(automation::StartedPrograms()[0], (std::vector<std::string>{"true", c.argument})) << c.shown;
    }
    unsetenv("KBX_EDITOR");
}

}  // namespace
