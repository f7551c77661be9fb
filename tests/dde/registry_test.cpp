// The registry's lists over the real DDEML: what InitializeDde registers, how items
// are added, replaced and withdrawn, the conversation list and the format helpers.
#include "dde/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dde/callback.h"
#include "support/dde_support.h"

namespace {

// Collects the names in list order, so that one comparison checks the items, their number and
// their sequence.
std::vector<std::string> ItemNames(const TopicRecord* topic) {
    std::vector<std::string> names;
    for (const ItemRecord* item = topic->items; item; item = item->next) names.push_back(item->name);
    return names;
}

std::vector<std::string> TopicNames() {
    std::vector<std::string> names;
    for (const TopicRecord* topic = TopicList; topic; topic = topic->next) names.push_back(topic->name);
    return names;
}

// Fills the renderer argument where a test looks only at the lists; no test here requests data
// from such an item.
HDDEDATA RenderNothing(WORD, HSZ, HSZ) { return 0; }

// Ended by 0, as format lists are here. It has static storage because the registry keeps the
// pointer rather than a copy, which the replacement test checks by address.
const WORD OemFormatList[] = {CF_OEMTEXT, 0};

class RegistryTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp skips the test body, so no test runs against a server that did not
    // start. TearDown still runs and clears the global lists for the next test.
    void SetUp() override { ASSERT_EQ(InitializeDde(NULL, "KBX", &id), 1); }
    void TearDown() override { ResetDdeServer(); }
    DWORD id = 0;
};

TEST_F(RegistryTest, InitializeDdeServesTheSystemTopic) {
    EXPECT_NE(id, 0u);
    EXPECT_EQ(id, DdeInstanceId);
    EXPECT_NE(ServiceHandle, 0u);
    EXPECT_EQ(TopicNames(), (std::vector<std::string>{"System"}));

    TopicRecord* system = FindTopicByName("system");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(ItemNames(system),
              (std::vector<std::string>{"Protocols", "SysItems", "Topics", "Formats", "TopicItemList"}));
    struct Case {
        const char* item;
        ItemRenderer renderer;
    };
    // SysItems and TopicItemList share one renderer, since on the System topic both name the same
    // list of items.
    const Case cases[] = {
        {"Protocols", RenderProtocols}, {"SysItems", RenderItemList},      {"Topics", RenderTopicList},
        {"Formats", RenderAllFormats},  {"TopicItemList", RenderItemList},
    };
    for (const Case& c : cases) {
        ItemRecord* item = FindItemByName(system, c.item);
        ASSERT_NE(item, nullptr) << c.item;
        EXPECT_EQ(item->renderer, c.renderer) << c.item;
        // Compares addresses: the item must point at the shared TextFormatList itself.
        EXPECT_EQ(item->formats, TextFormatList) << c.item;
        EXPECT_EQ(item->topic, system) << c.item;
    }
}

TEST_F(RegistryTest, LookupsByHandleIgnoreLetterCase) {
    HSZ lower = DdeCreateStringHandle(DdeInstanceId, "system", CP_WINANSI);
    HSZ item = DdeCreateStringHandle(DdeInstanceId, "TOPICS", CP_WINANSI);
    TopicRecord* system = FindTopicByHandle(lower);
    ASSERT_NE(system, nullptr);
    EXPECT_STREQ(system->name, "System");
    ASSERT_NE(FindItemByHandle(system, item), nullptr);
    EXPECT_STREQ(FindItemByHandle(system, item)->name, "Topics");
    // Each DdeCreateStringHandle call counts as one use of the handle and needs its own
    // DdeFreeStringHandle.
    DdeFreeStringHandle(DdeInstanceId, lower);
    DdeFreeStringHandle(DdeInstanceId, item);
}

TEST_F(RegistryTest, AddItemOnANewTopicCreatesItNewestFirst) {
    ItemRecord* total = AddItem("JOB", "Total", TextFormatList, RenderNothing);
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(TopicNames(), (std::vector<std::string>{"JOB", "System"}));
    // Items go in at the head of the list. A new topic first receives TopicItemList and then
    // Formats, so the caller's item ends up in front of both.
    EXPECT_EQ(ItemNames(TopicList), (std::vector<std::string>{"Total", "Formats", "TopicItemList"}));
    EXPECT_EQ(FindItemByName(TopicList, "Formats")->renderer, RenderTopicFormats);
    EXPECT_EQ(FindItemByName(TopicList, "TopicItemList")->renderer, RenderItemList);
    EXPECT_EQ(AddTopic("job"), TopicList);  // the existing topic, unchanged
    EXPECT_EQ(ItemNames(TopicList).size(), 3u);
}

