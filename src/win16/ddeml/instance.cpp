// The instances: each has its callback, its last error, and the two halves that
// server.cpp and client.cpp keep for it.
#include "ddeml/instance.h"

#include <map>

#include "ddeml/handles.h"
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
    if (found == Instances().end()) return 0;
    PFNCALLBACK callback = found->second.callback;  // the callback may end the instance
    return callback(type, format, conv, hsz1, hsz2, data, data1, data2);
}

HCONV NewConversationHandle() {
    do {
        ++lastConversation;
    } while (lastConversation == 0 || IsServerConversation(lastConversation) ||
             IsClientConversation(lastConversation));
    return lastConversation;
}

void SetLastConversationHandle(HCONV conv) { lastConversation = conv; }

}  // namespace win16::dde

using namespace win16::dde;

UINT DdeInitialize(DWORD* instance, PFNCALLBACK callback, DWORD /*commands*/, DWORD /*reserved*/) {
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
    EndServerSide(instance);
    EndClientSide(instance);
    FreeInstanceData(instance);
    Instances().erase(instance);
    return TRUE;
}

UINT DdeGetLastError(DWORD instance) {
    auto found = Instances().find(instance);
    if (found == Instances().end()) return DMLERR_DLL_NOT_INITIALIZED;
    UINT error = found->second.lastError;
    found->second.lastError = DMLERR_NO_ERROR;
    return error;
}

BOOL DdeDisconnect(HCONV conv) {
    return DisconnectServerConversation(conv) || DisconnectClientConversation(conv) ? TRUE : FALSE;
}

UINT DdeQueryConvInfo(HCONV conv, DWORD /*transaction*/, CONVINFO* info) {
    if (!info) return 0;
    if (!ServerConversationInfo(conv, info) && !ClientConversationInfo(conv, info)) return 0;
    info->cb = sizeof(CONVINFO);
    return sizeof(CONVINFO);
}
