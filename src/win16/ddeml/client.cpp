// The client half: conversations this process opens with servers on the bus. Calls
// wait for the server's answer while the event loop runs, during which callbacks may
// end the conversation or the instance, so both are looked up again afterwards.
#include <algorithm>
#include <cstring>
#include <map>

#include "ddeml/formats.h"
#include "ddeml/handles.h"
#include "ddeml/instance.h"
#include "ddeml/transport.h"

namespace win16::dde {
namespace {

// Opens DDE conversations with servers on the bus, runs transactions on them and passes on what
// the servers send unasked. Connecting finds the verified servers of a service, tries their topics
// in name order and records what they accept in a conversation table shared by the instances. A
// transaction sends one call to the conversation's partner and turns the outcome into a data
// handle, TRUE or an error code. Advise data, disconnects and departures come back through the
// signals object of the instance's connection, which matches them to conversations by instance,
// partner and remote number.
constexpr int kConnectTimeout = 5000;  // milliseconds, for each server tried

struct ClientLink {
    HSZ item;  // held
    UINT format;
    // Taken from XTYPF_NODATA when the link is started: Advise then calls the callback with a data
    // handle of 0 instead of the bytes.
    bool warm;
};

// One open conversation, stored under the handle the program knows. It owns a reference to each
// string handle below and to the item of each link; ReleaseConversation gives them back.
struct ClientConversation {
    DWORD instance;
    std::string busName;   // the name it was reached under
    std::string partner;   // the server's unique name, which alone may speak for it
    uint64_t remote;       // the server's number for it
    HSZ service;           // held: the service the server answered for
    HSZ serviceRequested;  // held: the service asked for, 0 for any
    HSZ topic;             // held
    std::vector<ClientLink> links;
};

struct ConversationList {
    DWORD instance;
    // May name conversations that have ended since, because EndConversation leaves lists alone; a
    // member is looked up before use.
    std::vector<HCONV> members;
};

// What an instance's client connection hears, its names read as the bus spells them.
// Signals from anyone but the conversation's partner are ignored.
class ClientSignals final : public driver::DdeClientEvents {
public:
    explicit ClientSignals(DWORD instance) : instance_(instance) {}

    void Advise(const std::string& partner, uint64_t conv, const std::string& item, const std::string& format,
                const Bytes& data) override;
    void Disconnected(const std::string& partner, uint64_t conv) override;
    void PartnerLeft(const std::string& partner) override;

private:
    DWORD instance_;
};

// An instance's own connection for the conversations it opens.
struct ClientBus {
    // On the heap, so that the reference given to OpenClient still holds after the struct is moved
    // into the map, and declared first, because members are destroyed in reverse order.
    std::unique_ptr<ClientSignals> signals;
    std::unique_ptr<driver::DdeClientBus> bus;  // gone before the signals it reports to
};

// The client's half of every instance, known to the instances from its first use on.
class ClientHalf final : public ConversationHalf {
public:
    ClientHalf() { RegisterHalf(*this); }
    void EndInstance(DWORD instance) override;
    bool Holds(HCONV conv) override;
    bool Disconnect(HCONV conv) override;
    bool Info(HCONV conv, CONVINFO* info) override;

