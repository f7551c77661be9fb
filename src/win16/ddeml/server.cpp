// The server half: each bus call a client makes becomes the transaction DDEML would
// deliver to the instance's callback, on the main thread, while the call waits.
// Callbacks may disconnect, unregister or end the instance, so nothing found before a
// callback is trusted after it: conversations and services are looked up again.
#include <unistd.h>

#include <algorithm>
#include <map>

#include "ddeml/formats.h"
#include "ddeml/handles.h"
#include "ddeml/instance.h"
#include "ddeml/transport.h"
#include "win16/user.h"

namespace win16::dde {
namespace {

// Turns the calls that clients make on the bus into callbacks of the instance that registered the
// service, and the callback's replies into outcomes. DdeNameService creates a service with its bus
// endpoint; Connect adds conversations to a shared table, and later calls find theirs by handle,
// service and calling peer. A service is closed once its name is released and its last
// conversation is gone. DdePostAdvise works in the other direction and sends changed items to the
// clients linked to them.
struct Link {
    HSZ item;
    UINT format;
    // DdePostAdvise sends such a link empty bytes, as a notice without the data.
    bool warm;
};

// Stored under its handle, which is also the number the client uses for it on the bus.
struct Conversation {
    DWORD instance;
    DWORD service;
    std::string peer;
    HSZ topic;        // held while the conversation lives
    HSZ serviceName;  // held as well
    std::vector<Link> links;
};

// What the bus calls of one service name become, each the transaction DDEML would
// deliver, its names read as the bus spells them. A call may end the service and this
// object with it: each works from its own copy of the key.
class ServiceCalls final : public driver::DdeServiceEvents {
public:
    explicit ServiceCalls(ServiceKey key) : key_(key) {}

    Outcome Connect(const std::string& peer, const std::string& topic, uint64_t* conv) override;
    Outcome WildConnect(const std::string& service, const std::string& topic, Pairs* pairs) override;
    Outcome Request(const std::string& peer, uint64_t conv, const std::string& item, const std::string& format,
                    Bytes* data) override;
    Outcome AdviseStart(const std::string& peer, uint64_t conv, const std::string& item, const std::string& format,
                        bool warm) override;
    Outcome AdviseStop(const std::string& peer, uint64_t conv, const std::string& item,
                       const std::string& format) override;
    Outcome Execute(const std::string& peer, uint64_t conv, const Bytes& command) override;
    Outcome Poke(const std::string& peer, uint64_t conv, const std::string& item, const std::string& format,
                 const Bytes& data) override;
    Outcome Disconnect(const std::string& peer, uint64_t conv) override;
    void PeerLeft(const std::string& peer) override;

private:
    ServiceKey key_;
};

// Keyed by a number of its own rather than by name, and kept after its name is released while
// conversations remain.
struct Service {
    DWORD instance;
    HSZ name;  // held
    std::string busName;
    // Whether the name is owned on the bus; when false, Connect refuses and WildConnect lists
    // nothing, but open conversations go on.
    bool registered;
    // On the heap so that the reference given to OpenService stays good when the Service moves
    // into the map.
    std::unique_ptr<ServiceCalls> calls;
    std::unique_ptr<driver::DdeServiceEndpoint> endpoint;  // gone before the calls it reports to
};

// The server's half of every instance, known to the instances from its first use on.
class ServerHalf final : public ConversationHalf {
public:
    ServerHalf() { RegisterHalf(*this); }
    void EndInstance(DWORD instance) override;
    bool Holds(HCONV conv) override;
    bool Disconnect(HCONV conv) override;
    bool Info(HCONV conv, CONVINFO* info) override;

