/*
 * Carries DDE over sd-bus: faults become D-Bus error names, replies become outcomes, and texts and
 * bytes are copied in and out of messages. QueueArrival runs inside sd-bus's dispatch and only
 * pushes the message into an Arrivals. Drain, set as the connection's dispatched hook, later gives
 * the queued messages to the handler one at a time. The watch on a leaving peer feeds the same
 * queue, and LeftTheBus picks its signals out again.
 */
#include "qt/dde_wire.h"

#include <QTimer>
#include <algorithm>
#include <string_view>
#include <utility>

#include "kernel/text.h"

namespace win16::qt {

std::string ErrorName(Fault fault) {
    switch (fault) {
        case Fault::Refused:
            return std::string(kErrorPrefix) + "Refused";
        case Fault::NoData:
            return std::string(kErrorPrefix) + "NoData";
        case Fault::NotProcessed:
            return std::string(kErrorPrefix) + "NotProcessed";
        case Fault::NoConversation:
            return std::string(kErrorPrefix) + "NoConversation";
        case Fault::LimitExceeded:
            return std::string(kErrorPrefix) + "LimitExceeded";
        // Faults without a name of their own here, Timeout and NoServer among them, go out as
        // Failed. OutcomeOf has no entry for that name, so it comes back as Fault::Failed through
        // the fallback.
        default:
            return std::string(kErrorPrefix) + "Failed";
    }
}

Outcome OutcomeOf(sd_bus_message* reply) {
    if (!sd_bus_message_is_method_error(reply, nullptr)) return {};
    const sd_bus_error* error = sd_bus_message_get_error(reply);
    const std::string name = error && error->name ? error->name : "";
    std::string message = error && error->message ? error->message : "";
    static const std::pair<const char*, Fault> kFaults[] = {
        {"org.kobaltix.DDE.Error.Refused", Fault::Refused},
        {"org.kobaltix.DDE.Error.NoData", Fault::NoData},
        {"org.kobaltix.DDE.Error.NotProcessed", Fault::NotProcessed},
        {"org.kobaltix.DDE.Error.NoConversation", Fault::NoConversation},
        {"org.kobaltix.DDE.Error.LimitExceeded", Fault::LimitExceeded},
        {"org.freedesktop.DBus.Error.NoReply", Fault::Timeout},
        {"org.freedesktop.DBus.Error.Timeout", Fault::Timeout},
        {"org.freedesktop.DBus.Error.TimedOut", Fault::Timeout},
        {"org.freedesktop.DBus.Error.ServiceUnknown", Fault::NoServer},
        {"org.freedesktop.DBus.Error.NameHasNoOwner", Fault::NoServer},
        {"org.freedesktop.DBus.Error.Disconnected", Fault::NoServer},
        {"org.freedesktop.DBus.Error.UnknownObject", Fault::NoServer},
    };
    for (const auto& [known, fault] : kFaults)
        if (name == known) return Outcome{fault, message};
    // An error not in the table still tells what happened: its own text, or its D-Bus name when
    // the text is empty.
    return Outcome{Fault::Failed, message.empty() ? name : message};
}

Message ErrorReply(sd_bus_message* call, const char* name, const std::string& text) {
    sd_bus_message* reply = nullptr;
    // The text goes through "%s" so that a percent sign in it is not read as a format. If the
    // reply cannot be made, the pointer stays null and so does the returned Message.
    sd_bus_message_new_method_errorf(call, &reply, name, "%s", text.c_str());
    return Message(reply);
}

bool AppendText(sd_bus_message* message, const std::string& text) {
    // A D-Bus string must be valid UTF-8 and sd-bus refuses any other, so other bytes are
    // converted from the ANSI code page first.
    if (IsValidUtf8(text)) return sd_bus_message_append_basic(message, 's', text.c_str()) >= 0;
    return sd_bus_message_append_basic(message, 's', AnsiToUtf8(text).c_str()) >= 0;
}

bool AppendBytes(sd_bus_message* message, const Bytes& bytes) {
    return sd_bus_message_append_array(message, 'y', bytes.data(), bytes.size()) >= 0;
}

bool ReadText(sd_bus_message* message, std::string* text) {
    const char* read = nullptr;
    // Zero means the message has nothing left to read, so it fails like an error does. What is
    // read belongs to the message, hence the copy; on failure the caller's text is untouched.
    if (sd_bus_message_read_basic(message, 's', &read) <= 0) return false;
    *text = read;
    return true;
}

bool ReadBytes(sd_bus_message* message, Bytes* bytes) {
    const void* read = nullptr;
    size_t size = 0;
    if (sd_bus_message_read_array(message, 'y', &read, &size) < 0) return false;
    const auto* first = static_cast<const unsigned char*>(read);
    bytes->assign(first, first + size);
    return true;
}

Arrivals::Arrivals(const std::shared_ptr<BusConnection>& connection, Handler handler)
    : connection_(connection), handler_(std::move(handler)), alive_(std::make_shared<bool>(true)) {
    // The hook holds a bare this, so Stop has to clear it before the object goes.
    connection->SetDispatched([this] { Drain(); });
}

Arrivals::~Arrivals() { Stop(); }

void Arrivals::Push(sd_bus_message* message) {
    // sd-bus keeps its reference only for the callback, so the queue takes one of its own.
    if (*alive_) queue_.emplace_back(sd_bus_message_ref(message));
}

std::deque<Message> Arrivals::Stop() {
    // The destructor calls this as well, so a second call finds the flag down and gives back
    // nothing. Lowering the flag also ends a Drain that is still running further up the stack.
    if (!*alive_) return {};
    *alive_ = false;
    if (std::shared_ptr<BusConnection> connection = connection_.lock()) connection->SetDispatched({});
    return std::move(queue_);
}

// A handler may wait in a loop of its own, which drains what comes meanwhile, or end
// the side these arrivals belong to.
void Arrivals::Drain() {
    // The handler may destroy this object. The loop then tests its own copy of the flag first and
    // never touches the dead queue_.
    std::shared_ptr<bool> alive = alive_;
    while (*alive && !queue_.empty()) {
        // Taken off before the handler runs: with A and B queued, a handler of A that waits lets a
        // nested Drain handle B, and the outer loop then finds the queue empty.
        Message message = std::move(queue_.front());
        queue_.pop_front();
        Handler handler = handler_;  // outlives the side it ends
        handler(message.get());
    }
}

namespace {

// The bus gives peers unique names of these characters; anything else cannot be one
// and would not fit into a match rule.
bool CouldBeBusName(const std::string& name) {
    return !name.empty() && name.size() <= 255 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.' || c == ':';
    });
}

}  // namespace

