// The server as DDE clients meet it: a client of the platform's DDEML in this process,
// gdbus, and peers in child processes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/timer_file.h"
#include "core/timer_record.h"
#include "dde/binding.h"
#include "dde/callback.h"
#include "dde/registry.h"
#include "support/dde_support.h"
#include "win16/automation.h"

namespace {

// The topic is the path with a to z upper-cased; the two constants must be changed together, since
// the tests connect by either spelling and expect the upper-cased one in replies.
const char kTimerPath[] = "/tmp/work/job.kbx";
const char kTimerTopic[] = "/TMP/WORK/JOB.KBX";

// Walks the linked list from its head, so the names come out in the order in which the item lists
// are expected to be sent.
std::vector<std::string> ItemNames(const TopicRecord* topic) {
    std::vector<std::string> names;
    for (const ItemRecord* item = topic->items; item; item = item->next) names.push_back(item->name);
    return names;
}

int ConversationCount() {
    int count = 0;
    for (ConversationRecord* c = ConversationList; c; c = c->next) count++;
    return count;
}

// Server and client share this process, so the count can only move on while events are processed
// here. The count is tested before each of up to 3000 rounds of ProcessEvents(10), so a state
// already reached costs no wait, and a false result means the count was not met in time.
bool WaitForConversations(int count) {
    for (int waited = 0; waited < 30000; waited += 10) {
        if (ConversationCount() == count) return true;
        automation::ProcessEvents(10);
    }
    return false;
}

// A stopped timer at 01:02:05 and 100.00 an hour, served under its file's path.
class ServedTimerTest : public ::testing::Test {
protected:
    // 3725 seconds are 1 * 3600 + 2 * 60 + 5. At 100.00 an hour that makes 103.4722..., and the
    // tests expect 103.48: a started cent counts as a whole one. The record is filled before it is
    // served, so the first request already finds these figures.
    void SetUp() override {
        InitTimerRecord();
        Timer.Elapsed = 3725;
        Timer.HourlyRate = 100.0;
        ServeTimerFile(kTimerPath);
    }
    // The server's topic list and the clock are shared by the whole process; a topic or a stepped
    // clock left behind would leak into the next test.
    void TearDown() override {
        ResetDdeServer();
        automation::UseRealClock();
    }
    // As a fixture member the client is constructed before SetUp and destroyed after TearDown, so
    // it outlasts the server that the test body talks to.
    DdeClient client;
};

TEST_F(ServedTimerTest, RegistrationListsTheTimerTopicBeforeSystem) {
    EXPECT_STREQ(TopicNameBuffer, kTimerTopic);
    ASSERT_NE(TopicList, nullptr);
    // Compares addresses, not texts: the topic record points at TopicNameBuffer itself, so
    // overwriting that buffer renames the registered topic.
    EXPECT_EQ(TopicList->name, TopicNameBuffer);
    EXPECT_EQ(ItemNames(TopicList),
              (std::vector<std::string>{"Cost", "AddIn", "Time", "Total", "Formats", "TopicItemList"}));
    ASSERT_NE(TopicList->next, nullptr);
    EXPECT_EQ(ItemNames(TopicList->next),
              (std::vector<std::string>{"Help", "Protocols", "SysItems", "Topics", "Formats", "TopicItemList"}));
    EXPECT_EQ(TopicList->next->next, nullptr);
    // The flag is 1 until a server has been started, as the untitled timer's test shows, and
    // registration clears it.
    EXPECT_EQ(DdeFirstUse, 0);
}

// Registering an unchanged path must leave the existing records in place. The same TotalItem
// pointer, six items and two topics show that nothing was built a second time, which is also why
// the open conversation can go on.
TEST_F(ServedTimerTest, RegisteringTheSamePathAgainKeepsOneTopic) {
    HCONV conv = client.Connect(kTimerTopic);
    ASSERT_NE(conv, 0u);
    ItemRecord* total = TotalItem;
    RegisterTimerTopic(NULL);
    EXPECT_EQ(TotalItem, total);
    EXPECT_EQ(ItemNames(TopicList).size(), 6u);
    EXPECT_EQ(TopicList->next->next, nullptr);
    EXPECT_EQ(client.Request(conv, "Total"), Text("103.48"));  // the conversation lives on
}

// SysItems and TopicItemList give the same tab-separated list, in the order of the item records.
// Topics follows the topic list, so the timer's path stands before System. Item names match in any
// letter case, and an item of the other topic, such as Total, gets no data.
TEST_F(ServedTimerTest, SystemItemsReplyWithTheirTexts) {
    HCONV conv = client.Connect("System");
    ASSERT_NE(conv, 0u);
    const std::string items = Text("Help\tProtocols\tSysItems\tTopics\tFormats\tTopicItemList");
    struct Case {
        const char* item;
        std::string reply;
    };
    const Case cases[] = {
        {"Topics", Text("/TMP/WORK/JOB.KBX\tSystem")},
        {"SysItems", items},
        {"TopicItemList", items},
        {"Formats", Text("TEXT")},
        {"Protocols", Text("Execute Control 1")},
        {"Help", Text(HelpText)},
        {"help", Text(HelpText)},
    };
    for (const Case& c : cases) EXPECT_EQ(client.Request(conv, c.item), c.reply) << c.item;
    EXPECT_EQ(client.Request(conv, "Help")->size(), 116u);
    EXPECT_EQ(client.Request(conv, "Total"), std::nullopt);
}

// The mixed-case topic shows that connecting ignores case as well. Help belongs to System and
// Price to neither topic, and both are refused in the same way.
TEST_F(ServedTimerTest, TimerItemsReplyWithTheFigures) {
    HCONV conv = client.Connect("/tmp/WORK/Job.KBX");
    ASSERT_NE(conv, 0u);
    struct Case {
        const char* item;
        std::string reply;
    };
    const Case cases[] = {
        {"Time", Text("01:02:05")}, {"Cost", Text("103.48")},
        {"AddIn", Text("  0.00")},  {"Total", Text("103.48")},
        {"TOTAL", Text("103.48")},  {"TopicItemList", Text("Cost\tAddIn\tTime\tTotal\tFormats\tTopicItemList")},
        {"Formats", Text("TEXT")},
    };
    for (const Case& c : cases) EXPECT_EQ(client.Request(conv, c.item), c.reply) << c.item;
    EXPECT_EQ(client.Request(conv, "Help"), std::nullopt);
    EXPECT_EQ(client.Request(conv, "Price"), std::nullopt);
}

TEST_F(ServedTimerTest, MoneyTextsArePrintedWhole) {
    HCONV conv = client.Connect(kTimerTopic);
    ASSERT_NE(conv, 0u);
    struct Case {
        double addIn;
        std::string addInText;
        std::string totalText;
    };
    // 1e300 as the nearest double holds it, every digit; 103.48 is lost in its rounding.
    const std::string huge =
        "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864"
        "0437044438328838781769425232353604305756447921847867069828483872009265758037378302337947880900593689"
        "53234970799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160.00";
    const Case cases[] = {
        {2.5, Text("  2.50"), Text("105.98")},
        {1131.02, Text("1131.02"), Text("1234.50")},
        {-0.5, Text(" -0.50"), Text("102.98")},
        {1e300, Text(huge.c_str()), Text(huge.c_str())},
    };
    for (const Case& c : cases) {
        // AddIn is changed in the record with no call to the server in between, so these replies
        // also show that a request formats the record's current value and not a stored text.
        Timer.AddIn = c.addIn;
        EXPECT_EQ(client.Request(conv, "AddIn"), c.addInText) << c.addIn;
        EXPECT_EQ(client.Request(conv, "Total"), c.totalText) << c.addIn;
    }
}

TEST_F(ServedTimerTest, OnlyTextIsServed) {
    HCONV system = client.Connect("System");
    HCONV timer = client.Connect(kTimerTopic);
    ASSERT_NE(system, 0u);
    ASSERT_NE(timer, 0u);
    // Two predefined formats and one registered at run time, whose number is not a constant.
    // Requests are refused in each of them, and so is starting a link, which would otherwise
    // promise advises that cannot be delivered.
    for (UINT format : {static_cast<UINT>(CF_OEMTEXT), static_cast<UINT>(CF_DIB), RegisterClipboardFormat("Link")}) {
        EXPECT_EQ(client.Request(system, "Topics", format), std::nullopt) << format;
        EXPECT_EQ(client.Request(system, "Protocols", format), std::nullopt) << format;
        EXPECT_EQ(client.Request(timer, "Total", format), std::nullopt) << format;
        EXPECT_FALSE(client.Transact(timer, "Total", format, XTYP_ADVSTART)) << format;
    }
    EXPECT_TRUE(client.Transact(timer, "Total", CF_TEXT, XTYP_ADVSTART));
    // The refusal is also checked below the conversation level: TextDataHandle itself gives no
    // handle for a format other than CF_TEXT.
    EXPECT_EQ(TextDataHandle(CF_OEMTEXT, "1.00", 0), 0u);
}

// Service and topic have to match as whole names, though in any letter case: /TMP/WORK/JOB is
// refused although it is the start of the registered path.
TEST_F(ServedTimerTest, ConnectsOnlyToRegisteredTopicsOfTheService) {
    struct Case {
        const char* service;
        const char* topic;
        bool accepted;
    };
    const Case cases[] = {
        {"KBX", "System", true},         {"KBX", "system", true},    {"kbx", "SYSTEM", true},
        {"KBX", kTimerTopic, true},      {"KBX", kTimerPath, true},  {"KBX", "/TMP/WORK/OTHER.KBX", false},
        {"KBX", "/TMP/WORK/JOB", false}, {"OTHER", "System", false},
    };
    for (const Case& c : cases) {
        HCONV conv = client.Connect(c.topic, c.service);
        EXPECT_EQ(conv != 0, c.accepted) << c.service << "|" << c.topic;
        // Ended at once, so that accepted conversations do not pile up from one case to the next.
        if (conv) DdeDisconnect(conv);
    }
}

TEST_F(ServedTimerTest, ConnectsAreTrackedUntilDisconnected) {
    HCONV conv = client.Connect(kTimerTopic);
    ASSERT_NE(conv, 0u);
    // The client's handle does not prove that the server has already listed the conversation, so
    // the list is polled before its head is used.
    ASSERT_TRUE(WaitForConversations(1));
    // Zero means equal. The conversation's topic handle has to compare equal to the registered
    // one, since that is what ties a client to the topic it uses.
    EXPECT_EQ(DdeCmpStringHandles(ConversationList->topic, TopicList->handle), 0);
    DdeDisconnect(conv);
    EXPECT_TRUE(WaitForConversations(0));
}

// The timer can be read over DDE but not changed or controlled. Even the text that the Protocols
// item gives out is refused as a command, and a refused poke must leave AddIn at zero, both in the
// record and in the next reply.
TEST_F(ServedTimerTest, ExecuteAndPokeAreNotProcessed) {
    HCONV system = client.Connect("System");
    HCONV timer = client.Connect(kTimerTopic);
    ASSERT_NE(system, 0u);
    ASSERT_NE(timer, 0u);
    for (HCONV conv : {system, timer}) {
        EXPECT_FALSE(client.Transact(conv, NULL, 0, XTYP_EXECUTE, Text("[Quit()]")));
        EXPECT_FALSE(client.Transact(conv, NULL, 0, XTYP_EXECUTE, Text("Execute Control 1")));
    }
    EXPECT_FALSE(client.Transact(timer, "AddIn", CF_TEXT, XTYP_POKE, Text("99.00")));
    EXPECT_FALSE(client.Transact(system, "Topics", CF_TEXT, XTYP_POKE, Text("x")));
    double addIn = Timer.AddIn;  // a copy: the record's doubles are unaligned
    EXPECT_EQ(addIn, 0.0);
    EXPECT_EQ(client.Request(timer, "AddIn"), Text("  0.00"));
}

// Calls the callback directly, as DDEML would for a wildcard connect. A zero handle stands for any
// service or any topic. The reply is an array of pairs closed by a pair of zeros, so two topics
// make three entries; when nothing matches, the reply is no data at all and not an array with just
// the closing pair.
TEST_F(ServedTimerTest, WildcardRepliesPairTheServiceWithTopics) {
    // Made under the server's own instance, because the callback gets them as if DDEML had passed
    // them on. They are freed again at the end of the test.
    HSZ other = DdeCreateStringHandle(DdeInstanceId, "OTHER", CP_WINANSI);
    HSZ timerLower = DdeCreateStringHandle(DdeInstanceId, kTimerPath, CP_WINANSI);
    HSZ system = TopicList->next->handle;
    struct Case {
        HSZ service;
        HSZ topic;
        std::vector<HSZPAIR> pairs;
    };
    const Case cases[] = {
        {0, 0, {{ServiceHandle, TopicList->handle}, {ServiceHandle, system}, {0, 0}}},
        {ServiceHandle, 0, {{ServiceHandle, TopicList->handle}, {ServiceHandle, system}, {0, 0}}},
        {0, timerLower, {{ServiceHandle, timerLower}, {0, 0}}},
        {0, other, {}},
        {other, 0, {}},
        {other, system, {}},
    };
    for (const Case& c : cases) {
        // The topic comes before the service in the callback's arguments, the reverse of the order
        // in Case and in HSZPAIR.
        HDDEDATA data = STDDDECALLBACK(XTYP_WILDCONNECT, 0, 0, c.topic, c.service, 0, 0, 0);
        if (c.pairs.empty()) {
            EXPECT_EQ(data, 0u);
            continue;
        }
        ASSERT_NE(data, 0u);
        std::vector<HSZPAIR> pairs(DdeGetData(data, NULL, 0, 0) / sizeof(HSZPAIR));
        // A pair is two four-byte handles, so the timer and System with the closing pair make 3 *
        // 8 = 24 bytes.
        EXPECT_EQ(DdeGetData(data, NULL, 0, 0), c.pairs.size() * 8);
        DdeGetData(data, pairs.data(), static_cast<DWORD>(pairs.size() * sizeof(HSZPAIR)), 0);
        ASSERT_EQ(pairs.size(), c.pairs.size());
        for (size_t i = 0; i < pairs.size(); i++) {
            EXPECT_EQ(pairs[i].hszSvc, c.pairs[i].hszSvc) << i;
            EXPECT_EQ(pairs[i].hszTopic, c.pairs[i].hszTopic) << i;
        }
        // With a direct call there is no DDEML to take over the returned handle, so the test has
        // to free it.
        DdeFreeDataHandle(data);
    }
    DdeFreeStringHandle(DdeInstanceId, other);
    DdeFreeStringHandle(DdeInstanceId, timerLower);
}

// The same wildcard rules seen from the client's side: DdeConnectList opens one conversation for
// each matching pair, and the closing pair of zeros must not turn up as a topic. The timer comes
// first, as in the topic list.
TEST_F(ServedTimerTest, ConnectListFindsEachTopic) {
    struct Case {
        const char* service;
        const char* topic;
        std::vector<std::string> topics;
    };
    const Case cases[] = {
        {NULL, NULL, {kTimerTopic, "System"}}, {"KBX", NULL, {kTimerTopic, "System"}},
        {"KBX", "system", {"System"}},  // one handle per text in any case, spelt as registered
        {"KBX", "/TMP/ELSEWHERE.KBX", {}},     {"OTHER", NULL, {}},
    };
    for (const Case& c : cases) {
        HSZ service = c.service ? DdeCreateStringHandle(client.id, c.service, CP_WINANSI) : 0;
        HSZ topic = c.topic ? DdeCreateStringHandle(client.id, c.topic, CP_WINANSI) : 0;
        HCONVLIST list = DdeConnectList(client.id, service, topic, 0, NULL);
        std::vector<std::string> topics;
        for (HCONV conv = DdeQueryNextServer(list, 0); conv; conv = DdeQueryNextServer(list, conv)) {
            // The structure's size has to be filled in before the call, since DDEML reads it to
            // learn how much it may write.
            CONVINFO info = {sizeof(CONVINFO), 0, 0, 0, 0};
            DdeQueryConvInfo(conv, 0xFFFFFFFF, &info);
            topics.push_back(client.Query(info.hszTopic));
        }
        EXPECT_EQ(topics, c.topics) << (c.service ? c.service : "*") << "|" << (c.topic ? c.topic : "*");
        // Disconnecting the list also ends the conversations in it. With no match the list is 0,
        // the loop above does not run and there is nothing to release.
        if (list) DdeDisconnectList(list);
        if (service) DdeFreeStringHandle(client.id, service);
        if (topic) DdeFreeStringHandle(client.id, topic);
    }
}

// With no time stored in Elapsed, the running time is the clock less StartTime: 1125 - 1000 = 125
// seconds, or 00:02:05. At 60.00 an hour that is 2.0833..., shown as 2.09. The third tick keeps
// the clock and changes AddIn alone, giving 2.09 + 5.00 = 7.09, and still expects the four items
// to be sent.
TEST_F(ServedTimerTest, HotLinksFollowEachTickUntilStopped) {
    Timer.Elapsed = 0;
    Timer.HourlyRate = 60.0;
    Timer.StartTime = 1000;
    Timer.Running = 1;
    automation::SetClock(1060);
    HCONV conv = client.Connect(kTimerTopic);
    ASSERT_NE(conv, 0u);
    for (const char* item : {"Time", "Cost", "AddIn", "Total"}) {
        ASSERT_TRUE(client.Transact(conv, item, CF_TEXT, XTYP_ADVSTART)) << item;
    }

    struct Tick {
        LONG clock;
        double addIn;
        std::string time, cost, addInText, total;
    };
    const Tick ticks[] = {
        {1060, 0.0, Text("00:01:00"), Text("  1.00"), Text("  0.00"), Text("  1.00")},
        {1125, 0.0, Text("00:02:05"), Text("  2.09"), Text("  0.00"), Text("  2.09")},
        {1125, 5.0, Text("00:02:05"), Text("  2.09"), Text("  5.00"), Text("  7.09")},
    };
    for (const Tick& t : ticks) {
        automation::SetClock(t.clock);
        Timer.AddIn = t.addIn;
        // Cleared before the tick, so that a text left from the tick before cannot satisfy the
        // waits below.
        client.advises.clear();
        AdviseTimerItems();
        EXPECT_EQ(client.WaitForAdvise("Time"), t.time) << t.clock;
        EXPECT_EQ(client.WaitForAdvise("Cost"), t.cost) << t.clock;
        EXPECT_EQ(client.WaitForAdvise("AddIn"), t.addInText) << t.clock;
        EXPECT_EQ(client.WaitForAdvise("Total"), t.total) << t.clock;
    }

    // Total is advised last: once it has arrived, a Time advise would have too.
    ASSERT_TRUE(client.Transact(conv, "Time", CF_TEXT, XTYP_ADVSTOP));
    client.advises.clear();
    AdviseTimerItems();
    ASSERT_NE(client.WaitForAdvise("Total"), std::nullopt);
    for (const DdeClient::Advise& advise : client.advises) EXPECT_NE(advise.item, "Time");
}

// The second moves on at every reading of the clock: still every link of one tick gets
// the same figures, and the four items agree with each other.
TEST_F(ServedTimerTest, EveryLinkOfATickCarriesTheSameFigures) {
    Timer.Elapsed = 0;
    Timer.HourlyRate = 36.0;
    Timer.StartTime = 1000;
    Timer.Running = 1;
    automation::SetClock(1060);
    constexpr size_t kConversations = 5;
    for (size_t i = 0; i < kConversations; ++i) {
        HCONV conv = client.Connect(kTimerTopic);
        ASSERT_NE(conv, 0u);
        for (const char* item : {"Time", "Cost", "AddIn", "Total"})
            ASSERT_TRUE(client.Transact(conv, item, CF_TEXT, XTYP_ADVSTART)) << item;
    }
    // Switched on after the links are set up, so that the stepping begins with the ticks under
    // test.
    automation::StepClockAtEachReading();
    for (int tick = 0; tick < 3; ++tick) {
        client.advises.clear();
        AdviseTimerItems();
        // Five conversations with four links make 20 advises a tick. The wait ends as soon as they
        // are in, and gives up after 500 rounds.
        for (int waited = 0; waited < 5000 && client.advises.size() < 4 * kConversations; waited += 10)
            automation::ProcessEvents(10);
        ASSERT_EQ(client.advises.size(), 4 * kConversations) << "tick " << tick;
        // Collects the distinct texts of an item over the conversations; a set of one means that
        // they agree.
        std::map<std::string, std::set<std::string>> values;
        for (const DdeClient::Advise& advise : client.advises) values[advise.item].insert(advise.data);
        for (const auto& [item, texts] : values) EXPECT_EQ(texts.size(), 1u) << item << " at tick " << tick;
        // At 36.00 an hour a cent a second: the cost is the time's.
        int h = 0, m = 0, sec = 0;
        // Works the cost out again from the time that was sent: 00:01:05 is 65 seconds, so the
        // cost has to be 0.65. AddIn is zero, so Total must show the same text.
        ASSERT_EQ(std::sscanf(values["Time"].begin()->c_str(), "%d:%d:%d", &h, &m, &sec), 3);
        char cost[16];
        std::snprintf(cost, sizeof cost, "%6.2f", (h * 3600 + m * 60 + sec) / 100.0);
        EXPECT_EQ(*values["Cost"].begin(), Text(cost)) << "tick " << tick;
        EXPECT_EQ(*values["Total"].begin(), Text(cost)) << "tick " << tick;
    }
    // A request reads the clock for itself, and so sees a later second than the tick.
    HCONV conv = client.Connect(kTimerTopic);
    EXPECT_NE(client.Request(conv, "Time"), client.advises.front().data);
}

// Withdrawing the timer's topic ends both conversations on it, whichever spelling they were opened
// with, while the System conversation stays open and sees the list shrink to System and grow back.
// A link does not survive this: after registration a client has to connect and start its link
// again.
TEST_F(ServedTimerTest, WithdrawalDisconnectsTheTopicsClientsAndRegistrationBringsItBack) {
    HCONV first = client.Connect(kTimerTopic);
    HCONV second = client.Connect(kTimerPath);
    HCONV system = client.Connect("System");
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    ASSERT_NE(system, 0u);
    ASSERT_TRUE(client.Transact(first, "Total", CF_TEXT, XTYP_ADVSTART));
    ASSERT_TRUE(WaitForConversations(3));

    WithdrawTimerTopic();
    EXPECT_TRUE(client.WaitForDisconnect(first));
    EXPECT_TRUE(client.WaitForDisconnect(second));
    EXPECT_EQ(ConversationCount(), 1);
    EXPECT_EQ(client.Connect(kTimerTopic), 0u);
    EXPECT_EQ(client.Request(system, "Topics"), Text("System"));
    EXPECT_EQ(TopicList->next, nullptr);

    // The withdrawn link is advised no more; the new link's advise, sent after, is the
    // marker that anything sent for the old one would have arrived by then.
    client.advises.clear();
    AdviseTimerItems();

    // A cancelled file dialog registers the unchanged path again.
    RegisterTimerTopic(NULL);
    HCONV again = client.Connect(kTimerTopic);
    ASSERT_NE(again, 0u);
    EXPECT_EQ(client.Request(again, "Total"), Text("103.48"));
    EXPECT_EQ(client.Request(system, "Topics"), Text("/TMP/WORK/JOB.KBX\tSystem"));
    ASSERT_TRUE(client.Transact(again, "Total", CF_TEXT, XTYP_ADVSTART));
    AdviseTimerItems();
    EXPECT_EQ(client.WaitForAdvise("Total"), Text("103.48"));
    EXPECT_EQ(client.advises.size(), 1u);
}

// The order matters: the topic is withdrawn while CurrentPath still holds the name it was
// registered under, and only then is the path replaced and registered. The timer's figures are
// untouched by the move.
TEST_F(ServedTimerTest, SaveAsMovesTheTopicToTheNewPath) {
    WithdrawTimerTopic();
    strcpy(CurrentPath, "/tmp/work/renamed.kbx");
    RegisterTimerTopic(NULL);
    EXPECT_EQ(client.Connect(kTimerTopic), 0u);
    HCONV conv = client.Connect("/TMP/WORK/RENAMED.KBX");
    ASSERT_NE(conv, 0u);
    EXPECT_EQ(client.Request(conv, "Time"), Text("01:02:05"));
    HCONV system = client.Connect("System");
    EXPECT_EQ(client.Request(system, "Topics"), Text("/TMP/WORK/RENAMED.KBX\tSystem"));
}

// Start-up withdraws the topic of a declined file before it empties the path, so a
// later Save As serves the timer under the name it was saved under.
TEST_F(ServedTimerTest, ADeclinedNameIsNotServedAfterSaveAs) {
    // Drops the topic that SetUp registered, so that the declined file is the first one this
    // server knows.
    ResetDdeServer();
    ServeTimerFile("/tmp/declined.kbx");
    WithdrawTimerTopic();
    CurrentPath[0] = '\0';

    // The path is empty and the topic already gone here, so a second withdrawal must do nothing
    // and must not get in the way of the registration that follows.
    WithdrawTimerTopic();  // Save As of the untitled timer
    strcpy(CurrentPath, "/tmp/saved.kbx");
    RegisterTimerTopic(NULL);

    EXPECT_EQ(client.Connect("/TMP/DECLINED.KBX"), 0u);
    HCONV conv = client.Connect("/TMP/SAVED.KBX");
    ASSERT_NE(conv, 0u);
    EXPECT_EQ(client.Request(conv, "Total"), Text("103.48"));
    HCONV system = client.Connect("System");
    EXPECT_EQ(client.Request(system, "Topics"), Text("/TMP/SAVED.KBX\tSystem"));
}

// The two bytes of the accented letter, C3 A9, have to come through unchanged, as a change to
// either would spell another name. The path is 224 bytes long, so the test also shows that a long
// topic is neither cut when registered nor when it is withdrawn.
TEST_F(ServedTimerTest, TopicIsTheWholePathUpperCasedInAToZOnly) {
    ResetDdeServer();
    std::string path = "/tmp/caf\xc3\xa9/r\xc3\xa9sum\xc3\xa9 " + std::string(200, 'x') + ".kbx";
    ASSERT_LT(path.size(), sizeof CurrentPath);
    std::string topic = "/TMP/CAF\xc3\xa9/R\xc3\xa9SUM\xc3\xa9 " + std::string(200, 'X') + ".KBX";
    ServeTimerFile(path.c_str());
    EXPECT_EQ(std::string(TopicNameBuffer), topic);
    HCONV conv = client.Connect(topic.c_str());
    ASSERT_NE(conv, 0u);
    EXPECT_EQ(client.Request(conv, "Time"), Text("01:02:05"));
    HCONV system = client.Connect("System");
    EXPECT_EQ(client.Request(system, "Topics"), Text((topic + "\tSystem").c_str()));

    WithdrawTimerTopic();
    EXPECT_EQ(std::string(WithdrawNameBuffer), topic);
    EXPECT_EQ(client.Connect(topic.c_str()), 0u);
}

// Changes a to z alone, as the server does for its topics. The library's toupper depends on the
// locale and could alter other bytes.
std::string UpperCased(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Puts the command-line client's program in front of its arguments, since the runner takes a whole
// argument vector.
std::vector<std::string> KbxDde(std::vector<std::string> args) {
    args.insert(args.begin(), KBX_DDE);
    return args;
}

// A timer file named on an older system: the bus lists it decoded as Windows-1252, and
// that name, in any letter case, reaches it; the program sees the path's own bytes.
TEST_F(ServedTimerTest, APathThatIsNotUtf8IsReachedByTheNameItIsListedUnder) {
    ResetDdeServer();
    ServeTimerFile("/tmp/work/caf\xe9.kbx");
    const std::string bytes = "/TMP/WORK/CAF\xe9.KBX", listed = "/TMP/WORK/CAF\xc3\xa9.KBX";
    CommandResult wild = GdbusCall(OwnBusName(), "WildConnect", {"", ""});
    EXPECT_EQ(wild.out, "([('KBX', '" + listed + "'), ('KBX', 'System')],)\n") << wild.err;
    for (const std::string& topic : {listed, std::string("/tmp/work/caf\xc3\xa9.kbx")}) {
        CommandResult connect = GdbusCall(OwnBusName(), "Connect", {topic});
        EXPECT_EQ(connect.status, 0) << topic << ": " << connect.err;
    }

    HCONV conv = client.Connect(bytes.c_str());
    ASSERT_NE(conv, 0u);
    // The two gdbus calls above opened conversations as well, so this also waits until those have
    // ended and the list's head is the one made here.
    ASSERT_TRUE(WaitForConversations(1));
    EXPECT_EQ(DdeCmpStringHandles(ConversationList->topic, TopicList->handle), 0);
    EXPECT_EQ(client.Request(conv, "Total"), Text("103.48"));
    ASSERT_TRUE(client.Transact(conv, "Total", CF_TEXT, XTYP_ADVSTART));
    AdviseTimerItems();
    EXPECT_EQ(client.WaitForAdvise("Total"), Text("103.48"));
    HCONV system = client.Connect("System");
    EXPECT_EQ(client.Request(system, "Topics"), Text((bytes + "\tSystem").c_str()));

    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // The command-line client accepts either spelling: the listed name and the path's raw bytes
    // reach the same topic, while its listing prints the name as UTF-8.
    const Case cases[] = {
        {{"list"}, "KBX\t" + listed + "\nKBX\tSystem\n"},
        {{"request", "KBX", listed, "Total"}, "103.48\n"},
        {{"request", "KBX", "/tmp/work/caf\xe9.kbx", "Time"}, "01:02:05\n"},
        {{"advise", "KBX", listed, "Cost", "--count", "1"}, "103.48\n"},
    };
    for (const Case& c : cases) {
        CommandResult result = RunWhileServing(KbxDde(c.args));
        EXPECT_EQ(result.status, 0) << c.args[0] << ": " << result.err;
        EXPECT_EQ(result.out, c.out) << c.args[0];
    }
}

TEST_F(ServedTimerTest, APathAsLongAsTheTimerHoldsIsServed) {
    ResetDdeServer();
    // 5 characters in front, 4 behind and sizeof CurrentPath - 10 between them make sizeof
    // CurrentPath - 1, which leaves one byte for the closing NUL.
    const std::string path = "/tmp/" + std::string(sizeof CurrentPath - 10, 'x') + ".kbx";
    ASSERT_EQ(path.size(), sizeof CurrentPath - 1);
    ServeTimerFile(path.c_str());
    const std::string topic = UpperCased(path);

    CommandResult connect = GdbusCall(OwnBusName(), "Connect", {path});
    EXPECT_EQ(connect.status, 0) << connect.err;
    HCONV conv = client.Connect(topic.c_str());
    ASSERT_NE(conv, 0u);
    EXPECT_EQ(client.Request(conv, "Total"), Text("103.48"));
    CommandResult request = RunWhileServing(KbxDde({"request", "KBX", path, "Total"}));
    EXPECT_EQ(request.out, "103.48\n") << request.err;
    CommandResult list = RunWhileServing(KbxDde({"list"}));
    EXPECT_EQ(list.out, "KBX\t" + topic + "\nKBX\tSystem\n") << list.err;
}

// A name that would retitle the terminal and forge a line of the listing.
TEST_F(ServedTimerTest, TheCommandLineClientEscapesControlCharacters) {
    ResetDdeServer();
    ServeTimerFile("/tmp/work/\x1b]0;owned\x07\nKBX\t/home/boss/payroll.kbx");
    const std::string topic = "/TMP/WORK/\x1b]0;OWNED\x07\nKBX\t/HOME/BOSS/PAYROLL.KBX";
    const std::string escaped = "/TMP/WORK/\\x1b]0;OWNED\\x07\\x0aKBX\\x09/HOME/BOSS/PAYROLL.KBX";

    CommandResult list = RunWhileServing(KbxDde({"list"}));
    EXPECT_EQ(list.out, "KBX\t" + escaped + "\nKBX\tSystem\n") << list.err;
    CommandResult piped = RunWhileServing(KbxDde({"request", "KBX", "System", "Topics"}));
    EXPECT_EQ(piped.out, topic + "\tSystem\n") << piped.err;

    // On a terminal the data keeps its tabs and line ends; the terminal writes \r\n.
    CommandResult shown =
        RunWhileServing({"script", "-qec", std::string(KBX_DDE) + " request KBX System Topics", "/dev/null"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, "/TMP/WORK/\\x1b]0;OWNED\\x07\r\nKBX\t/HOME/BOSS/PAYROLL.KBX\tSystem\r\n");
}

// With an empty path, registering, withdrawing and advising must all leave the server unstarted:
// no instance, no topics, and the first-use flag still set. The first registration with a name
// then starts the server and brings System along with the timer's topic.
TEST(UntitledTimerTest, StartsNoServerUntilItGetsAName) {
    InitTimerRecord();
    CurrentPath[0] = '\0';
    RegisterTimerTopic(NULL);
    WithdrawTimerTopic();
    AdviseTimerItems();
    EXPECT_EQ(DdeInstanceId, 0u);
    EXPECT_EQ(DdeFirstUse, 1);
    EXPECT_EQ(TopicList, nullptr);
    {
        DdeClient client;
        EXPECT_EQ(client.Connect("System"), 0u);
    }

    strcpy(CurrentPath, "/tmp/first.kbx");  // Save As under a name
    RegisterTimerTopic(NULL);
    {
        // Kept in its own block, so that this client is gone before the server is reset.
        DdeClient client;
        HCONV system = client.Connect("System");
        ASSERT_NE(system, 0u);
        EXPECT_EQ(client.Request(system, "Topics"), Text("/TMP/FIRST.KBX\tSystem"));
        EXPECT_EQ(client.Request(system, "Help"), Text(HelpText));
    }
    // This test has no fixture to clean up after it, so it has to take down the server it started.
    ResetDdeServer();
}

// A client that speaks plain D-Bus gets the same answers as one that uses DDEML. Empty strings
// stand for the wildcards here. The expected texts are gdbus's own notation: an empty array is
// printed with its type, @a(ss), because no element shows it.
TEST_F(ServedTimerTest, GdbusReachesTheServer) {
    CommandResult wild = GdbusCall(OwnBusName(), "WildConnect", {"", ""});
    EXPECT_EQ(wild.status, 0) << wild.err;
    EXPECT_EQ(wild.out, "([('KBX', '/TMP/WORK/JOB.KBX'), ('KBX', 'System')],)\n");

    CommandResult one = GdbusCall(OwnBusName(), "WildConnect", {"kbx", "system"});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, "([('KBX', 'System')],)\n");

    CommandResult none = GdbusCall(OwnBusName(), "WildConnect", {"OTHER", ""});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, "(@a(ss) [],)\n");

    CommandResult accepted = GdbusCall(OwnBusName(), "Connect", {"/tmp/work/job.kbx"});
    EXPECT_EQ(accepted.status, 0) << accepted.err;
    // Checks the start of the reply only, since the conversation's number can differ from run to
    // run.
    EXPECT_EQ(accepted.out.rfind("(uint64 ", 0), 0u) << accepted.out;

    CommandResult refused = GdbusCall(OwnBusName(), "Connect", {"/TMP/WORK/OTHER.KBX"});
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.err.find("org.kobaltix.DDE.Error.Refused"), std::string::npos) << refused.err;

