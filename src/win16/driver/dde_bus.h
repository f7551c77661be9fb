// The bus DDEML travels on. The API side (ddeml/) keeps the conversations, links and
// limits; a peer carries calls and signals between instances and reports what arrives
// through the events interfaces. Every text here is UTF-8, spelt as the bus carries it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace win16::driver {

using DdeBytes = std::vector<unsigned char>;
using DdePairs = std::vector<std::pair<std::string, std::string>>;  // (service, topic)

enum class DdeFault { None, Refused, NoData, NotProcessed, NoConversation, LimitExceeded, NoServer, Timeout, Failed };

struct DdeOutcome {
    DdeFault fault = DdeFault::None;
    std::string message;
    bool ok() const { return fault == DdeFault::None; }
};

// --- Server side ---------------------------------------------------------------------

// What the bus calls of one served name become. peer is the caller's unique bus name.
class DdeServiceEvents {
public:
    virtual DdeOutcome Connect(const std::string& peer, const std::string& topic, std::uint64_t* conv) = 0;
    virtual DdeOutcome WildConnect(const std::string& service, const std::string& topic, DdePairs* pairs) = 0;
    virtual DdeOutcome Request(const std::string& peer, std::uint64_t conv, const std::string& item,
                               const std::string& format, DdeBytes* data) = 0;
    virtual DdeOutcome AdviseStart(const std::string& peer, std::uint64_t conv, const std::string& item,
                                   const std::string& format, bool warm) = 0;
    virtual DdeOutcome AdviseStop(const std::string& peer, std::uint64_t conv, const std::string& item,
                                  const std::string& format) = 0;
    virtual DdeOutcome Execute(const std::string& peer, std::uint64_t conv, const DdeBytes& command) = 0;
    virtual DdeOutcome Poke(const std::string& peer, std::uint64_t conv, const std::string& item,
                            const std::string& format, const DdeBytes& data) = 0;
    virtual DdeOutcome Disconnect(const std::string& peer, std::uint64_t conv) = 0;
    // A watched peer left the bus.
    virtual void PeerLeft(const std::string& peer) = 0;

protected:
    ~DdeServiceEvents() = default;
};

// One registered service name, served on a bus connection of its own. No event comes
// once it is destroyed, which an event itself may do.
class DdeServiceEndpoint {
public:
    virtual ~DdeServiceEndpoint() = default;
    virtual bool Own(const std::string& busName) = 0;
    virtual void Release(const std::string& busName) = 0;
    // Reports the peer's leaving to PeerLeft; false when it has left already.
    virtual bool Watch(const std::string& peer) = 0;
    virtual void Unwatch(const std::string& peer) = 0;
    virtual void Advise(const std::string& peer, std::uint64_t conv, const std::string& item, const std::string& format,
                        const DdeBytes& data) = 0;
    virtual void Disconnected(const std::string& peer, std::uint64_t conv) = 0;
};

// --- Client side ---------------------------------------------------------------------

// What an instance's client connection receives; signals from anyone but the
// conversation's partner are the API side's to ignore.
class DdeClientEvents {
public:
    virtual void Advise(const std::string& partner, std::uint64_t conv, const std::string& item,
                        const std::string& format, const DdeBytes& data) = 0;
    virtual void Disconnected(const std::string& partner, std::uint64_t conv) = 0;
    // A watched partner left the bus.
    virtual void PartnerLeft(const std::string& partner) = 0;

protected:
    ~DdeClientEvents() = default;
};

// An instance's own connection for the conversations it opens. Calls wait for their
// answer while the event loop runs, so a server in the same process still answers, and
// a callback run meanwhile may destroy the connection. No event comes once it is gone.
class DdeClientBus {
public:
    virtual ~DdeClientBus() = default;
    virtual std::vector<std::string> ListNames() = 0;
    // The unique name of the bus name's owner when that owner runs in process pid;
    // empty for a name that has no owner or whose owner runs elsewhere.
    virtual std::string VerifiedOwner(const std::string& busName, long pid) = 0;
    virtual DdeOutcome Connect(const std::string& busName, const std::string& topic, int timeout, std::uint64_t* conv,
                               std::string* partner) = 0;
    virtual DdeOutcome WildConnect(const std::string& busName, const std::string& service, const std::string& topic,
                                   int timeout, DdePairs* pairs) = 0;
    virtual DdeOutcome Request(const std::string& partner, std::uint64_t conv, const std::string& item,
                               const std::string& format, int timeout, DdeBytes* data) = 0;
    virtual DdeOutcome AdviseStart(const std::string& partner, std::uint64_t conv, const std::string& item,
                                   const std::string& format, bool warm, int timeout) = 0;
    virtual DdeOutcome AdviseStop(const std::string& partner, std::uint64_t conv, const std::string& item,
                                  const std::string& format, int timeout) = 0;
    virtual DdeOutcome Execute(const std::string& partner, std::uint64_t conv, const DdeBytes& command,
                               int timeout) = 0;
    virtual DdeOutcome Poke(const std::string& partner, std::uint64_t conv, const std::string& item,
                            const std::string& format, const DdeBytes& data, int timeout) = 0;
    // Sent without waiting: the conversation ends here whatever the server answers.
    virtual void Disconnect(const std::string& partner, std::uint64_t conv) = 0;
    // Reports the partner's leaving to PartnerLeft; false when it has left already.
    virtual bool Watch(const std::string& partner) = 0;
    virtual void Unwatch(const std::string& partner) = 0;
};

class DdeBusPeer {
public:
    virtual ~DdeBusPeer() = default;
    virtual bool Available() = 0;
    // Null when no connection can be opened.
    virtual std::unique_ptr<DdeServiceEndpoint> OpenService(DdeServiceEvents& events) = 0;
    virtual std::unique_ptr<DdeClientBus> OpenClient(DdeClientEvents& events) = 0;
};

// Installed once at start-up by the toolkit side; without one there is no bus.
void InstallDdeBus(std::unique_ptr<DdeBusPeer> peer);
DdeBusPeer* DdeBus();

}  // namespace win16::driver
