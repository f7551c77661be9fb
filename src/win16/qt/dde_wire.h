// How DDE travels on the D-Bus session bus, shared by the served names and the
// instances' client connections: the object, interface and errors, the texts and
// bytes as the bus carries them, and the connections of their own each side opens.
#pragma once

#include <systemd/sd-bus.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "driver/dde_bus.h"
#include "qt/bus_loop.h"

namespace win16::qt {

using Bytes = driver::DdeBytes;
using Fault = driver::DdeFault;
using Outcome = driver::DdeOutcome;
using Pairs = driver::DdePairs;

inline constexpr char kPath[] = "/org/kobaltix/DDE";
inline constexpr char kInterface[] = "org.kobaltix.DDE";
inline constexpr char kErrorPrefix[] = "org.kobaltix.DDE.Error.";

struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
struct SlotUnref {
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;
using Slot = std::unique_ptr<sd_bus_slot, SlotUnref>;

// The error a fault goes as, and the outcome a reply or an error comes back as.
std::string ErrorName(Fault fault);
Outcome OutcomeOf(sd_bus_message* reply);
// A reply of the error's name, from a connection with nothing else to say.
Message ErrorReply(sd_bus_message* call, const char* name, const std::string& text);

// Texts go as UTF-8, as the API side spells them; false when the message is full.
bool AppendText(sd_bus_message* message, const std::string& text);
bool AppendBytes(sd_bus_message* message, const Bytes& bytes);
bool ReadText(sd_bus_message* message, std::string* text);
bool ReadBytes(sd_bus_message* message, Bytes* bytes);

// Messages taken off a connection while the bus dispatches, handled once sd-bus has
// returned: what they call may wait for answers on any connection, this one included,
// and may end the side they arrived on.
class Arrivals {
public:
    using Handler = std::function<void(sd_bus_message*)>;
    Arrivals(const std::shared_ptr<BusConnection>& connection, Handler handler);
    ~Arrivals();
    Arrivals(const Arrivals&) = delete;
    Arrivals& operator=(const Arrivals&) = delete;

    void Push(sd_bus_message* message);
    // Nothing more is handled; gives back what is still queued.
    std::deque<Message> Stop();

private:
    void Drain();
    std::weak_ptr<BusConnection> connection_;
    Handler handler_;
    std::deque<Message> queue_;
    std::shared_ptr<bool> alive_;
};

// Callbacks for sd-bus: one queues the message to the Arrivals given as its data; the
// other, for a match the bus refuses, keeps the connection (sd-bus's own would close it:
// a watch that cannot be set still has StillThere's answer).
int QueueArrival(sd_bus_message* message, void* arrivals, sd_bus_error* error);
int MatchRefused(sd_bus_message* reply, void* data, sd_bus_error* error);

// A connection of its own for each served name and each instance's conversations;
// null when the bus cannot be reached.
std::shared_ptr<BusConnection> OpenConnection(const char* description);
// A connection closes once the event loop runs again, so that the reply to the call
// being answered, and the signals sent before it, still go out, and never within its
// own dispatch.
void CloseLater(std::shared_ptr<BusConnection> connection);
// Lets go of a connection held across a callback, which may have ended its side.
void LetGo(std::shared_ptr<BusConnection> connection);
// A text of sd-bus's, empty where it has none.
inline std::string Text(const char* text) { return text ? text : ""; }

// The peer-gone watch: the bus's NameOwnerChanged of the peer, queued to arrivals.
// Its match goes to the bus before StillThere asks, so that a peer gone in between is
// not missed. Null for a name the bus never gives a peer.
Slot WatchLeaving(BusConnection& connection, const std::string& peer, Arrivals& arrivals);
bool StillThere(BusConnection& connection, const std::string& peer);
// The name a NameOwnerChanged from the bus says has left; false for any other message.
bool LeftTheBus(sd_bus_message* message, std::string* name);

// The two sides' peers (dde_service.cpp, dde_client.cpp); null when no connection can
// be opened.
std::unique_ptr<driver::DdeServiceEndpoint> OpenServiceEndpoint(driver::DdeServiceEvents& events);
std::unique_ptr<driver::DdeClientBus> OpenClientBus(driver::DdeClientEvents& events);

}  // namespace win16::qt