    std::map<DWORD, ClientBus> busTable;
    std::map<HCONV, ClientConversation> conversationTable;
    std::map<HCONVLIST, ConversationList> listTable;
};

ClientHalf& Half() {
    static ClientHalf half;
    return half;
}

std::map<DWORD, ClientBus>& Buses() { return Half().busTable; }

std::map<HCONV, ClientConversation>& Conversations() { return Half().conversationTable; }

std::map<HCONVLIST, ConversationList>& Lists() { return Half().listTable; }

DWORD lastList = 0;

// The instance's connection, opened on its first need; null when there is no bus. A
// call on it waits while callbacks run, which may end the instance and the connection.
driver::DdeClientBus* BusOf(DWORD instance) {
    auto found = Buses().find(instance);
    if (found != Buses().end()) return found->second.bus.get();
    driver::DdeBusPeer* peer = driver::DdeBus();
    auto signals = std::make_unique<ClientSignals>(instance);
    std::unique_ptr<driver::DdeClientBus> bus = peer ? peer->OpenClient(*signals) : nullptr;
    // A failed opening is not remembered, so a later call tries the bus again.
    if (!bus) return nullptr;
    return Buses().emplace(instance, ClientBus{std::move(signals), std::move(bus)}).first->second.bus.get();
}

ClientConversation* FindConversation(HCONV conv) {
    auto found = Conversations().find(conv);
    return found == Conversations().end() ? nullptr : &found->second;
}

// Decides when a partner's watch starts and ends. With two conversations to one server, ending the
// first keeps the watch and ending the second drops it, since EndConversation asks after its own
// entry is out.
bool PartnerHasConversations(DWORD instance, const std::string& partner) {
    return std::any_of(Conversations().begin(), Conversations().end(), [&](const auto& entry) {
        return entry.second.instance == instance && entry.second.partner == partner;
    });
}

void ReleaseConversation(ClientConversation& c) {
    for (const ClientLink& l : c.links) ReleaseString(l.item);
    ReleaseString(c.service);
    ReleaseString(c.serviceRequested);
    ReleaseString(c.topic);
}

// Takes the conversation out of the table first, so a callback or signal arriving meanwhile finds
// no such handle and a second end returns false. A server that ended it or has left is not told; a
// program that asked for the end gets no XTYP_DISCONNECT.
bool EndConversation(HCONV conv, bool tellServer, bool tellInstance) {
    auto node = Conversations().extract(conv);
    if (node.empty()) return false;
    ClientConversation c = std::move(node.mapped());
    auto bus = Buses().find(c.instance);
    if (bus != Buses().end()) {
        if (tellServer) bus->second.bus->Disconnect(c.partner, c.remote);
        if (!PartnerHasConversations(c.instance, c.partner)) bus->second.bus->Unwatch(c.partner);
    }
    // The local copy still owns topic and service, so both handles are good during the callback;
    // they are released after it.
    if (tellInstance) Deliver(c.instance, XTYP_DISCONNECT, 0, conv, c.topic, c.service, 0, 0, 0);
    ReleaseConversation(c);
    return true;
}

// Records a conversation a server accepted; 0 when the server has left meanwhile.
HCONV AddConversation(DWORD instance, const std::string& busName, const std::string& partner, uint64_t remote,
                      const std::string& service, HSZ serviceRequested, const std::string& topic) {
    driver::DdeClientBus* bus = BusOf(instance);
    if (!bus) return 0;
    // The watch must be in place before the entry is stored, as it is what reports the server's
    // leaving; a partner that already has a conversation with this instance is watched already.
    if (!PartnerHasConversations(instance, partner) && !bus->Watch(partner)) return 0;
    HCONV handle = NewConversationHandle();
    // The names the server answered with get new references, while the requested service keeps the
    // program's handle, which is 0 for a connect to any service.
    Conversations().emplace(handle, ClientConversation{instance,
                                                       busName,
                                                       partner,
                                                       remote,
                                                       AcquireString(service),
                                                       RetainString(serviceRequested),
                                                       AcquireString(topic),
                                                       {}});
    return handle;
}

struct Server {
    std::string busName;
    std::string owner;  // its unique name, which the calls go to
};

// The service and topic pairs a server answers a wildcard connect with.
Pairs WildPairs(driver::DdeClientBus* bus, const Server& server, const std::string& service, const std::string& topic) {
    Pairs found, pairs;
    // The outcome is not looked at: a server that fails or times out gives no pairs beyond those
    // already filled in, and the caller goes on to the next server.
    bus->WildConnect(server.owner, NameToBus(service), NameToBus(topic), kConnectTimeout, &found);
    for (const auto& [pairService, pairTopic] : found)
        pairs.emplace_back(NameFromBus(pairService), NameFromBus(pairTopic));
    return pairs;
}

// Asks the server for a conversation on the topic.
Outcome ConnectTo(driver::DdeClientBus* bus, const Server& server, const std::string& topic, uint64_t* remote,
                  std::string* partner) {
    return bus->Connect(server.owner, NameToBus(topic), kConnectTimeout, remote, partner);
}

// The instances serving the service, in the order of their names. A name whose owner
// is not the process it names is someone else's and is skipped.
std::vector<Server> ServersOf(driver::DdeClientBus* bus, const std::string& service) {
    std::vector<std::string> names;
    for (std::string& name : bus->ListNames())
        if (IsServiceBusName(name, service)) names.push_back(std::move(name));
    // Sorting makes the choice of DdeConnect and the order of a list independent of the order in
    // which the bus lists its names.
    std::sort(names.begin(), names.end());
    std::vector<Server> servers;
    for (std::string& name : names) {
        std::string owner = bus->VerifiedOwner(name, InstancePid(name));
        if (!owner.empty()) servers.push_back(Server{std::move(name), std::move(owner)});
    }
    return servers;
}

// Connects to the first server and topic that accepts, as DdeConnect does; with a
// service or topic of 0 the servers' wildcard answers name the candidates.
HCONV ConnectFirst(DWORD instance, HSZ service, HSZ topic) {
    const std::string* serviceText = StringText(service);
    const std::string* topicText = StringText(topic);
    if (!serviceText || !topicText) {
        SetError(instance, DMLERR_INVALIDPARAMETER);
        return 0;
    }
    // Copies, because the waits below run callbacks that may release the handles and with them the
    // texts pointed to.
    std::string wanted = *serviceText, topicWanted = *topicText;
    driver::DdeClientBus* bus = BusOf(instance);
    if (!bus) {
        SetError(instance, DMLERR_SYS_ERROR);
        return 0;
    }
    for (const Server& server : ServersOf(bus, wanted)) {
        Pairs candidates;
        // With both names given there is one candidate and no wildcard call; otherwise the
        // server's own pairs are tried.
        if (service && topic) {
            candidates.emplace_back(wanted, topicWanted);
        } else {
            candidates = WildPairs(bus, server, wanted, topicWanted);
            // The wait may have ended the instance and its connection, so bus is fetched again
            // before it is used.
            if (!InstanceExists(instance) || !(bus = BusOf(instance))) return 0;
        }
        for (const auto& [pairService, pairTopic] : candidates) {
            uint64_t remote = 0;
            std::string partner;
            Outcome outcome = ConnectTo(bus, server, pairTopic, &remote, &partner);
            if (!InstanceExists(instance) || !(bus = BusOf(instance))) return 0;
            // A refusal or timeout moves on to the next candidate. Three servers that stay silent,
            // at 5000 ms each, hold up an exact connect for about 15 seconds.
            if (!outcome.ok()) continue;
            if (HCONV h = AddConversation(instance, server.busName, partner, remote, pairService, service, pairTopic))
                return h;
        }
    }
    SetError(instance, DMLERR_NO_CONV_ESTABLISHED);
    return 0;
}

// The type matters for a timeout alone and must come without its flag bits: a request gives
// DMLERR_DATAACKTIMEOUT, an execute DMLERR_EXECACKTIMEOUT. The inner default is the poke, the one
// left of the five types Transact lets through.
UINT ErrorOf(Fault fault, UINT type) {
    switch (fault) {
        case Fault::None:
            return DMLERR_NO_ERROR;
        case Fault::Refused:
        case Fault::NoData:
        case Fault::NotProcessed:
            return DMLERR_NOTPROCESSED;
        case Fault::NoConversation:
        case Fault::NoServer:
            return DMLERR_NO_CONV_ESTABLISHED;
        case Fault::LimitExceeded:
            return DMLERR_LOW_MEMORY;
        case Fault::Timeout:
            switch (type) {
                case XTYP_REQUEST:
                    return DMLERR_DATAACKTIMEOUT;
                case XTYP_ADVSTART:
                    return DMLERR_ADVACKTIMEOUT;
                case XTYP_ADVSTOP:
                    return DMLERR_UNADVACKTIMEOUT;
                case XTYP_EXECUTE:
                    return DMLERR_EXECACKTIMEOUT;
                default:
                    return DMLERR_POKEACKTIMEOUT;
            }
        case Fault::Failed:
            break;
    }
    return DMLERR_SYS_ERROR;
}

// Handles can be compared directly because a text has one handle, whatever its letter case. The
// pointer goes into the vector and is good until links changes or the conversation ends.
ClientLink* FindLink(ClientConversation& c, HSZ item, UINT format) {
    auto found = std::find_if(c.links.begin(), c.links.end(),
                              [&](const ClientLink& l) { return l.item == item && l.format == format; });
    return found == c.links.end() ? nullptr : &*found;
}

// Checks the arguments, sends one synchronous transaction and settles the link afterwards. Returns
// a data handle for a request, TRUE for the other types and 0 on failure; an unknown conversation
// sets no error, as it names no instance.
HDDEDATA Transact(const void* data, DWORD size, HCONV conv, HSZ item, UINT format, UINT type, DWORD timeout,
                  DWORD* result) {
    ClientConversation* c = FindConversation(conv);
    if (!c) return 0;
    DWORD instance = c->instance;
    UINT base = type & ~(XTYPF_NODATA | XTYPF_ACKREQ);
    const std::string* itemText = StringText(item);
    std::string formatName = FormatName(format);
    bool needsItem = base != XTYP_EXECUTE;
    bool known = base == XTYP_REQUEST || base == XTYP_ADVSTART || base == XTYP_ADVSTOP || base == XTYP_EXECUTE ||
                 base == XTYP_POKE;
    // What the server would refuse as too large is not sent at all.
    if (!known || timeout == TIMEOUT_ASYNC || (type & XTYPF_NODATA && base != XTYP_ADVSTART) ||
        (needsItem && (!itemText || itemText->empty() || itemText->size() > kMaxNameBytes || formatName.empty() ||
                       formatName.size() > kMaxNameBytes)) ||
        size > kMaxDataBytes || (size && !data)) {
        SetError(instance, DMLERR_INVALIDPARAMETER);
        return 0;
    }
    driver::DdeClientBus* bus = BusOf(instance);
    if (!bus) {
        SetError(instance, DMLERR_SYS_ERROR);
        return 0;
    }
    // What the bus call needs is copied out of c, since the conversation may end during the wait
    // and leave c dangling.
    std::string partner = c->partner, itemName = needsItem ? NameToBus(*itemText) : std::string();
    formatName = NameToBus(formatName);
    uint64_t remote = c->remote;
    Bytes bytes(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + (data ? size : 0));
    // The bus takes a signed int, so longer waits are cut to its maximum: 0x80000000 would turn
    // negative and becomes 0x7FFFFFFF milliseconds, nearly 25 days.
    int wait = timeout > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(timeout);
    bool warm = (type & XTYPF_NODATA) != 0;

    // Advise data may arrive while the start waits for its answer: the link is there
    // already, and goes again if the server refuses it.
    bool provisional = false;
    // A link added by this call is marked provisional, so a refusal removes it but leaves one from
    // an earlier advise start in place.
    if (base == XTYP_ADVSTART && !FindLink(*c, item, format)) {
        c->links.push_back(ClientLink{RetainString(item), format, warm});
        provisional = true;
    }
    Outcome outcome;
    Bytes reply;
    switch (base) {
        case XTYP_REQUEST:
            outcome = bus->Request(partner, remote, itemName, formatName, wait, &reply);
            break;
        case XTYP_ADVSTART:
            outcome = bus->AdviseStart(partner, remote, itemName, formatName, warm, wait);
            break;
        case XTYP_ADVSTOP:
            outcome = bus->AdviseStop(partner, remote, itemName, formatName, wait);
            break;
        case XTYP_EXECUTE:
            outcome = bus->Execute(partner, remote, bytes, wait);
            break;
        default:
            outcome = bus->Poke(partner, remote, itemName, formatName, bytes, wait);
            break;
    }
    // Pointers from before the wait may be stale, so conversation and link are looked up again. A
    // null link means one of them has gone, and there is no link left to settle.
    c = FindConversation(conv);
    ClientLink* link = c ? FindLink(*c, item, format) : nullptr;
    auto dropLink = [&] {
        ReleaseString(link->item);
        c->links.erase(c->links.begin() + (link - c->links.data()));
    };
    if (!outcome.ok()) {
        if (provisional && link) dropLink();
        SetError(instance, ErrorOf(outcome.fault, base));
        return 0;
    }
    if (result) *result = DDE_FACK;
    if (base == XTYP_REQUEST) return NewData(instance, std::move(reply), item, format, false);
    // An existing link changes between warm and hot once the server has agreed; a refused change
    // leaves the old mode.
    if (base == XTYP_ADVSTART && link) link->warm = warm;
    // A stop that fails leaves the link, so advise data for it still reaches the callback.
    if (base == XTYP_ADVSTOP && link) dropLink();
    return TRUE;
}

}  // namespace

void ClientSignals::Advise(const std::string& partner, uint64_t conv, const std::string& busItem,
                           const std::string& busFormat, const Bytes& data) {
    const DWORD instance = instance_;
    const std::string item = NameFromBus(busItem);
    const std::string format = NameFromBus(busFormat);
    // Sender and number both have to match, because the numbers are the servers' own and two
    // servers may use the same one.
    auto found = std::find_if(Conversations().begin(), Conversations().end(), [&](const auto& entry) {
        return entry.second.instance == instance && entry.second.partner == partner && entry.second.remote == conv;
    });
    if (found == Conversations().end()) return;
    HCONV handle = found->first;
    ClientConversation& c = found->second;
    // Item text from the bus is folded for the comparison rather than turned into a handle, so
    // names a server sends create no string handles.
    std::string folded = FoldCase(item);
    UINT number = FindFormat(format);
    auto link = std::find_if(c.links.begin(), c.links.end(), [&](const ClientLink& l) {
        return l.format == number && FoldCase(*StringText(l.item)) == folded;
    });
    if (link == c.links.end()) return;
    // References of its own keep both names through the callback, which may end the conversation
    // and release the ones it holds.
    StringRef topic(RetainString(c.topic));
    StringRef itemName(RetainString(link->item));
    HDDEDATA handleData = link->warm ? 0 : NewData(instance, data, itemName.get(), number, false);
    Deliver(instance, XTYP_ADVDATA, number, handle, topic.get(), itemName.get(), handleData, 0, 0);
    FreeData(handleData);
}

void ClientSignals::Disconnected(const std::string& partner, uint64_t conv) {
    for (const auto& [handle, c] : Conversations()) {
        if (c.instance == instance_ && c.partner == partner && c.remote == conv) {
            // Returning at once matters: the entry the loop stands on has just left the map.
            EndConversation(handle, false, true);
            return;
        }
    }
}

void ClientSignals::PartnerLeft(const std::string& partner) {
    // Handles are gathered first, as EndConversation changes the map and its callback may change
    // it further. For one that a callback has ended meanwhile EndConversation returns false.
    std::vector<HCONV> gone;
    for (const auto& [handle, c] : Conversations())
        if (c.instance == instance_ && c.partner == partner) gone.push_back(handle);
    for (HCONV handle : gone) EndConversation(handle, false, true);
}

// Conversations go before the connection, because EndConversation needs it to tell the servers.
// The instance itself is ending, so its callback gets no XTYP_DISCONNECT.
void ClientHalf::EndInstance(DWORD instance) {
    std::vector<HCONV> conversations;
    for (const auto& [handle, c] : Conversations())
        if (c.instance == instance) conversations.push_back(handle);
    for (HCONV handle : conversations) EndConversation(handle, true, false);
    std::erase_if(Lists(), [instance](const auto& entry) { return entry.second.instance == instance; });
    Buses().erase(instance);
}

bool ClientHalf::Disconnect(HCONV conv) { return EndConversation(conv, true, false); }

bool ClientHalf::Holds(HCONV conv) { return FindConversation(conv) != nullptr; }

// Lends the conversation's own handles without adding references, so they are sure to last only
// while the conversation lives. The requested service is 0 after a connect to any service.
bool ClientHalf::Info(HCONV conv, CONVINFO* info) {
    ClientConversation* c = FindConversation(conv);
    if (!c) return false;
    info->hszSvcPartner = c->service;
    info->hszServiceReq = c->serviceRequested;
    info->hszTopic = c->topic;
    info->wStatus = 0;
    return true;
}

}  // namespace win16::dde

