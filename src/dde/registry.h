// The DDE server's registry: one DDEML instance, the service name, the topics it
// offers with their items, and the conversations clients hold with it. Lists are
// singly linked, newest first; lookups take the first match.
#pragma once

#include "win16.h"

// Produces an item's data in one of its formats; 0 for none.
typedef HDDEDATA (*ItemRenderer)(WORD format, HSZ topic, HSZ item);

struct ItemRecord;

struct TopicRecord {
    TopicRecord* next;
    LPCSTR name;  // the caller's text, not copied: lookups read it as it is now
    HSZ handle;   // owned
    ItemRecord* items;
};

struct ItemRecord {
    ItemRecord* next;
    LPCSTR name;  // the caller's text, not copied
    HSZ handle;   // owned
    TopicRecord* topic;
    const WORD* formats;  // the caller's list, ended by 0
    ItemRenderer renderer;
};

struct ConversationRecord {
    ConversationRecord* next;
    HCONV conversation;
    HSZ topic;  // as DDEML passed it with the confirmation; not owned
};

#define MERGED_FORMAT_SLOTS 128

extern DWORD DdeInstanceId;  // 0 while no instance exists
extern HSZ ServiceHandle;
extern TopicRecord* TopicList;
extern ConversationRecord* ConversationList;
extern const WORD TextFormatList[];

WORD InitializeDde(HINSTANCE instance, LPCSTR service, DWORD* instanceId);
void ShutdownDde(void);

TopicRecord* AddTopic(LPCSTR name);
ItemRecord* AddItem(LPCSTR topicName, LPCSTR itemName, const WORD* formats, ItemRenderer renderer);
TopicRecord* FindTopicByName(LPCSTR name);
TopicRecord* FindTopicByHandle(HSZ handle);
ItemRecord* FindItemByName(TopicRecord* topic, LPCSTR name);
ItemRecord* FindItemByHandle(TopicRecord* topic, HSZ handle);
WORD WithdrawTopic(LPCSTR name);
WORD RemoveItem(LPCSTR topicName, LPCSTR itemName);
BOOL PostItemAdvise(ItemRecord* item);

WORD AddConversation(HCONV conversation, HSZ topic);
WORD RemoveConversation(HCONV conversation, HSZ topic);
ConversationRecord* FindConversationByTopic(HSZ topic);

void MergeFormatList(WORD* merged, int capacity, const WORD* formats);
LPSTR FormatName(WORD format, LPSTR buffer, int size);
