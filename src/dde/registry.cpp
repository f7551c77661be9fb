/*
 * Starts and stops the DDEML instance and keeps the lists of topics and items that the callback
 * answers from. InitializeDde has to come first, because AddTopic and AddItem create their string
 * handles under DdeInstanceId. AddItem makes a missing topic on demand, and AddTopic in turn adds
 * two standard items through AddItem. The ItemRecord pointers handed out serve PostItemAdvise and
 * stay valid until RemoveItem or WithdrawTopic frees the records. Names are compared without
 * regard to case.
 */
#include "dde/registry.h"

#include <cstdlib>

#include "dde/callback.h"

DWORD DdeInstanceId = 0;
HSZ ServiceHandle = 0;
TopicRecord* TopicList = NULL;

// Set even when DdeInitialize fails, so ShutdownDde releases it separately from the instance.
static FARPROC CallbackInstance = NULL;

WORD InitializeDde(HINSTANCE instance, LPCSTR service, DWORD* instanceId) {
    CallbackInstance = MakeProcInstance(reinterpret_cast<FARPROC>(STDDDECALLBACK), instance);
    // DdeInstanceId must be 0 here: DDEML takes a nonzero value as an existing instance to
    // reinitialize.
    if (DdeInitialize(&DdeInstanceId, reinterpret_cast<PFNCALLBACK>(CallbackInstance), 0, 0) != DMLERR_NO_ERROR) {
        return 0;
    }
    if (instanceId) *instanceId = DdeInstanceId;
    ServiceHandle = DdeCreateStringHandle(DdeInstanceId, service, CP_WINANSI);

    // The first call makes the topic with its own TopicItemList and Formats; the
    // System topic's Formats then reports the formats of every topic.
    AddItem("System", "Topics", TextFormatList, RenderTopicList);
    AddItem("System", "SysItems", TextFormatList, RenderItemList);
    AddItem("System", "TopicItemList", TextFormatList, RenderItemList);
    AddItem("System", "Formats", TextFormatList, RenderAllFormats);
    AddItem("System", "Protocols", TextFormatList, RenderProtocols);

    // The service is announced last, so a client that reacts at once already finds the System
    // topic and its items.
    DdeNameService(DdeInstanceId, ServiceHandle, 0, DNS_REGISTER);
    return 1;
}

void ShutdownDde(void) {
    if (DdeInstanceId) {
        DdeNameService(DdeInstanceId, ServiceHandle, 0, DNS_UNREGISTER);
        DdeFreeStringHandle(DdeInstanceId, ServiceHandle);
        ServiceHandle = 0;
        // String handles belong to the instance, so they are freed while it still exists, and
        // zeroed so that no record keeps a dead one.
        for (TopicRecord* topic = TopicList; topic; topic = topic->next) {
            DdeFreeStringHandle(DdeInstanceId, topic->handle);
            topic->handle = 0;
            for (ItemRecord* item = topic->items; item; item = item->next) {
                DdeFreeStringHandle(DdeInstanceId, item->handle);
                item->handle = 0;
            }
        }
        DdeUninitialize(DdeInstanceId);
        DdeInstanceId = 0;
    }
    // Freed only after DdeUninitialize, since DDEML may call the callback until then.
    if (CallbackInstance) {
        FreeProcInstance(CallbackInstance);
        CallbackInstance = NULL;
    }
}

TopicRecord* AddTopic(LPCSTR name) {
    TopicRecord* topic = FindTopicByName(name);
    if (topic) return topic;
    topic = static_cast<TopicRecord*>(calloc(1, sizeof(TopicRecord)));
    if (!topic) return NULL;
    topic->name = name;
    topic->handle = DdeCreateStringHandle(DdeInstanceId, name, CP_WINANSI);
    // The topic must be in the list before the two AddItem calls below. They look it up by name,
    // and if they missed it they would call AddTopic again without end.
    topic->next = TopicList;
    TopicList = topic;
    AddItem(name, "TopicItemList", TextFormatList, RenderItemList);
    AddItem(name, "Formats", TextFormatList, RenderTopicFormats);
    return topic;
}