TEST_F(RegistryTest, AddItemInAnotherLetterCaseReplacesTheItem) {
    ItemRecord* total = AddItem("JOB", "Total", TextFormatList, RenderNothing);
    AddItem("JOB", "Time", TextFormatList, RenderNothing);
    // Kept aside because the record is replaced in place: total and again are the same record, and
    // comparing their handles afterwards would compare a field with itself.
    HSZ handle = total->handle;

    ItemRecord* again = AddItem("job", "TOTAL", OemFormatList, RenderProtocols);
    EXPECT_EQ(again, total);
    EXPECT_EQ(again->formats, OemFormatList);
    EXPECT_EQ(again->renderer, RenderProtocols);
    EXPECT_EQ(again->handle, handle);
    EXPECT_STREQ(again->name, "Total");
    // Total keeps its place behind Time, so a replacement neither moves the item nor adds a second
    // one. Its first spelling stays as well, even though the new call wrote TOTAL.
    EXPECT_EQ(ItemNames(TopicList), (std::vector<std::string>{"Time", "Total", "Formats", "TopicItemList"}));
}

TEST_F(RegistryTest, WithdrawTopicRemovesOnlyThatTopic) {
    AddItem("OLDER", "Total", TextFormatList, RenderNothing);
    AddItem("MIDDLE", "Total", TextFormatList, RenderNothing);
    // With three topics, the first withdrawal unlinks a record from between two others and the
    // later one unlinks the head, which has to move TopicList itself.
    AddItem("NEWER", "Total", TextFormatList, RenderNothing);

    EXPECT_EQ(WithdrawTopic("NOT THERE"), 0);
    EXPECT_EQ(TopicNames(), (std::vector<std::string>{"NEWER", "MIDDLE", "OLDER", "System"}));

    EXPECT_EQ(WithdrawTopic("middle"), 1);
    EXPECT_EQ(TopicNames(), (std::vector<std::string>{"NEWER", "OLDER", "System"}));
    EXPECT_EQ(FindTopicByName("MIDDLE"), nullptr);
    ASSERT_NE(FindTopicByName("NEWER"), nullptr);
    ASSERT_NE(FindTopicByName("OLDER"), nullptr);
    // Items belong to their topic: OLDER keeps its Total although MIDDLE's item of the same name
    // has gone.
    EXPECT_NE(FindItemByName(FindTopicByName("OLDER"), "Total"), nullptr);

    EXPECT_EQ(WithdrawTopic("NEWER"), 1);  // the head of the list
    EXPECT_EQ(TopicNames(), (std::vector<std::string>{"OLDER", "System"}));
}

TEST_F(RegistryTest, RemoveItemNeedsTopicAndItem) {
    AddItem("JOB", "Total", TextFormatList, RenderNothing);
    AddItem("JOB", "Time", TextFormatList, RenderNothing);
    EXPECT_EQ(RemoveItem("NOT THERE", "Total"), 0);
    EXPECT_EQ(RemoveItem("JOB", "Cost"), 0);
    EXPECT_EQ(RemoveItem("JOB", "total"), 1);
    EXPECT_EQ(ItemNames(TopicList), (std::vector<std::string>{"Time", "Formats", "TopicItemList"}));
    // The item went with the call that spelt it in lower case, so a second removal finds nothing
    // and returns 0.
    EXPECT_EQ(RemoveItem("JOB", "Total"), 0);
}

TEST_F(RegistryTest, PostItemAdviseWithoutAnItemDoesNothing) { EXPECT_EQ(PostItemAdvise(NULL), 0); }

TEST_F(RegistryTest, ConversationsMatchHandleAndTopic) {
    HSZ job = DdeCreateStringHandle(DdeInstanceId, "JOB", CP_WINANSI);
    HSZ jobLower = DdeCreateStringHandle(DdeInstanceId, "job", CP_WINANSI);
    HSZ other = DdeCreateStringHandle(DdeInstanceId, "OTHER", CP_WINANSI);
    // The numbers 7, 8 and 9 are made up. The list only stores and compares them, so no real
    // conversation is needed.
    ASSERT_EQ(AddConversation(7, job), 1);
    ASSERT_EQ(AddConversation(8, other), 1);
    ASSERT_EQ(AddConversation(9, job), 1);

    EXPECT_EQ(FindConversationByTopic(jobLower)->conversation, 9u);  // newest first
    EXPECT_EQ(RemoveConversation(7, other), 0);
    EXPECT_EQ(RemoveConversation(0x10007, job), 0);  // all 32 bits count
    EXPECT_EQ(RemoveConversation(9, jobLower), 1);
    // With 9 gone, the search passes over 8, which belongs to the other topic, and reaches the
    // older conversation 7.
    EXPECT_EQ(FindConversationByTopic(job)->conversation, 7u);
    EXPECT_EQ(RemoveConversation(9, job), 0);
    EXPECT_EQ(RemoveConversation(7, job), 1);
    EXPECT_EQ(FindConversationByTopic(job), nullptr);
    EXPECT_EQ(FindConversationByTopic(other)->conversation, 8u);
    EXPECT_EQ(RemoveConversation(8, other), 1);
    EXPECT_EQ(ConversationList, nullptr);

    for (HSZ hsz : {job, jobLower, other}) DdeFreeStringHandle(DdeInstanceId, hsz);
}

