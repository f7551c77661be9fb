// The timer's DDE topic follows its file: registered at start-up, moved by Save As,
// kept through a cancelled Open, gone with the window.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "support/app_fixture.h"
#include "support/claim_holder.h"

namespace {

HDDEDATA CALLBACK IgnoreAll(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) { return 0; }

// Whether a DDE client can open a conversation with the service KBX on this topic.
bool TopicServed(std::string topic) {
    std::transform(topic.begin(), topic.end(), topic.begin(), [](unsigned char c) { return std::toupper(c); });
    DWORD client = 0;
    if (DdeInitialize(&client, IgnoreAll, 0, 0) != DMLERR_NO_ERROR) return false;
    HSZ service = DdeCreateStringHandle(client, "KBX", CP_WINANSI);
    HSZ hszTopic = DdeCreateStringHandle(client, topic.c_str(), CP_WINANSI);
    HCONV conv = DdeConnect(client, service, hszTopic, nullptr);
    if (conv) DdeDisconnect(conv);
    DdeFreeStringHandle(client, service);
    DdeFreeStringHandle(client, hszTopic);
    DdeUninitialize(client);
    return conv != 0;
}

class DdeTopic : public TimerApp {};

TEST_F(DdeTopic, FollowsTheTimerFile) {
    const std::string job = Path("job.KBX"), other = Path("other.KBX");
    automation::AnswerMessageBoxes({IDYES});
    Start(job);
    EXPECT_TRUE(TopicServed(job));

    Command(IDM_OPEN);  // cancelled: withdrawn and registered again
    EXPECT_TRUE(TopicServed(job));

    automation::AnswerFileDialogs({other});
    Command(IDM_SAVEAS);
    EXPECT_TRUE(TopicServed(other));
    EXPECT_FALSE(TopicServed(job));

    Command(IDM_EXIT);
    EXPECT_TRUE(Quit());
    EXPECT_FALSE(TopicServed(other));
}

// A relative name is made full once, at start-up: the topic is the file's full path.
TEST_F(DdeTopic, RelativeNameServesTheFullPath) {
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(Path("").c_str()), 0);
    automation::AnswerMessageBoxes({IDYES});
    Start("job");
    EXPECT_EQ(chdir(previous), 0);
    EXPECT_STREQ(CurrentPath, Path("job.KBX").c_str());
    EXPECT_TRUE(TopicServed(Path("job.KBX")));
    EXPECT_FALSE(TopicServed("JOB.KBX"));

}

// ".." after a link is the link's folder's parent, as the shell has it: the file there
// is loaded, served and claimed under its real folder.
TEST_F(DdeTopic, DotDotThroughALinkNamesTheFileTheShellNames) {
    ASSERT_EQ(mkdir(Path("other").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("other/sub").c_str(), 0700), 0);
    ASSERT_EQ(symlink("other/sub", Path("ldir").c_str()), 0);
    TimerRecord record = DefaultRecord();
    std::strcpy(record.Title, "Through the link");
    record.ShowCommand = SW_SHOWNORMAL;
    WriteBytes(Path("other/x.KBX"), Image(record));
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(Path("").c_str()), 0);
    Start("ldir/../x");
    EXPECT_EQ(chdir(previous), 0);
    EXPECT_TRUE(automation::MessageBoxes().empty()) << automation::MessageBoxes()[0].text;
    EXPECT_STREQ(CurrentPath, Path("other/x.KBX").c_str());
    EXPECT_STREQ(Timer.Title, "Through the link");
    EXPECT_TRUE(TopicServed(Path("other/x.KBX")));
    EXPECT_FALSE(ClaimHolder(Path("other/x.KBX")).Held());
}

TEST_F(DdeTopic, UntitledTimerGetsItsTopicWithItsName) {
    Start("");
    EXPECT_FALSE(TopicServed(Path("named.KBX")));
    automation::AnswerFileDialogs({Path("named.KBX")});
    Command(IDM_SAVEAS);
    EXPECT_TRUE(TopicServed(Path("named.KBX")));
}

TEST_F(DdeTopic, ADeclinedFileNameIsNotServed) {
    const std::string declined = Path("declined.KBX"), chosen = Path("chosen.KBX");
    automation::AnswerMessageBoxes({IDNO});
    Start(declined);
    EXPECT_FALSE(TopicServed(declined));

    automation::AnswerFileDialogs({chosen});
    Command(IDM_SAVEAS);
    EXPECT_TRUE(TopicServed(chosen));
    EXPECT_FALSE(TopicServed(declined));
}

}  // namespace