using namespace win16::dde;

HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, const void* /*context*/) {
    if (!InstanceExists(instance)) return 0;
    return ConnectFirst(instance, service, topic);
}

HDDEDATA DdeClientTransaction(const void* data, DWORD size, HCONV conv, HSZ item, UINT format, UINT type, DWORD timeout,
                              DWORD* result) {
    if (result) *result = 0;
    return Transact(data, size, conv, item, format, type, timeout, result);
}

// Starts from the members of previous, or from none, and adds a conversation for each server and
// topic pair that accepts and is not held yet. A previous list keeps its handle, even when empty;
// a new list without members is an error.
HCONVLIST DdeConnectList(DWORD instance, HSZ service, HSZ topic, HCONVLIST previous, const void* /*context*/) {
    if (!InstanceExists(instance)) return 0;
    const std::string* serviceText = StringText(service);
    const std::string* topicText = StringText(topic);
    auto old = Lists().find(previous);
    if (!serviceText || !topicText || (previous && (old == Lists().end() || old->second.instance != instance))) {
        SetError(instance, DMLERR_INVALIDPARAMETER);
        return 0;
    }
    std::string wanted = *serviceText, topicWanted = *topicText;
    win16::driver::DdeClientBus* bus = BusOf(instance);
    if (!bus) {
        SetError(instance, DMLERR_SYS_ERROR);
        return 0;
    }
    // The previous list's conversations stay; a server's topic is not joined twice.
    std::vector<HCONV> members;
    if (previous) members = old->second.members;
    // Compares the service's bus name, and the topic without regard to case. A member that has
    // ended counts as not held, so its topic can be joined again.
    auto held = [&](const std::string& name, const std::string& pairTopic) {
        std::string folded = FoldCase(pairTopic);
        return std::any_of(members.begin(), members.end(), [&](HCONV h) {
            ClientConversation* c = FindConversation(h);
            return c && c->busName == name && FoldCase(*StringText(c->topic)) == folded;
        });
    };
    for (const Server& server : ServersOf(bus, wanted)) {
        Pairs pairs = WildPairs(bus, server, wanted, topicWanted);
        if (!InstanceExists(instance) || !(bus = BusOf(instance))) return 0;
        for (const auto& [pairService, pairTopic] : pairs) {
            if (held(server.busName, pairTopic)) continue;
            uint64_t remote = 0;
            std::string partner;
            Outcome outcome = ConnectTo(bus, server, pairTopic, &remote, &partner);
            if (!InstanceExists(instance) || !(bus = BusOf(instance))) return 0;
            if (!outcome.ok()) continue;
            if (HCONV h = AddConversation(instance, server.busName, partner, remote, pairService, service, pairTopic))
                members.push_back(h);
        }
    }
    std::erase_if(members, [](HCONV h) { return !FindConversation(h); });
    if (previous) {
        Lists().at(previous).members = std::move(members);
        return previous;
    }
    if (members.empty()) {
        SetError(instance, DMLERR_NO_CONV_ESTABLISHED);
        return 0;
    }
    // Skips 0, which means failure, and handles still in use: after 0xFFFFFFFF the counter wraps
    // to 0 and goes on to 1.
    do {
        ++lastList;
    } while (lastList == 0 || Lists().count(lastList));
    Lists().emplace(lastList, ConversationList{instance, std::move(members)});
    return lastList;
}

// Walks the list one call at a time: previous 0 starts it, and 0 comes back at the end or when
// previous is not a member. With members 3, 5 and 8 and conversation 5 ended, previous 3 gives 8.
HCONV DdeQueryNextServer(HCONVLIST list, HCONV previous) {
    auto found = Lists().find(list);
    if (found == Lists().end()) return 0;
    const std::vector<HCONV>& members = found->second.members;
    auto at = previous ? std::find(members.begin(), members.end(), previous) : members.begin();
    if (previous && at != members.end()) ++at;
    for (; at != members.end(); ++at)
        if (FindConversation(*at)) return *at;
    return 0;
}

BOOL DdeDisconnectList(HCONVLIST list) {
    auto found = Lists().find(list);
    if (found == Lists().end()) return FALSE;
    std::vector<HCONV> members = std::move(found->second.members);
    Lists().erase(found);
    for (HCONV h : members) EndConversation(h, true, false);
    return TRUE;
}