TEST(FormatListTest, MergeKeepsFirstAppearanceWithinCapacity) {
    struct Case {
        std::vector<WORD> merged;
        std::vector<WORD> formats;
        int capacity;
        std::vector<WORD> expected;
    };
    // The capacity counts the closing 0, so 3 leaves room for two formats: TEXT takes DIB and
    // drops WAVE and RIFF. In the third case DIB is already present and the second TEXT is a
    // repeat, so only TEXT and WAVE are added.
    const Case cases[] = {
        {{CF_TEXT, 0}, {CF_TEXT, 0}, 128, {CF_TEXT, 0}},
        {{0}, {CF_TEXT, 0}, 128, {CF_TEXT, 0}},
        {{CF_DIB, 0}, {CF_TEXT, CF_DIB, CF_TEXT, CF_WAVE, 0}, 128, {CF_DIB, CF_TEXT, CF_WAVE, 0}},
        {{0}, {}, 128, {0}},
        {{CF_TEXT, 0}, {CF_DIB, CF_WAVE, CF_RIFF, 0}, 3, {CF_TEXT, CF_DIB, 0}},
        {{CF_TEXT, CF_DIB, 0}, {CF_WAVE, 0}, 3, {CF_TEXT, CF_DIB, 0}},
    };
    for (const Case& c : cases) {
        std::vector<WORD> merged = c.merged;
        // Pads with 0xFFFF, so a terminator that was not written shows up as a wrong value, not as
        // a lucky zero.
        merged.resize(128, 0xFFFF);
        std::vector<WORD> formats = c.formats;
        // Gives the empty case its terminator; for the others it is a second 0 behind the first,
        // which is not read.
        formats.push_back(0);
        MergeFormatList(merged.data(), c.capacity, formats.data());
        merged.resize(c.expected.size());
        EXPECT_EQ(merged, c.expected);
    }
}

TEST(FormatListTest, MergeStopsOneShortOfTheCapacity) {
    std::vector<WORD> formats;
    for (WORD f = 1; f <= 200; f++) formats.push_back(f);
    formats.push_back(0);
    WORD merged[MERGED_FORMAT_SLOTS] = {0};
    MergeFormatList(merged, MERGED_FORMAT_SLOTS, formats.data());
    // Of the 200 formats the first 127 fit, in slots 0 to 126, and slot 127 keeps the closing 0.
    EXPECT_EQ(merged[126], 127);
    EXPECT_EQ(merged[127], 0);
}

TEST(FormatListTest, MergeWithoutAListLeavesItAlone) {
    WORD merged[] = {CF_TEXT, 0};
    // A NULL on either side makes the merge a no-op: the first call must leave the list as it is,
    // and the second must not write through the missing target.
    MergeFormatList(merged, 2, NULL);
    MergeFormatList(NULL, 2, TextFormatList);
    EXPECT_EQ(merged[0], CF_TEXT);
    EXPECT_EQ(merged[1], 0);
}

TEST(FormatNameTest, StandardRegisteredAndUnknownFormats) {
    UINT link = RegisterClipboardFormat("Link");
    ASSERT_NE(link, 0u);
    struct Case {
        UINT format;
        const char* name;
    };
    // Standard formats are named without their CF_ prefix, registered ones by the text they were
    // registered with. 0xBEEF is neither and yields an empty string.
    const Case cases[] = {
        {CF_TEXT, "TEXT"},       {CF_METAFILEPICT, "METAFILEPICT"},
        {CF_OEMTEXT, "OEMTEXT"}, {CF_WAVE, "WAVE"},
        {link, "Link"},          {0xBEEF, ""},
    };
    for (const Case& c : cases) {
        char buffer[256];
        // With the buffer full of x, the empty name passes only if FormatName really writes a
        // terminator.
        memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(FormatName(static_cast<WORD>(c.format), buffer, sizeof buffer), buffer);
        EXPECT_STREQ(buffer, c.name) << c.format;
    }
}

}  // namespace
