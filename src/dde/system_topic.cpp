// The renderers of the System topic and of every topic's TopicItemList and Formats:
// lists of names joined by single TABs and ended by one zero byte.
#include "dde/callback.h"
#include "dde/registry.h"

#define FORMAT_NAME_SIZE 256

static const char ProtocolsText[] = "Execute Control 1";

// Each name is appended after a TAB unless it is the first.
static void AppendName(HDDEDATA data, DWORD* offset, LPCSTR name) {
    static const char tab = '\t';
    // The offset is both the length so far and the test for the first name. For Help and then
    // Protocols it goes from 0 to 4, to 5 after the TAB, and to 14.
    if (*offset) {
        DdeAddData(data, &tab, 1, *offset);
        *offset += 1;
    }
    DWORD length = static_cast<DWORD>(lstrlen(name));
    DdeAddData(data, name, length, *offset);
    *offset += length;
}

static void EndText(HDDEDATA data, DWORD offset) {
    static const char zero = '\0';
    // The zero byte lands just after the last name, so an empty list still gives a valid empty
    // string.
    DdeAddData(data, &zero, 1, offset);
}

static HDDEDATA NewText(WORD format, HSZ item) {
    // Starts with no bytes; each DdeAddData call extends the data at the offset it is given.
    return DdeCreateDataHandle(DdeInstanceId, NULL, 0, 0, item, format, 0);
}

HDDEDATA RenderTopicList(WORD format, HSZ, HSZ item) {
    HDDEDATA data = NewText(format, item);
    DWORD offset = 0;
    // The list runs newest first, so an open timer's topic comes before System.
    for (TopicRecord* topic = TopicList; topic; topic = topic->next) AppendName(data, &offset, topic->name);
    EndText(data, offset);
    return data;
}

HDDEDATA RenderItemList(WORD format, HSZ topicHandle, HSZ item) {
    TopicRecord* topic = FindTopicByHandle(topicHandle);
    // The reply depends on the topic asked about, so one renderer serves the TopicItemList of
    // every topic as well as SysItems.
    if (!topic) return 0;
    HDDEDATA data = NewText(format, item);
    DWORD offset = 0;
    for (ItemRecord* entry = topic->items; entry; entry = entry->next) AppendName(data, &offset, entry->name);
    EndText(data, offset);
    return data;
}

static HDDEDATA FormatListText(const WORD* merged, WORD format, HSZ item) {
    char name[FORMAT_NAME_SIZE];
    HDDEDATA data = NewText(format, item);
    DWORD offset = 0;
    // One name buffer is enough, because AppendName copies the text into the data before the next
    // FormatName overwrites it.
    for (; *merged; merged++) AppendName(data, &offset, FormatName(*merged, name, sizeof name));
    EndText(data, offset);
    return data;
}

HDDEDATA RenderAllFormats(WORD format, HSZ, HSZ item) {
    // MergeFormatList finds the end by the first 0, so the array must start zeroed to count as an
    // empty list. If all items offer only CF_TEXT, the merged list has one entry and the reply is
    // TEXT plus the zero byte, 5 bytes.
    WORD merged[MERGED_FORMAT_SLOTS] = {0};
    for (TopicRecord* topic = TopicList; topic; topic = topic->next) {
        for (ItemRecord* entry = topic->items; entry; entry = entry->next) {
            MergeFormatList(merged, MERGED_FORMAT_SLOTS, entry->formats);
        }
    }
    return FormatListText(merged, format, item);
}

HDDEDATA RenderTopicFormats(WORD format, HSZ topicHandle, HSZ item) {
    TopicRecord* topic = FindTopicByHandle(topicHandle);
    if (!topic) return 0;
    WORD merged[MERGED_FORMAT_SLOTS] = {0};
    for (ItemRecord* entry = topic->items; entry; entry = entry->next) {
        MergeFormatList(merged, MERGED_FORMAT_SLOTS, entry->formats);
    }
    return FormatListText(merged, format, item);
}

HDDEDATA RenderProtocols(WORD, HSZ, HSZ item) {
    // sizeof counts the closing NUL, so 17 characters are sent as 18 bytes. The format is fixed
    // because this item is registered with CF_TEXT alone.
    return DdeCreateDataHandle(DdeInstanceId, ProtocolsText, sizeof ProtocolsText, 0, item, CF_TEXT, 0);
}