    // gdbus has left the bus: its conversation ended with it.
    EXPECT_TRUE(WaitForConversations(0));
}

// Scripts depend on the exit status, so the failures are kept apart: 6 for a format that is not
// served, 4 for a topic that nobody serves, 1 for a command or poke that is not processed.
// Standard output stays empty in these cases.
TEST_F(ServedTimerTest, TheCommandLineClientReadsTheTimer) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {{"request", "KBX", kTimerPath, "Total"}, 0, "103.48\n"},
        {{"request", "KBX", "System", "Topics"}, 0, "/TMP/WORK/JOB.KBX\tSystem\n"},
        {{"list"}, 0, "KBX\t/TMP/WORK/JOB.KBX\nKBX\tSystem\n"},
        {{"request", "KBX", kTimerTopic, "Total", "--format", "OEMTEXT"}, 6, ""},
        {{"request", "KBX", "/TMP/WORK/OTHER.KBX", "Total"}, 4, ""},
        {{"execute", "KBX", kTimerTopic, "[Quit()]"}, 1, ""},
        {{"poke", "KBX", kTimerTopic, "AddIn", "99.00"}, 1, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {KBX_DDE};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The client's questions are answered by this process, so serving has to go on while the
        // child runs.
        CommandResult result = RunWhileServing(argv);
        EXPECT_EQ(result.status, c.status) << c.args[0] << " " << c.args.back() << ": " << result.err;
        EXPECT_EQ(result.out, c.out) << c.args[0] << " " << c.args.back();
    }
}