    std::map<DWORD, Service> serviceTable;
    std::map<HCONV, Conversation> conversationTable;
};

ServerHalf& Half() {
    static ServerHalf half;
    return half;
}

std::map<DWORD, Service>& Services() { return Half().serviceTable; }

std::map<HCONV, Conversation>& Conversations() { return Half().conversationTable; }

DWORD lastService = 0;

// The instance is compared too, so a key whose service number has since gone to another instance
// finds nothing.
Service* FindService(ServiceKey key) {
    auto found = Services().find(key.service);
    return found != Services().end() && found->second.instance == key.instance ? &found->second : nullptr;
}

Conversation* FindConversation(HCONV conv) {
    auto found = Conversations().find(conv);
    return found == Conversations().end() ? nullptr : &found->second;
}

// A conversation of this service that the caller opened.
Conversation* OwnedConversation(ServiceKey key, const std::string& peer, uint64_t conv) {
    // Refused before the cast, which could otherwise cut 0x100000005 down to 5, the handle of a
    // different conversation.
    if (conv > 0xFFFFFFFFu) return nullptr;
    Conversation* c = FindConversation(static_cast<HCONV>(conv));
    return c && c->service == key.service && c->peer == peer ? c : nullptr;
}

Link* FindLink(Conversation& c, HSZ item, UINT format) {
    auto found = std::find_if(c.links.begin(), c.links.end(),
                              [&](const Link& l) { return l.item == item && l.format == format; });
    return found == c.links.end() ? nullptr : &*found;
}

// Counts over the whole instance, so the limit in Connect covers a client's conversations with
// several of its services together.
size_t CountConversations(DWORD instance, const std::string& peer) {
    return std::count_if(Conversations().begin(), Conversations().end(), [&](const auto& entry) {
        return entry.second.instance == instance && entry.second.peer == peer;
    });
}

size_t CountLinks(DWORD instance, const std::string& peer) {
    size_t links = 0;
    for (const auto& [handle, c] : Conversations())
        if (c.instance == instance && c.peer == peer) links += c.links.size();
    return links;
}

// Asked for one service, unlike the counts above, because a watch belongs to that service's
// endpoint.
bool PeerHasConversations(DWORD service, const std::string& peer) {
    return std::any_of(Conversations().begin(), Conversations().end(),
                       [&](const auto& entry) { return entry.second.service == service && entry.second.peer == peer; });
}

// Undoes the Watch of Connect once the peer's last conversation with the service is gone, or when
// its first one is refused. A closed service has no endpoint left to ask.
void UnwatchIfIdle(DWORD service, const std::string& peer) {
    auto found = Services().find(service);
    if (found != Services().end() && !PeerHasConversations(service, peer)) found->second.endpoint->Unwatch(peer);
}

// A service whose name is released goes off the bus with its last conversation.
void CloseIfIdle(DWORD service) {
    auto found = Services().find(service);
    if (found == Services().end() || found->second.registered) return;
    bool busy = std::any_of(Conversations().begin(), Conversations().end(),
                            [&](const auto& entry) { return entry.second.service == service; });
    if (busy) return;
    ReleaseString(found->second.name);
    // Destroys the endpoint and the ServiceCalls object, perhaps while one of its methods is
    // running; the caller must not touch either again.
    Services().erase(found);
}

void ReleaseConversation(Conversation& c) {
    for (const Link& l : c.links) ReleaseString(l.item);
    ReleaseString(c.topic);
    ReleaseString(c.serviceName);
}

// Ends a conversation: tells the client when the server ends it, tells the
// instance's callback when the client does.
bool EndConversation(HCONV conv, bool tellPeer, bool tellInstance) {
    // Out of the table before anyone is told, so a nested end of the same handle returns false and
    // the idle checks below do not count it.
    auto node = Conversations().extract(conv);
    if (node.empty()) return false;
    Conversation c = std::move(node.mapped());
    auto service = Services().find(c.service);
    if (tellPeer && service != Services().end()) service->second.endpoint->Disconnected(c.peer, conv);
    UnwatchIfIdle(c.service, c.peer);
    if (tellInstance) Deliver(c.instance, XTYP_DISCONNECT, 0, conv, c.topic, c.serviceName, 0, 0, 0);
    ReleaseConversation(c);
    // Comes last, since the steps before may still need the service's endpoint.
    CloseIfIdle(c.service);
    return true;
}

Outcome Fail(Fault fault, std::string message) { return Outcome{fault, std::move(message)}; }

Outcome CheckName(const std::string& name, const char* what) {
    if (name.size() > kMaxNameBytes)
        return Fail(Fault::LimitExceeded,
                    std::string(what) + " name longer than " + std::to_string(kMaxNameBytes) + " bytes");
    return {};
}

Outcome CheckNames(const std::string& item, const std::string& format) {
    Outcome outcome = CheckName(item, "item");
    return outcome.ok() ? CheckName(format, "format") : outcome;
}

Outcome NoConversation() { return Fail(Fault::NoConversation, "no such conversation"); }

// A call about an item of one of the peer's conversations: the names as the bus carries
// them, checked, and the format's number (0 when no such format is registered).
struct ItemCall {
    Conversation* conversation = nullptr;
    std::string item;
    UINT format = 0;
};

// The conversation is checked before the names. An unknown format leaves 0 with a good outcome,
// and the caller picks the fault: no data for a request, refused for an advise start, not
// processed for a stop or poke.
Outcome OpenItemCall(ServiceKey key, const std::string& peer, uint64_t conv, const std::string& busItem,
                     const std::string& busFormat, ItemCall* call) {
    call->conversation = OwnedConversation(key, peer, conv);
    if (!call->conversation) return NoConversation();
    call->item = NameFromBus(busItem);
    const std::string format = NameFromBus(busFormat);
    if (Outcome outcome = CheckNames(call->item, format); !outcome.ok()) return outcome;
    call->format = FindFormat(format);
    return {};
}

// The reply to an execute or a poke.
Outcome Acknowledged(HDDEDATA reply) {
    // The callback's return value holds DDE flags here, not a data handle; the 0 of an ended
    // instance counts as not processed.
    DWORD flags = reply;
    if (flags & DDE_FACK) return {};
    return Fail(Fault::NotProcessed, flags & DDE_FBUSY ? "busy" : "not processed");
}

}  // namespace

// Checks name and limits, asks the callback with XTYP_CONNECT, then stores the conversation and
// confirms it. The handle is made after acceptance, so the first callback gets conversation 0 and
// the confirm the real one.
Outcome ServiceCalls::Connect(const std::string& peer, const std::string& busTopic, uint64_t* conv) {
    const ServiceKey key = key_;
    const std::string topic = NameFromBus(busTopic);
    Service* s = FindService(key);
    if (!s || !s->registered) return Fail(Fault::Refused, "service not offered");
    if (Outcome outcome = CheckName(topic, "topic"); !outcome.ok()) return outcome;
    if (CountConversations(key.instance, peer) >= kMaxConversations)
        return Fail(Fault::LimitExceeded, "more than 256 conversations");
    // The watch starts with the peer's first conversation with this service. It is taken before
    // the callback and has to be undone if the callback refuses.
    if (!PeerHasConversations(key.service, peer) && !s->endpoint->Watch(peer))
        return Fail(Fault::Refused, "the client has left");

    // References held by the scope until release() passes them to the stored conversation; a
    // refusal drops them.
    StringRef topicName(AcquireString(topic));
    StringRef serviceName(RetainString(s->name));
    HDDEDATA accepted = Deliver(key.instance, XTYP_CONNECT, 0, 0, topicName.get(), serviceName.get(), 0, 0, 0);
    // The callback may have unregistered or closed the service, so an acceptance counts only if it
    // is still registered.
    s = FindService(key);
    if (!accepted || !s || !s->registered) {
        UnwatchIfIdle(key.service, peer);
        return Fail(Fault::Refused, "connection refused");
    }
    HCONV handle = NewConversationHandle();
    Conversations().emplace(
        handle, Conversation{key.instance, key.service, peer, topicName.release(), serviceName.release(), {}});
    Conversation& c = Conversations().at(handle);
    // The entry is already in the table, so the callback can use the handle, and may even end the
    // conversation; hence the check that follows.
    Deliver(key.instance, XTYP_CONNECT_CONFIRM, 0, handle, c.topic, c.serviceName, 0, 0, 0);
    if (!FindConversation(handle)) return Fail(Fault::Refused, "connection refused");
    *conv = handle;
    return {};
}

// Asks the callback which service and topic pairs it offers and opens no conversation. A released
// service or a callback without an answer gives an empty list, not a fault.
Outcome ServiceCalls::WildConnect(const std::string& busService, const std::string& busTopic, Pairs* pairs) {
    const ServiceKey key = key_;
    const std::string service = NameFromBus(busService);
    const std::string topic = NameFromBus(busTopic);
    Service* s = FindService(key);
    if (!s || !s->registered) return {};
    if (Outcome outcome = CheckName(service, "service"); !outcome.ok()) return outcome;
    if (Outcome outcome = CheckName(topic, "topic"); !outcome.ok()) return outcome;
    // An empty name gives handle 0, which is how the callback sees a wildcard.
    StringRef serviceName(AcquireString(service));
    StringRef topicName(AcquireString(topic));
    HDDEDATA reply = Deliver(key.instance, XTYP_WILDCONNECT, 0, 0, topicName.get(), serviceName.get(), 0, 0, 0);
    std::optional<Bytes> bytes = TakeReply(key.instance, reply);
    if (!bytes) return {};
    // Reads up to a pair of zeros or the end of the reply, and leaves out an incomplete last pair:
    // with 8-byte pairs, 20 bytes are read at offsets 0 and 8.
    for (size_t at = 0; at + sizeof(HSZPAIR) <= bytes->size(); at += sizeof(HSZPAIR)) {
        HSZPAIR pair;
        std::copy_n(bytes->data() + at, sizeof pair, reinterpret_cast<unsigned char*>(&pair));
        if (pair.hszSvc == 0 && pair.hszTopic == 0) break;
        const std::string* pairService = StringText(pair.hszSvc);
        const std::string* pairTopic = StringText(pair.hszTopic);
        if (pairService && pairTopic && !pairService->empty() && !pairTopic->empty())
            pairs->emplace_back(NameToBus(*pairService), NameToBus(*pairTopic));
    }
    return {};
}

Outcome ServiceCalls::Request(const std::string& peer, uint64_t conv, const std::string& busItem,
                              const std::string& busFormat, Bytes* data) {
    const ServiceKey key = key_;
    ItemCall call;
    if (Outcome outcome = OpenItemCall(key, peer, conv, busItem, busFormat, &call); !outcome.ok()) return outcome;
    Conversation* c = call.conversation;
    const UINT number = call.format;
    if (!number) return Fail(Fault::NoData, "no data");
    // Held by this scope because the callback may end the conversation and release its own
    // reference.
    StringRef topic(RetainString(c->topic));
    StringRef itemName(AcquireString(call.item));
    HDDEDATA reply =
        Deliver(key.instance, XTYP_REQUEST, number, static_cast<HCONV>(conv), topic.get(), itemName.get(), 0, 0, 0);
    std::optional<Bytes> bytes = TakeReply(key.instance, reply);
    // A reply without a usable handle is the failure; a handle with no bytes is a success with
    // empty data.
    if (!bytes) return Fail(Fault::NoData, "no data");
    *data = std::move(*bytes);
    return {};
}

Outcome ServiceCalls::AdviseStart(const std::string& peer, uint64_t conv, const std::string& busItem,
                                  const std::string& busFormat, bool warm) {
    const ServiceKey key = key_;
    ItemCall call;
    if (Outcome outcome = OpenItemCall(key, peer, conv, busItem, busFormat, &call); !outcome.ok()) return outcome;
    Conversation* c = call.conversation;
    const UINT number = call.format;
    if (!number) return Fail(Fault::Refused, "advise refused");
    StringRef topic(RetainString(c->topic));
    StringRef itemName(AcquireString(call.item));
    // Repeating a link that exists adds nothing, so it is let through at the limit; a new one
    // needs fewer than kMaxLinks over the peer's conversations with this instance.
    if (!FindLink(*c, itemName.get(), number) && CountLinks(key.instance, peer) >= kMaxLinks)
        return Fail(Fault::LimitExceeded, "more than 1024 advise links");
    HDDEDATA accepted =
        Deliver(key.instance, XTYP_ADVSTART, number, static_cast<HCONV>(conv), topic.get(), itemName.get(), 0, 0, 0);
    if (!accepted) return Fail(Fault::Refused, "advise refused");
    c = OwnedConversation(key, peer, conv);
    if (!c) return NoConversation();
    // A repeated start changes the mode of the link instead of adding a second; a new link takes
    // over itemName's reference through release().
    if (Link* link = FindLink(*c, itemName.get(), number))
        link->warm = warm;
    else
        c->links.push_back(Link{itemName.release(), number, warm});
    return {};
}

Outcome ServiceCalls::AdviseStop(const std::string& peer, uint64_t conv, const std::string& busItem,
                                 const std::string& busFormat) {
    const ServiceKey key = key_;
    ItemCall call;
    if (Outcome outcome = OpenItemCall(key, peer, conv, busItem, busFormat, &call); !outcome.ok()) return outcome;
    Conversation* c = call.conversation;
    const UINT number = call.format;
    StringRef itemName(AcquireString(call.item));
    Link* link = number ? FindLink(*c, itemName.get(), number) : nullptr;
    if (!link) return Fail(Fault::NotProcessed, "no such advise link");
    ReleaseString(link->item);  // itemName still holds the handle for the notification
    // The link goes before the callback, whose answer is not looked at: a stop cannot be refused,
    // and a DdePostAdvise made from the callback no longer sends to it.
    c->links.erase(c->links.begin() + (link - c->links.data()));
    StringRef topic(RetainString(c->topic));
    Deliver(key.instance, XTYP_ADVSTOP, number, static_cast<HCONV>(conv), topic.get(), itemName.get(), 0, 0, 0);
    return {};
}

Outcome ServiceCalls::Execute(const std::string& peer, uint64_t conv, const Bytes& command) {
    const ServiceKey key = key_;
    Conversation* c = OwnedConversation(key, peer, conv);
    if (!c) return NoConversation();
    if (command.size() > kMaxDataBytes) return Fail(Fault::LimitExceeded, "command longer than 64 KiB");
    StringRef topic(RetainString(c->topic));
    // An execute has no item; the command goes to the callback as CF_TEXT data whose handle is
    // freed as soon as the callback returns.
    HDDEDATA data = NewData(key.instance, command, 0, CF_TEXT, false);
    HDDEDATA reply = Deliver(key.instance, XTYP_EXECUTE, CF_TEXT, static_cast<HCONV>(conv), topic.get(), 0, data, 0, 0);
    FreeData(data);
    return Acknowledged(reply);
}

Outcome ServiceCalls::Poke(const std::string& peer, uint64_t conv, const std::string& busItem,
                           const std::string& busFormat, const Bytes& bytes) {
    const ServiceKey key = key_;
    ItemCall call;
    if (Outcome outcome = OpenItemCall(key, peer, conv, busItem, busFormat, &call); !outcome.ok()) return outcome;
    Conversation* c = call.conversation;
    const UINT number = call.format;
    if (bytes.size() > kMaxDataBytes) return Fail(Fault::LimitExceeded, "data longer than 64 KiB");
    if (!number) return Fail(Fault::NotProcessed, "not processed");
    StringRef topic(RetainString(c->topic));
    StringRef itemName(AcquireString(call.item));
    HDDEDATA data = NewData(key.instance, bytes, itemName.get(), number, false);
    HDDEDATA reply =
        Deliver(key.instance, XTYP_POKE, number, static_cast<HCONV>(conv), topic.get(), itemName.get(), data, 0, 0);
    FreeData(data);
    return Acknowledged(reply);
}

Outcome ServiceCalls::Disconnect(const std::string& peer, uint64_t conv) {
    if (!OwnedConversation(key_, peer, conv)) return NoConversation();
    // key_ is not needed after this call, which may close the service and destroy this object. The
    // client asked for the end, so the instance is told and the client is not.
    EndConversation(static_cast<HCONV>(conv), false, true);
    return {};
}

// The handles are collected first because ending a conversation changes the table. The peer has
// gone, so the instance alone is told.
void ServiceCalls::PeerLeft(const std::string& peer) {
    const ServiceKey key = key_;
    std::vector<HCONV> gone;
    for (const auto& [handle, c] : Conversations())
        if (c.service == key.service && c.peer == peer) gone.push_back(handle);
    for (HCONV handle : gone) EndConversation(handle, false, true);
}

// The pointer lasts as long as the service does; null when the key matches none.
driver::DdeServiceEvents* FindServiceCalls(ServiceKey key) {
    Service* s = FindService(key);
    return s ? s->calls.get() : nullptr;
}

// Conversations end first, while their endpoints can still tell the clients. The services are
// listed after that, because the end of a last conversation may have closed one whose name was
// released.
void ServerHalf::EndInstance(DWORD instance) {
    std::vector<HCONV> conversations;
    for (const auto& [handle, c] : Conversations())
        if (c.instance == instance) conversations.push_back(handle);
    for (HCONV handle : conversations) EndConversation(handle, true, false);
    std::vector<DWORD> services;
    for (auto& [id, s] : Services())
        if (s.instance == instance) services.push_back(id);
    for (DWORD id : services) {
        Service& s = Services().at(id);
        if (s.registered) s.endpoint->Release(s.busName);
        // CloseIfIdle leaves a registered service alone, so the flag has to be cleared before the
        // call.
        s.registered = false;
        CloseIfIdle(id);
    }
}

bool ServerHalf::Disconnect(HCONV conv) { return EndConversation(conv, true, false); }

bool ServerHalf::Holds(HCONV conv) { return FindConversation(conv) != nullptr; }

bool ServerHalf::Info(HCONV conv, CONVINFO* info) {
    Conversation* c = FindConversation(conv);
    if (!c) return false;
    info->hszSvcPartner = c->serviceName;
    // The conversation keeps one service name, so it serves for both fields; the handles are lent
    // without new references.
    info->hszServiceReq = c->serviceName;
    info->hszTopic = c->topic;
    info->wStatus = 0;
    return true;
}

}  // namespace win16::dde

