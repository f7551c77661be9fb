// The bus under DDEML: how names are spelt on the session bus, the limits every server
// holds its clients to, and the two sides of the connection between the engine (which
// needs no toolkit) and the bus glue in qt/dde_bus.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ddeml/handles.h"

namespace win16::dde {

// What one client may ask of one server instance. A name may be longer than any the
// program registers (a path of 256 bytes), short of what only a hostile client sends.
inline constexpr size_t kMaxNameBytes = 1024;  // service, topic, item and format names
inline constexpr size_t kMaxDataBytes = 64 * 1024;
inline constexpr size_t kMaxConversations = 256;
inline constexpr size_t kMaxLinks = 1024;

// org.kobaltix.DDE.<SERVICE>.instance<PID>: SERVICE upper-cased, every byte outside
// A-Z0-9_ written as _ and two hex digits, and so is a leading digit, which a bus name
// element may not start with. Empty when the name would not be a valid bus name.
std::string ServiceBusName(std::string_view service, long pid);
// The bus names of every instance serving the service; every service for "".
bool IsServiceBusName(std::string_view busName, std::string_view service);
// The process an instance's bus name claims to be in; 0 for a name of another form.
long InstancePid(std::string_view busName);

// Bus strings are UTF-8. A name that is valid UTF-8 goes as it is; one that is not goes
// decoded as Windows-1252, one character a byte. A text that comes back in that form
// names those bytes again when a string handle of them exists and none of the text's
// own UTF-8 bytes does.
std::string NameToBus(std::string_view name);
std::string NameFromBus(std::string_view text);

enum class Fault { None, Refused, NoData, NotProcessed, NoConversation, LimitExceeded, NoServer, Timeout, Failed };

struct Outcome {
    Fault fault = Fault::None;
    std::string message;
    bool ok() const { return fault == Fault::None; }
};

using Pairs = std::vector<std::pair<std::string, std::string>>;  // (service, topic)

bool SessionBusAvailable();

// --- Server side ---------------------------------------------------------------------

// A registered service name of an instance, served on a bus connection of its own.
struct ServiceKey {
    DWORD instance;
    DWORD service;
};

class ServiceEndpoint {
public:
    virtual ~ServiceEndpoint() = default;
    virtual bool Own(const std::string& busName) = 0;
    virtual void Release(const std::string& busName) = 0;
    // Reports the peer's leaving to ServePeerLeft; false when it has left already.
    virtual bool Watch(const std::string& peer) = 0;
    virtual void Unwatch(const std::string& peer) = 0;
    virtual void Advise(const std::string& peer, uint64_t conv, const std::string& item, const std::string& format,
                        const Bytes& data) = 0;
    virtual void Disconnected(const std::string& peer, uint64_t conv) = 0;
};

std::unique_ptr<ServiceEndpoint> OpenServiceEndpoint(ServiceKey key);

// What each bus call becomes (server.cpp). peer is the caller's unique bus name.
Outcome ServeConnect(ServiceKey key, const std::string& peer, const std::string& topic, uint64_t* conv);
Outcome ServeWildConnect(ServiceKey key, const std::string& service, const std::string& topic, Pairs* pairs);
Outcome ServeRequest(ServiceKey key, const std::string& peer, uint64_t conv, const std::string& item,
                     const std::string& format, Bytes* data);
Outcome ServeAdviseStart(ServiceKey key, const std::string& peer, uint64_t conv, const std::string& item,
                         const std::string& format, bool warm);
Outcome ServeAdviseStop(ServiceKey key, const std::string& peer, uint64_t conv, const std::string& item,
                        const std::string& format);
Outcome ServeExecute(ServiceKey key, const std::string& peer, uint64_t conv, const Bytes& command);
Outcome ServePoke(ServiceKey key, const std::string& peer, uint64_t conv, const std::string& item,
                  const std::string& format, const Bytes& data);
Outcome ServeDisconnect(ServiceKey key, const std::string& peer, uint64_t conv);
void ServePeerLeft(ServiceKey key, const std::string& peer);

// --- Client side ---------------------------------------------------------------------

// An instance's own connection for the conversations it opens. Calls wait for their
// answer while the event loop runs, so a server in the same process still answers.
class ClientBus {
public:
    virtual ~ClientBus() = default;
    virtual std::vector<std::string> ListNames() = 0;
    // The unique name of the bus name's owner when that owner runs in the process the
    // name claims (InstancePid); empty for a name that lies or has no owner.
    virtual std::string VerifiedOwner(const std::string& busName) = 0;
    virtual Outcome Connect(const std::string& busName, const std::string& topic, int timeout, uint64_t* conv,
                            std::string* partner) = 0;
    virtual Outcome WildConnect(const std::string& busName, const std::string& service, const std::string& topic,
                                int timeout, Pairs* pairs) = 0;
    virtual Outcome Request(const std::string& partner, uint64_t conv, const std::string& item,
                            const std::string& format, int timeout, Bytes* data) = 0;
    virtual Outcome AdviseStart(const std::string& partner, uint64_t conv, const std::string& item,
                                const std::string& format, bool warm, int timeout) = 0;
    virtual Outcome AdviseStop(const std::string& partner, uint64_t conv, const std::string& item,
                               const std::string& format, int timeout) = 0;
    virtual Outcome Execute(const std::string& partner, uint64_t conv, const Bytes& command, int timeout) = 0;
    virtual Outcome Poke(const std::string& partner, uint64_t conv, const std::string& item, const std::string& format,
                         const Bytes& data, int timeout) = 0;
    // Sent without waiting: the conversation ends here whatever the server answers.
    virtual void Disconnect(const std::string& partner, uint64_t conv) = 0;
    // Reports the partner's leaving to ClientPartnerLeft; false when it has left already.
    virtual bool Watch(const std::string& partner) = 0;
    virtual void Unwatch(const std::string& partner) = 0;
};

std::unique_ptr<ClientBus> OpenClientBus(DWORD instance);

// What the client's connection receives (client.cpp); signals from anyone but the
// conversation's partner are ignored there.
void ClientAdvise(DWORD instance, const std::string& partner, uint64_t conv, const std::string& item,
                  const std::string& format, const Bytes& data);
void ClientDisconnected(DWORD instance, const std::string& partner, uint64_t conv);
void ClientPartnerLeft(DWORD instance, const std::string& partner);

}  // namespace win16::dde
