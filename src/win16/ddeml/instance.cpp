// The instances: each has its callback and its last error; the parts registered here
// keep the rest.
#include "ddeml/instance.h"

#include <algorithm>
#include <map>
#include <vector>

#include "ddeml/transport.h"

namespace win16::dde {
namespace {

struct Instance {
    PFNCALLBACK callback;
    UINT lastError;
};

std::map<DWORD, Instance>& Instances() {
    static std::map<DWORD, Instance> instances;
    return instances;
}

// The list lives inside a function so that it exists as soon as a part registers from its own
// constructor, whatever the order in which statics are set up.
std::vector<InstancePart*>& Parts() {
    static std::vector<InstancePart*> parts;
    return parts;
}

std::vector<ConversationHalf*>& Halves() {
    static std::vector<ConversationHalf*> halves;
    return halves;
}

bool HeldByAHalf(HCONV conv) {
    return std::ranges::any_of(Halves(), [conv](ConversationHalf* half) { return half->Holds(conv); });
}

DWORD lastInstance = 0;
HCONV lastConversation = 0;

}  // namespace

bool InstanceExists(DWORD instance) { return Instances().count(instance) != 0; }

void SetError(DWORD instance, UINT error) {
    auto found = Instances().find(instance);
    if (found != Instances().end()) found->second.lastError = error;
}

HDDEDATA Deliver(DWORD instance, UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data, DWORD data1,
                 DWORD data2) {
    auto found = Instances().find(instance);
    // An ended instance answers 0, which the server's callers take as a refusal or as no data.
    if (found == Instances().end()) return 0;
    PFNCALLBACK callback = found->second.callback;  // the callback may end the instance
    return callback(type, format, conv, hsz1, hsz2, data, data1, data2);
}

void RegisterPart(InstancePart& part) { Parts().push_back(&part); }

void RegisterHalf(ConversationHalf& half) {
    // A half is in both lists: Parts() lets go of what it keeps for an instance, Halves() finds
    // the owner of a conversation handle.
    RegisterPart(half);
    Halves().push_back(&half);
}

HCONV NewConversationHandle() {
    do {
        ++lastConversation;
    } while (lastConversation == 0 || HeldByAHalf(lastConversation));
    return lastConversation;
}

void SetLastConversationHandle(HCONV conv) { lastConversation = conv; }

}  // namespace win16::dde

using namespace win16::dde;

UINT DdeInitialize(DWORD* instance, PFNCALLBACK callback, DWORD /*commands*/, DWORD /*reserved*/) {
    // The caller's variable must hold 0; an id from an earlier call is rejected rather than
    // initialized again.
    if (!instance || *instance != 0 || !callback) return DMLERR_INVALIDPARAMETER;
    if (!SessionBusAvailable()) return DMLERR_SYS_ERROR;
    do {
        ++lastInstance;
    } while (lastInstance == 0 || InstanceExists(lastInstance));
    Instances().emplace(lastInstance, Instance{callback, DMLERR_NO_ERROR});
    *instance = lastInstance;
    return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD instance) {
    if (!InstanceExists(instance)) return FALSE;
    // By index: a part's first use, which registers it, may come while another ends.
    for (size_t i = 0; i < Parts().size(); ++i) Parts()[i]->EndInstance(instance);
    // The instance goes last, so it still exists for the parts while they let go of what they keep
    // for it.
    Instances().erase(instance);
    return TRUE;
}

UINT DdeGetLastError(DWORD instance) {
    auto found = Instances().find(instance);
    if (found == Instances().end()) return DMLERR_DLL_NOT_INITIALIZED;
    UINT error = found->second.lastError;
    // Reading the error clears it, so a second call without a new failure returns DMLERR_NO_ERROR.
    found->second.lastError = DMLERR_NO_ERROR;
    return error;
}

BOOL DdeDisconnect(HCONV conv) {
    // The search stops at the half that ended the conversation; the halves share one space of
    // handles, so no other half needs asking.
    const bool ended = std::ranges::any_of(Halves(), [conv](ConversationHalf* half) { return half->Disconnect(conv); });
    return ended ? TRUE : FALSE;
}

UINT DdeQueryConvInfo(HCONV conv, DWORD /*transaction*/, CONVINFO* info) {
    if (!info) return 0;
    if (std::ranges::none_of(Halves(), [&](ConversationHalf* half) { return half->Info(conv, info); })) return 0;
    // The size is set here, once a half has filled in the rest.
    info->cb = sizeof(CONVINFO);
    return sizeof(CONVINFO);
}