using namespace win16::dde;

// Registers or releases service names; register wins if both bits are set. Returns 1 on success
// and 0 with an error set on failure, or a plain 0 for an unknown instance.
HDDEDATA DdeNameService(DWORD instance, HSZ service, HSZ /*reserved*/, UINT command) {
    if (!InstanceExists(instance)) return 0;
    // Finds a service also when its name was released but conversations keep it open, so
    // registering again takes up the same entry.
    auto serviceOf = [&](HSZ name) {
        auto found = std::find_if(Services().begin(), Services().end(), [&](const auto& entry) {
            return entry.second.instance == instance && entry.second.name == name;
        });
        return found == Services().end() ? 0 : found->first;
    };
    if (command & DNS_REGISTER) {
        const std::string* text = StringText(service);
        std::string busName = text ? ServiceBusName(*text, static_cast<long>(getpid())) : std::string();
        if (busName.empty()) {
            SetError(instance, DMLERR_INVALIDPARAMETER);
            return 0;
        }
        DWORD id = serviceOf(service);
        if (id && Services().at(id).registered) return 1;
        if (!id) {
            // Skips 0, which serviceOf uses for not found, and numbers still in use after the
            // counter wraps.
            do {
                ++lastService;
            } while (lastService == 0 || Services().count(lastService));
            id = lastService;
            win16::driver::DdeBusPeer* bus = win16::driver::DdeBus();
            auto calls = std::make_unique<ServiceCalls>(ServiceKey{instance, id});
            std::unique_ptr<win16::driver::DdeServiceEndpoint> endpoint = bus ? bus->OpenService(*calls) : nullptr;
            if (!endpoint) {
                SetError(instance, DMLERR_SYS_ERROR);
                return 0;
            }
            // Stored as not registered until Own succeeds, so that CloseIfIdle can remove it again
            // on failure.
            Services().emplace(
                id, Service{instance, RetainString(service), busName, false, std::move(calls), std::move(endpoint)});
        }
        Service& s = Services().at(id);
        s.registered = s.endpoint->Own(busName);
        if (!s.registered) {
            CloseIfIdle(id);
            SetError(instance, DMLERR_DLL_USAGE);  // the name is someone else's
            return 0;
        }
        return 1;
    }
    if (command & DNS_UNREGISTER) {
        // Collected first, since CloseIfIdle erases entries. A service of 0 selects all the
        // instance's registered names.
        std::vector<DWORD> ids;
        for (const auto& [id, s] : Services())
            if (s.instance == instance && s.registered && (service == 0 || s.name == service)) ids.push_back(id);
        if (ids.empty()) {
            SetError(instance, DMLERR_INVALIDPARAMETER);
            return 0;
        }
        for (DWORD id : ids) {
            Service& s = Services().at(id);
            s.endpoint->Release(s.busName);
            s.registered = false;
            CloseIfIdle(id);
        }
        return 1;
    }
    SetError(instance, DMLERR_INVALIDPARAMETER);
    return 0;
}

