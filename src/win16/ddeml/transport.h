// The bus under DDEML: how names are spelt on the session bus, the limits every server
// holds its clients to, and the two sides of the connection between the engine and the
// driver's bus peer, which carries every text as the bus spells it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ddeml/handles.h"
#include "driver/dde_bus.h"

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

using Fault = driver::DdeFault;
using Outcome = driver::DdeOutcome;
using Pairs = driver::DdePairs;

bool SessionBusAvailable();

// --- Server side ---------------------------------------------------------------------

// A registered service name of an instance, served on a bus connection of its own.
struct ServiceKey {
    DWORD instance;
    DWORD service;
};

// What the service's bus endpoint reports its calls to (server.cpp), the names as the
// bus spells them; null when no service has the key.
driver::DdeServiceEvents* FindServiceCalls(ServiceKey key);

// --- Client side ---------------------------------------------------------------------

// An instance's own connection for the conversations it opens, with what it hears going
// to the Client functions below. Calls wait for their answer while the event loop runs,
// so a server in the same process still answers, and a callback run meanwhile may end
// the instance and this connection with it.
class ClientBus final : driver::DdeClientEvents {
public:
    // Null when there is no bus.
    static std::unique_ptr<ClientBus> Open(DWORD instance);

    std::vector<std::string> ListNames() { return peer_->ListNames(); }
    // The unique name of the bus name's owner when that owner runs in the process the
    // name claims (InstancePid); empty for a name that lies or has no owner.
    std::string VerifiedOwner(const std::string& busName) {
        return peer_->VerifiedOwner(busName, InstancePid(busName));
    }
    Outcome Connect(const std::string& busName, const std::string& topic, int timeout, uint64_t* conv,
                    std::string* partner);
    Outcome WildConnect(const std::string& busName, const std::string& service, const std::string& topic, int timeout,
                        Pairs* pairs);
    Outcome Request(const std::string& partner, uint64_t conv, const std::string& item, const std::string& format,
                    int timeout, Bytes* data);
    Outcome AdviseStart(const std::string& partner, uint64_t conv, const std::string& item, const std::string& format,
                        bool warm, int timeout);
    Outcome AdviseStop(const std::string& partner, uint64_t conv, const std::string& item, const std::string& format,
                       int timeout);
    Outcome Execute(const std::string& partner, uint64_t conv, const Bytes& command, int timeout) {
        return peer_->Execute(partner, conv, command, timeout);
    }
    Outcome Poke(const std::string& partner, uint64_t conv, const std::string& item, const std::string& format,
                 const Bytes& data, int timeout);
    // Sent without waiting: the conversation ends here whatever the server answers.
    void Disconnect(const std::string& partner, uint64_t conv) { peer_->Disconnect(partner, conv); }
    // Reports the partner's leaving to ClientPartnerLeft; false when it has left already.
    bool Watch(const std::string& partner) { return peer_->Watch(partner); }
    void Unwatch(const std::string& partner) { peer_->Unwatch(partner); }

private:
    explicit ClientBus(DWORD instance) : instance_(instance) {}

    void Advise(const std::string& partner, uint64_t conv, const std::string& item, const std::string& format,
                const Bytes& data) override;
    void Disconnected(const std::string& partner, uint64_t conv) override;
    void PartnerLeft(const std::string& partner) override;

    DWORD instance_;
    std::unique_ptr<driver::DdeClientBus> peer_;
};

// What the client's connection receives (client.cpp); signals from anyone but the
// conversation's partner are ignored there.
void ClientAdvise(DWORD instance, const std::string& partner, uint64_t conv, const std::string& item,
                  const std::string& format, const Bytes& data);
void ClientDisconnected(DWORD instance, const std::string& partner, uint64_t conv);
void ClientPartnerLeft(DWORD instance, const std::string& partner);

}  // namespace win16::dde