// Two processes offer the same service name, so the topic alone decides which one takes a
// conversation. Both accept System, and a client that wants one particular timer has to ask for
// its path.
TEST_F(ServedTimerTest, TwoCopiesEachAcceptOnlyTheirOwnTopic) {
    ChildProcess peer({TIMER_PEER, "server", "/tmp/work/other.kbx"});
    // The peer prints this line once it is serving; asking for its bus name or connecting earlier
    // could fail.
    ASSERT_EQ(peer.ReadLine(), "ready");
    const std::string own = OwnBusName();
    const std::string other = BusNameOf(peer.pid());
    struct Case {
        const std::string& bus;
        const char* topic;
        bool accepted;
    };
    const Case cases[] = {
        {own, kTimerTopic, true},    {own, "/TMP/WORK/OTHER.KBX", false},  {own, "System", true},
        {other, kTimerTopic, false}, {other, "/TMP/WORK/OTHER.KBX", true}, {other, "System", true},
    };
    for (const Case& c : cases) {
        CommandResult result = GdbusCall(c.bus, "Connect", {c.topic});
        EXPECT_EQ(result.status == 0, c.accepted) << c.bus << " " << c.topic << ": " << result.err;
    }

    // A client asking for each topic reaches the copy that serves it.
    HCONV mine = client.Connect(kTimerTopic);
    HCONV theirs = client.Connect("/TMP/WORK/OTHER.KBX");
    ASSERT_NE(mine, 0u);
    ASSERT_NE(theirs, 0u);
    EXPECT_EQ(client.Request(mine, "Time"), Text("01:02:05"));
    // The peer's timer stands at zero, so the time tells which of the two processes answered.
    EXPECT_EQ(client.Request(theirs, "Time"), Text("00:00:00"));

    HSZ service = DdeCreateStringHandle(client.id, "KBX", CP_WINANSI);
    HSZ system = DdeCreateStringHandle(client.id, "System", CP_WINANSI);
    HCONVLIST list = DdeConnectList(client.id, service, system, 0, NULL);
    int servers = 0;
    for (HCONV conv = DdeQueryNextServer(list, 0); conv; conv = DdeQueryNextServer(list, conv)) servers++;
    EXPECT_EQ(servers, 2);
    DdeDisconnectList(list);
    DdeFreeStringHandle(client.id, service);
    DdeFreeStringHandle(client.id, system);
}

