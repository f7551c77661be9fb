// The DDEML instances of the process and the calls into their callbacks. What an
// instance holds lives in the parts that keep it (the server's and the client's
// conversations, the data handles), which register here on their first use.
#pragma once

#include "win16/ddeml.h"

namespace win16::dde {

bool InstanceExists(DWORD instance);
void SetError(DWORD instance, UINT error);

// Calls the instance's callback; 0 when the instance has ended.
HDDEDATA Deliver(DWORD instance, UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data, DWORD data1,
                 DWORD data2);

// Something kept for each instance, let go by DdeUninitialize.
class InstancePart {
public:
    virtual void EndInstance(DWORD instance) = 0;

protected:
    ~InstancePart() = default;
};

// A half of the conversations (the server's or the client's), which DdeDisconnect
// and DdeQueryConvInfo reach for a conversation of either.
class ConversationHalf : public InstancePart {
public:
    virtual bool Holds(HCONV conv) = 0;
    // False when the handle is not one of this half's.
    virtual bool Disconnect(HCONV conv) = 0;
    virtual bool Info(HCONV conv, CONVINFO* info) = 0;

protected:
    ~ConversationHalf() = default;
};

// Once each, for the life of the process.
void RegisterPart(InstancePart& part);
void RegisterHalf(ConversationHalf& half);

// Server and client conversations share one space of handles; a new one is none that
// is in use, also once the counter has wrapped.
HCONV NewConversationHandle();
// For tests: where the counter stands, to start it near its end.
void SetLastConversationHandle(HCONV conv);

}  // namespace win16::dde