ItemRecord* AddItem(LPCSTR topicName, LPCSTR itemName, const WORD* formats, ItemRenderer renderer) {
    TopicRecord* topic = FindTopicByName(topicName);
    if (!topic) topic = AddTopic(topicName);
    if (!topic) return NULL;

    ItemRecord* item = FindItemByName(topic, itemName);
    if (item) {
        // A repeated name keeps its record and handle and only changes formats and renderer. That
        // is how System's Formats item gets RenderAllFormats in place of the RenderTopicFormats
        // that AddTopic gave it.
        item->formats = formats;
        item->renderer = renderer;
        return item;
    }
    item = static_cast<ItemRecord*>(calloc(1, sizeof(ItemRecord)));
    if (!item) return NULL;
    item->name = itemName;
    item->handle = DdeCreateStringHandle(DdeInstanceId, itemName, CP_WINANSI);
    item->topic = topic;
    item->formats = formats;
    item->renderer = renderer;
    item->next = topic->items;
    topic->items = item;
    return item;
}

TopicRecord* FindTopicByName(LPCSTR name) {
    for (TopicRecord* topic = TopicList; topic; topic = topic->next) {
        if (lstrcmpi(name, topic->name) == 0) return topic;
    }
    return NULL;
}

TopicRecord* FindTopicByHandle(HSZ handle) {
    for (TopicRecord* topic = TopicList; topic; topic = topic->next) {
        if (DdeCmpStringHandles(handle, topic->handle) == 0) return topic;
    }
    return NULL;
}

ItemRecord* FindItemByName(TopicRecord* topic, LPCSTR name) {
    for (ItemRecord* item = topic->items; item; item = item->next) {
        if (lstrcmpi(name, item->name) == 0) return item;
    }
    return NULL;
}

ItemRecord* FindItemByHandle(TopicRecord* topic, HSZ handle) {
    for (ItemRecord* item = topic->items; item; item = item->next) {
        if (DdeCmpStringHandles(handle, item->handle) == 0) return item;
    }
    return NULL;
}

// Returns 0 when no topic has this name. Conversations go first, then items, then the topic,
// because each step still needs what the next one frees.
WORD WithdrawTopic(LPCSTR name) {
    TopicRecord* previous = NULL;
    TopicRecord* topic = TopicList;
    while (topic && lstrcmpi(name, topic->name) != 0) {
        previous = topic;
        topic = topic->next;
    }
    if (!topic) return 0;

    ConversationRecord* conversation;
    while ((conversation = FindConversationByTopic(topic->handle)) != NULL) {
        // Both values are copied out so that the record is not read again after DdeDisconnect.
        HCONV handle = conversation->conversation;
        HSZ topicHandle = conversation->topic;
        DdeDisconnect(handle);
        // Without this removal the loop would find the same conversation again.
        RemoveConversation(handle, topicHandle);
    }
    // RemoveItem looks the topic up by name, so the topic stays linked until its items are gone.
    while (topic->items) {
        if (!RemoveItem(name, topic->items->name)) return 0;
    }

    if (previous) {
        previous->next = topic->next;
    } else {
        TopicList = topic->next;
    }
    DdeFreeStringHandle(DdeInstanceId, topic->handle);
    free(topic);
    return 1;
}

// Pointers to the removed item dangle afterwards; a caller that kept one has to drop it, as
// WithdrawTimerTopic does.
WORD RemoveItem(LPCSTR topicName, LPCSTR itemName) {
    TopicRecord* topic = FindTopicByName(topicName);
    if (!topic) return 0;
    ItemRecord* previous = NULL;
    ItemRecord* item = topic->items;
    while (item && lstrcmpi(item->name, itemName) != 0) {
        previous = item;
        item = item->next;
    }
    if (!item) return 0;

    if (previous) {
        previous->next = item->next;
    } else {
        topic->items = item->next;
    }
    DdeFreeStringHandle(DdeInstanceId, item->handle);
    free(item);
    return 1;
}

BOOL PostItemAdvise(ItemRecord* item) {
    // A NULL item is accepted, so ticks do nothing while the timer has no topic.
    if (!item || !item->topic) return 0;
    return DdePostAdvise(DdeInstanceId, item->topic->handle, item->handle);
}
