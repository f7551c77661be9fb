// The DDEML instances of the process and the calls into their callbacks.
#pragma once

#include "win16/ddeml.h"

namespace win16::dde {

bool InstanceExists(DWORD instance);
void SetError(DWORD instance, UINT error);

// Calls the instance's callback; 0 when the instance has ended.
HDDEDATA Deliver(DWORD instance, UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data, DWORD data1,
                 DWORD data2);

// Server and client conversations share one space of handles; a new one is none that
// is in use, also once the counter has wrapped.
HCONV NewConversationHandle();
bool IsServerConversation(HCONV conv);
bool IsClientConversation(HCONV conv);
// For tests: where the counter stands, to start it near its end.
void SetLastConversationHandle(HCONV conv);

// The two halves of an instance, ended by DdeUninitialize.
void EndServerSide(DWORD instance);
void EndClientSide(DWORD instance);

// DdeDisconnect and DdeQueryConvInfo for a conversation of either half; false when
// the handle is not one of that half's.
bool DisconnectServerConversation(HCONV conv);
bool DisconnectClientConversation(HCONV conv);
bool ServerConversationInfo(HCONV conv, CONVINFO* info);
bool ClientConversationInfo(HCONV conv, CONVINFO* info);

}  // namespace win16::dde
