// The server's one DDEML callback: connects to registered topics, wildcard
// connects, the conversation list, and requests and advise loops on items.
#include "dde/callback.h"

#include "dde/registry.h"

// The list ends at its 0 entry, so a format of 0 is not found in it.
static BOOL ListsFormat(const WORD* formats, WORD format) {
    for (; *formats; formats++) {
        if (*formats == format) return TRUE;
    }
    return FALSE;
}

// Returns 1 once the topic, and for item transactions also the item and its format, has been
// matched. On 0 the reply is left untouched, so the 0 set by STDDDECALLBACK goes back to DDEML as
// a refusal.
static WORD DispatchTopicTransaction(UINT type, WORD format, HCONV, HSZ topicHandle, HSZ itemHandle, HDDEDATA,
                                     HDDEDATA* reply) {
    TopicRecord* topic = FindTopicByHandle(topicHandle);
    if (!topic) return 0;
    // No topic takes commands; connects come only for the service we registered.
    if (type == XTYP_EXECUTE) {
        *reply = DDE_FNOTPROCESSED;
        return 1;
    }
    if (type == XTYP_CONNECT) {
        *reply = TRUE;
        return 1;
    }

    // Connects and executes name no item, so they have to be answered above this lookup.
    ItemRecord* item = FindItemByHandle(topic, itemHandle);
    if (!item || !ListsFormat(item->formats, format)) return 0;
    switch (type) {
        case XTYP_ADVSTART:
            *reply = TRUE;
            break;
        case XTYP_REQUEST:
        // An advise request, which PostItemAdvise sets off, uses the same renderer as a plain
        // request, so both kinds of client see the same text.
        case XTYP_ADVREQ:
            *reply = item->renderer ? item->renderer(format, topicHandle, itemHandle) : 0;
            break;
        case XTYP_POKE:
        case XTYP_ADVDATA:
            *reply = DDE_FNOTPROCESSED;
            break;
    }
    return 1;
}

// The (service, topic) pairs this server offers, ended by a zero pair.
static HDDEDATA BuildWildConnectReply(HSZ topicHandle) {
    DWORD count = 0;
    // A zero topic handle is the client's wildcard and asks for every topic.
    if (topicHandle == 0) {
        for (TopicRecord* topic = TopicList; topic; topic = topic->next) count++;
    } else if (FindTopicByHandle(topicHandle)) {
        count = 1;
    }
    if (count == 0) return 0;

    // The extra pair is the terminator: with two topics registered the block holds three pairs.
    // The loop below must walk the same list as the count did, or it would write past the block.
    HDDEDATA data = DdeCreateDataHandle(DdeInstanceId, NULL, (count + 1) * sizeof(HSZPAIR), 0, 0, 0, 0);
    if (!data) return 0;
    HSZPAIR* pair = reinterpret_cast<HSZPAIR*>(DdeAccessData(data, NULL));
    if (topicHandle == 0) {
        for (TopicRecord* topic = TopicList; topic; topic = topic->next, pair++) {
            pair->hszSvc = ServiceHandle;
            pair->hszTopic = topic->handle;
        }
    } else {
        pair->hszSvc = ServiceHandle;
        pair->hszTopic = topicHandle;
        pair++;
    }
    pair->hszSvc = 0;
    pair->hszTopic = 0;
    DdeUnaccessData(data);
    return data;
}

// For connects DDEML passes the topic in hsz1 and the service in hsz2; for item transactions hsz2
// is the item.
HDDEDATA CALLBACK EXPORT STDDDECALLBACK(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                        DWORD, DWORD) {
    HDDEDATA reply = 0;
    switch (type) {
        case XTYP_CONNECT:
        case XTYP_ADVSTART:
        case XTYP_REQUEST:
        case XTYP_ADVREQ:
        case XTYP_EXECUTE:
        case XTYP_POKE:
        case XTYP_ADVDATA:
            DispatchTopicTransaction(type, static_cast<WORD>(format), conversation, hsz1, hsz2, data, &reply);
            return reply;
        case XTYP_WILDCONNECT:
            // A zero service handle is a wildcard too, so only a different named service is turned
            // down.
            if (hsz2 && DdeCmpStringHandles(hsz2, ServiceHandle) != 0) return 0;
            return BuildWildConnectReply(hsz1);
        case XTYP_CONNECT_CONFIRM:
            AddConversation(conversation, hsz1);
            return 0;
        case XTYP_DISCONNECT:
            RemoveConversation(conversation, hsz1);
            return 0;
    }
    return 0;
}