int QueueArrival(sd_bus_message* message, void* arrivals, sd_bus_error*) {
    static_cast<Arrivals*>(arrivals)->Push(message);
    // A positive result tells sd-bus the message is dealt with, so it does not answer a method
    // call with an error of its own.
    return 1;
}

int MatchRefused(sd_bus_message*, void*, sd_bus_error*) { return 0; }

std::shared_ptr<BusConnection> OpenConnection(const char* description) { return OpenSessionBus(description); }

void CloseLater(std::shared_ptr<BusConnection> connection) {
    QTimer::singleShot(0, [connection = std::move(connection)]() mutable { connection.reset(); });
}

void LetGo(std::shared_ptr<BusConnection> connection) {
    // A count of one means every other holder has let go, so this is the last share and its
    // release must be put off. The caller has to move its pointer in; a copy would count as two.
    if (connection.use_count() == 1) CloseLater(std::move(connection));
}

Slot WatchLeaving(BusConnection& connection, const std::string& peer, Arrivals& arrivals) {
    if (!CouldBeBusName(peer)) return nullptr;
    const std::string rule =
        "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
        "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" +
        peer + "'";
    sd_bus_slot* slot = nullptr;
    // The slot keeps the match alive and carries a bare pointer to arrivals, so it must be dropped
    // before arrivals is destroyed.
    if (sd_bus_add_match_async(connection.get(), &slot, rule.c_str(), QueueArrival, MatchRefused, &arrivals) < 0)
        return nullptr;
    connection.Rearm();
    return Slot(slot);
}

bool StillThere(BusConnection& connection, const std::string& peer) {
    sd_bus_message* made = nullptr;
    const int asked = sd_bus_call_method(connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                         "org.freedesktop.DBus", "NameHasOwner", nullptr, &made, "s", peer.c_str());
    Message reply(made);
    connection.Rearm();  // what came meanwhile waits in the connection's queue
    int there = 0;
    // A failed call counts as gone, and its reply is not read.
    return asked >= 0 && sd_bus_message_read_basic(reply.get(), 'b', &there) > 0 && there;
}

bool LeftTheBus(sd_bus_message* message, std::string* name) {
    const char* sender = sd_bus_message_get_sender(message);
    // Any peer can send a signal of this name; only the bus's own word counts.
    if (!sd_bus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged") || !sender ||
        std::string_view(sender) != "org.freedesktop.DBus")
        return false;
    const char *changed = nullptr, *before = nullptr, *after = nullptr;
    // The strings are the name, its old owner and its new one. An empty new owner means it left:
    // ":1.42", ":1.42", "" gives ":1.42", while a name just taken has a new owner and gives false.
    if (sd_bus_message_read(message, "sss", &changed, &before, &after) < 0 || *after) return false;
    *name = changed;
    return true;
}

}  // namespace win16::qt