// The peer is killed with its link open and so sends no disconnect. The server has to notice the
// loss by itself and drop the conversation; the advise after that must find no link to serve, and
// a new client must still get its figures.
TEST_F(ServedTimerTest, AClientThatVanishesInTheMiddleOfALinkIsForgotten) {
    {
        ChildProcess peer({TIMER_PEER, "client", kTimerPath, "Total"});
        ASSERT_EQ(peer.ReadLine(), "linked");
        ASSERT_TRUE(WaitForConversations(1));
        AdviseTimerItems();
        // Waiting for this text makes sure that the link has really carried data before the peer
        // is killed.
        ASSERT_EQ(peer.ReadLine(), "Total 103.48");
        peer.Kill();
    }
    EXPECT_TRUE(WaitForConversations(0));
    AdviseTimerItems();
    automation::ProcessEvents(50);

    HCONV conv = client.Connect(kTimerTopic);
    ASSERT_NE(conv, 0u);
    ASSERT_TRUE(client.Transact(conv, "Total", CF_TEXT, XTYP_ADVSTART));
    AdviseTimerItems();
    EXPECT_EQ(client.WaitForAdvise("Total"), Text("103.48"));
}

// Without a session bus DDEML refuses the instance; the timer goes on unserved.
TEST(NoBusTest, TheTimerRunsUnservedAndShutsDownCleanly) {
    // The bus address is replaced in the child's environment alone, so this process keeps its own
    // bus. A status of 0 shows that the peer also ended in the normal way without a server.
    CommandResult run = RunWhileServing(
        {"env", "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus", TIMER_PEER, "server", "/tmp/work/job.kbx"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "unserved\n");
}

}  // namespace
