// The conversations clients hold with the server, from the connect confirmation to
// the disconnect notification or the withdrawal of their topic.
#include <cstdlib>

#include "dde/registry.h"

ConversationRecord* ConversationList = NULL;

// Returns 0 when memory runs out; the conversation then goes unrecorded.
WORD AddConversation(HCONV conversation, HSZ topic) {
    ConversationRecord* record = static_cast<ConversationRecord*>(calloc(1, sizeof(ConversationRecord)));
    if (!record) return 0;
    record->conversation = conversation;
    record->topic = topic;
    // Added at the head, so the newest conversation is found first.
    record->next = ConversationList;
    ConversationList = record;
    return 1;
}

WORD RemoveConversation(HCONV conversation, HSZ topic) {
    ConversationRecord* previous = NULL;
    for (ConversationRecord* record = ConversationList; record; previous = record, record = record->next) {
        // Both the conversation and its topic must match; otherwise the record stays and the
        // result is 0.
        if (record->conversation == conversation && DdeCmpStringHandles(record->topic, topic) == 0) {
            if (previous) {
                previous->next = record->next;
            } else {
                ConversationList = record->next;
            }
            free(record);
            return 1;
        }
    }
    return 0;
}

// Gives one conversation at a time: WithdrawTopic calls it again after each removal until it
// returns NULL.
ConversationRecord* FindConversationByTopic(HSZ topic) {
    for (ConversationRecord* record = ConversationList; record; record = record->next) {
        if (DdeCmpStringHandles(record->topic, topic) == 0) return record;
    }
    return NULL;
}