// Asks the callback for the item's data once per link and sends it to that link's client. The
// links are copied beforehand, because callbacks may change the tables, and are looked up again
// around the callback. TRUE comes back even with no link to serve.
BOOL DdePostAdvise(DWORD instance, HSZ topic, HSZ item) {
    if (!InstanceExists(instance)) return FALSE;
    struct Pending {
        HCONV conv;
        UINT format;
    };
    std::vector<Pending> pending;
    for (const auto& [handle, c] : Conversations()) {
        if (c.instance != instance || c.topic != topic) continue;
        for (const Link& l : c.links)
            if (l.item == item) pending.push_back(Pending{handle, l.format});
    }
    // Keep both handles alive until the last link is served, even if a callback releases the
    // program's own.
    StringRef topicName(RetainString(topic));
    StringRef itemName(RetainString(item));
    for (size_t i = 0; i < pending.size(); ++i) {
        Conversation* c = FindConversation(pending[i].conv);
        if (!c || !FindLink(*c, item, pending[i].format)) continue;
        // Tells the callback how many collected links follow: with three it gets 2, 1 and 0. Links
        // that have gone meanwhile are still counted.
        DWORD remaining = static_cast<DWORD>(pending.size() - i - 1);
        HDDEDATA reply =
            Deliver(instance, XTYP_ADVREQ, pending[i].format, pending[i].conv, topic, item, 0, remaining, 0);
        std::optional<Bytes> bytes = TakeReply(instance, reply);
        c = FindConversation(pending[i].conv);
        Link* link = c ? FindLink(*c, item, pending[i].format) : nullptr;
        auto service = c ? Services().find(c->service) : Services().end();
        if (!bytes || !link || service == Services().end()) continue;
        service->second.endpoint->Advise(c->peer, pending[i].conv, NameToBus(*StringText(item)),
                                         NameToBus(FormatName(pending[i].format)), link->warm ? Bytes() : *bytes);
    }
    return TRUE;
}
