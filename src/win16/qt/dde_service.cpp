// The served side: each registered service name is served on a connection of its own,
// since a call does not say which of a connection's names it was sent to.
#include <cerrno>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "qt/dde_wire.h"

namespace win16::qt {
namespace {

// Answers D-Bus method calls on one object path by passing them to the service's events. Arrived
// runs inside sd-bus's dispatch, where AnswerAtOnce settles introspection and malformed calls, and
// the others go into Arrivals. Handle takes them up later: Answer reads the arguments, calls the
// matching event and writes the reply. Advise and Disconnected send signals the other way, each to
// one peer. An event may destroy the endpoint, so Handle keeps its own reference to the
// connection. The argument types in this introspection text must agree with kSignatures.
const char kIntrospection[] = R"xml(<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
  <interface name="org.kobaltix.DDE">
    <method name="Connect">
      <arg name="topic" type="s" direction="in"/>
      <arg name="conversation" type="t" direction="out"/>
    </method>
    <method name="WildConnect">
      <arg name="service" type="s" direction="in"/>
      <arg name="topic" type="s" direction="in"/>
      <arg name="pairs" type="a(ss)" direction="out"/>
    </method>
    <method name="Request">
      <arg name="conversation" type="t" direction="in"/>
      <arg name="item" type="s" direction="in"/>
      <arg name="format" type="s" direction="in"/>
      <arg name="data" type="ay" direction="out"/>
    </method>
    <method name="AdviseStart">
      <arg name="conversation" type="t" direction="in"/>
      <arg name="item" type="s" direction="in"/>
      <arg name="format" type="s" direction="in"/>
      <arg name="warm" type="b" direction="in"/>
    </method>
    <method name="AdviseStop">
      <arg name="conversation" type="t" direction="in"/>
      <arg name="item" type="s" direction="in"/>
      <arg name="format" type="s" direction="in"/>
    </method>
    <method name="Execute">
      <arg name="conversation" type="t" direction="in"/>
      <arg name="command" type="ay" direction="in"/>
    </method>
    <method name="Poke">
      <arg name="conversation" type="t" direction="in"/>
      <arg name="item" type="s" direction="in"/>
      <arg name="format" type="s" direction="in"/>
      <arg name="data" type="ay" direction="in"/>
    </method>
    <method name="Disconnect">
      <arg name="conversation" type="t" direction="in"/>
    </method>
    <signal name="Advise">
      <arg name="conversation" type="t"/>
      <arg name="item" type="s"/>
      <arg name="format" type="s"/>
      <arg name="data" type="ay"/>
    </signal>
    <signal name="Disconnected">
      <arg name="conversation" type="t"/>
    </signal>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="property_name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Set">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="property_name" type="s" direction="in"/>
      <arg name="value" type="v" direction="in"/>
    </method>
    <method name="GetAll">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="values" type="a{sv}" direction="out"/>
    </method>
    <signal name="PropertiesChanged">
      <arg name="interface_name" type="s" direction="out"/>
      <arg name="changed_properties" type="a{sv}" direction="out"/>
      <arg name="invalidated_properties" type="as" direction="out"/>
    </signal>
  </interface>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect">
      <arg name="xml_data" type="s" direction="out"/>
    </method>
  </interface>
  <interface name="org.freedesktop.DBus.Peer">
    <method name="Ping"/>
    <method name="GetMachineId">
      <arg name="machine_uuid" type="s" direction="out"/>
    </method>
  </interface>
</node>
)xml";

// The methods and the arguments each takes.
const std::pair<const char*, const char*> kSignatures[] = {
    {"Connect", "s"},      {"WildConnect", "ss"}, {"Request", "tss"}, {"AdviseStart", "tssb"},
    {"AdviseStop", "tss"}, {"Execute", "tay"},    {"Poke", "tssay"},  {"Disconnect", "t"},
};

// A call's answer, or null when it expects none.
Message Reply(sd_bus_message* call, Message reply) {
    // A caller may mark its call as needing no reply, as the client does for Disconnect; the
    // finished answer is then discarded here.
    return sd_bus_message_get_expect_reply(call) > 0 ? std::move(reply) : nullptr;
}

// The answer to what the served object is asked that reaches no event: introspection,
// what is not of its interface, and malformed calls; null when the call is one for the
// events, checked.
Message AnswerAtOnce(sd_bus_message* call) {
    // D-Bus lets a call leave out its interface, so this may be null. Such a call is matched by
    // its method name alone.
    const char* interface = sd_bus_message_get_interface(call);
    const std::string member = Text(sd_bus_message_get_member(call));
    const std::string_view path = kPath;
    if (interface && std::string_view(interface) == "org.freedesktop.DBus.Introspectable" && member == "Introspect") {
        sd_bus_message* xml = nullptr;
        if (sd_bus_message_new_method_return(call, &xml) >= 0) sd_bus_message_append_basic(xml, 's', kIntrospection);
        return Message(xml);
    }
    // The object has no properties, so each call to this interface gets an error, whatever its
    // member. The name asked for stays null when the first argument is not a string, and the text
    // then shows an empty one.
    if (interface && std::string_view(interface) == "org.freedesktop.DBus.Properties") {
        const char* asked = nullptr;
        sd_bus_message_read_basic(call, 's', &asked);
        return ErrorReply(
            call, "org.freedesktop.DBus.Error.UnknownInterface",
            "Interface " + std::string(asked ? asked : "") + " was not found in object " + std::string(path));
    }
    // Refuses other foreign interfaces, and members of Introspectable other than Introspect.
    if (interface && std::string_view(interface) != kInterface)
        return ErrorReply(
            call, "org.freedesktop.DBus.Error.UnknownInterface",
            "No such interface '" + std::string(interface) + "' at object path '" + std::string(path) + "'");
    const char* signature = nullptr;
    // Stays null for a member that is not in the table; otherwise it is the exact argument
    // signature the call must have.
    for (const auto& [name, expected] : kSignatures)
        if (member == name) signature = expected;
    const std::string arguments = Text(sd_bus_message_get_signature(call, 1));
    // Without an interface the error speaks of any interface and quotes the signature; with one,
    // the shorter text below is used.
    if (!signature && !interface)
        return ErrorReply(call, "org.freedesktop.DBus.Error.UnknownMethod",
                          "No such method '" + member + "' in any interface at object path '" + std::string(path) +
                              "' (signature '" + arguments + "')");
    if (!signature) return ErrorReply(call, "org.freedesktop.DBus.Error.UnknownMethod", "no method " + member);
    // A Poke sent with "tss" is refused as "Poke takes (tssay), not (tss)". Answer relies on this
    // check, since it picks its reads by member name alone.
    if (arguments != signature)
        return ErrorReply(call, "org.freedesktop.DBus.Error.InvalidArgs",
                          member + " takes (" + signature + "), not (" + arguments + ")");
    return nullptr;
}

// The engine's callbacks may end this service; only the call is used afterwards.
Message Answer(driver::DdeServiceEvents& events, sd_bus_message* call) {
    // The sender goes to the events together with the conversation number, so they can tell whose
    // conversation is meant. WildConnect opens none and is passed no peer.
    const std::string peer = Text(sd_bus_message_get_sender(call));
    const std::string member = Text(sd_bus_message_get_member(call));
    uint64_t conv = 0;
    // For Connect, first is the topic. For WildConnect, first is the service and item the topic.
    std::string first, item, format;
    Bytes bytes;
    int warm = 0;
    bool read = true;
    if (member == "Connect") {
        read = ReadText(call, &first);
    } else if (member == "WildConnect") {
        read = ReadText(call, &first) && ReadText(call, &item);
    } else {
        // Arguments have to be read in the order of the signature. All the remaining members start
        // with the conversation; Execute adds bytes, Disconnect nothing, and the others item and
        // format, followed by the flag for AdviseStart or the data for Poke.
        read = sd_bus_message_read_basic(call, 't', &conv) > 0;
        if (member == "Execute")
            read = read && ReadBytes(call, &bytes);
        else if (member != "Disconnect")
            read = read && ReadText(call, &item) && ReadText(call, &format);
        // sd-bus writes a boolean as an int, so warm is an int and is turned into a bool when the
        // event is called.
        if (member == "AdviseStart") read = read && sd_bus_message_read_basic(call, 'b', &warm) > 0;
        if (member == "Poke") read = read && ReadBytes(call, &bytes);
    }
    if (!read) return ErrorReply(call, "org.freedesktop.DBus.Error.InvalidArgs", member + ": unreadable arguments");

    Outcome outcome;
    uint64_t handle = 0;
    Pairs pairs;
    Bytes data;
    // The last branch can stand for Disconnect without a test, because AnswerAtOnce lets through
    // only the members of kSignatures.
    if (member == "Connect")
        outcome = events.Connect(peer, first, &handle);
    else if (member == "WildConnect")
        outcome = events.WildConnect(first, item, &pairs);
    else if (member == "Request")
        outcome = events.Request(peer, conv, item, format, &data);
    else if (member == "AdviseStart")
        outcome = events.AdviseStart(peer, conv, item, format, warm != 0);
    else if (member == "AdviseStop")
        outcome = events.AdviseStop(peer, conv, item, format);
    else if (member == "Execute")
        outcome = events.Execute(peer, conv, bytes);
    else if (member == "Poke")
        outcome = events.Poke(peer, conv, item, format, bytes);
    else
        outcome = events.Disconnect(peer, conv);
    // A fault travels as a D-Bus error whose name is made from it, with the event's own message as
    // the text.
    if (!outcome.ok()) return ErrorReply(call, ErrorName(outcome.fault).c_str(), outcome.message);

    sd_bus_message* made = nullptr;
    if (sd_bus_message_new_method_return(call, &made) < 0) return nullptr;
    // Takes over the message at once, so it is freed on the early return below as well.
    Message reply(made);
    bool written = true;
    if (member == "Connect") {
        // The new conversation's number is the whole answer to Connect; the client sends it back
        // with each later call.
        written = sd_bus_message_append_basic(made, 't', &handle) >= 0;
    } else if (member == "WildConnect") {
        // The array is opened and closed even when there are no pairs. The reply then still has
        // the signature "a(ss)", which the client insists on, and reads as an empty list.
        written = sd_bus_message_open_container(made, 'a', "(ss)") >= 0;
        for (const auto& [service, topic] : pairs)
            written = written && sd_bus_message_open_container(made, 'r', "ss") >= 0 && AppendText(made, service) &&
                      AppendText(made, topic) && sd_bus_message_close_container(made) >= 0;
        written = written && sd_bus_message_close_container(made) >= 0;
    } else if (member == "Request") {
        written = AppendBytes(made, data);
    }
    // The half-written reply is dropped and an error is sent in its place. Members without a
    // result reach this point with an empty reply, which is their acknowledgement.
    if (!written) return ErrorReply(call, ErrorName(Fault::Failed).c_str(), "the answer does not fit a message");
    return reply;
}

// One service connection with its object, its queue of waiting calls and its leave watches. It
// starts without a bus name; Own and Release take and give up names.
class ServiceEndpoint : public driver::DdeServiceEndpoint {
public:
    ServiceEndpoint(driver::DdeServiceEvents& events, std::shared_ptr<BusConnection> connection)
        : events_(events),
          connection_(std::move(connection)),
          arrivals_(connection_, [this](sd_bus_message* m) { Handle(m); }) {
        sd_bus_slot* object = nullptr;
        // The endpoint's own address is handed to sd-bus for Arrived, so the object must not move,
        // and the slot has to go before the endpoint does.
        if (sd_bus_add_object(connection_->get(), &object, kPath, Arrived, this) >= 0) object_.reset(object);
    }

    ~ServiceEndpoint() override {
        // The order matters: the object goes first so that no further call comes in, then the
        // watches, then the queued calls are answered, and the connection is handed over last
        // because those replies still need it. Queued signals are passed over, as they expect no
        // answer.
        object_.reset();
        watches_.clear();
        // Calls that came before the end hear that the service has gone.
        for (Message& call : arrivals_.Stop())
            if (sd_bus_message_is_method_call(call.get(), nullptr, nullptr))
                if (Message reply = Reply(
                        call.get(), ErrorReply(call.get(), ErrorName(Fault::Failed).c_str(), "the service has ended")))
                    connection_->Send(reply.get());
        CloseLater(std::move(connection_));
    }

    bool Own(const std::string& busName) override {
        // With no flags set, a name that another connection holds is refused rather than waited
        // for, and the result is false. A positive result means it was obtained, and -EALREADY
        // that this connection had it already, which counts as success too.
        int owned = sd_bus_request_name(connection_->get(), busName.c_str(), 0);
        connection_->Rearm();
        return owned > 0 || owned == -EALREADY;
    }

    void Release(const std::string& busName) override {
        // The result is not looked at: a name this connection does not own leaves nothing to
        // release.
        sd_bus_release_name(connection_->get(), busName.c_str());
        connection_->Rearm();
    }

    bool Watch(const std::string& peer) override {
        auto [watch, added] = watches_.try_emplace(peer);
        // A peer already watched keeps its slot. The watch is set before the presence check, so a
        // peer that leaves in between is still noticed by one or the other.
        if (added) watch->second = WatchLeaving(*connection_, peer, arrivals_);
        if (watch->second && StillThere(*connection_, peer)) return true;
        // Also removes an older entry if the peer turns out to be gone, so false always means that
        // no watch is left.
        watches_.erase(peer);
        return false;
    }

    void Unwatch(const std::string& peer) override { watches_.erase(peer); }

    void Advise(const std::string& peer, uint64_t conv, const std::string& item, const std::string& format,
                const Bytes& data) override {
        sd_bus_message* made = nullptr;
        // Giving up here is silent, as the method has no result to report with.
        if (sd_bus_message_new_signal(connection_->get(), &made, kPath, kInterface, "Advise") < 0) return;
        Message signal(made);
        // The destination makes this a signal to one peer and not a broadcast. The arguments
        // follow in the order "tssay", which the client compares before it accepts the signal; if
        // one cannot be written, nothing is sent.
        if (sd_bus_message_set_destination(made, peer.c_str()) >= 0 &&
            sd_bus_message_append_basic(made, 't', &conv) >= 0 && AppendText(made, item) && AppendText(made, format) &&
            AppendBytes(made, data))
            connection_->Send(made);
    }

    void Disconnected(const std::string& peer, uint64_t conv) override {
        sd_bus_message* made = nullptr;
        if (sd_bus_message_new_signal(connection_->get(), &made, kPath, kInterface, "Disconnected") < 0) return;
        Message signal(made);
        // Carries the conversation number alone, signature "t", and goes to the one peer
        // concerned.
        if (sd_bus_message_set_destination(made, peer.c_str()) >= 0 &&
            sd_bus_message_append_basic(made, 't', &conv) >= 0)
            connection_->Send(made);
    }

private:
    // Within the bus's dispatch: answers what needs no event, queues the rest.
    static int Arrived(sd_bus_message* call, void* endpoint, sd_bus_error*) {
        // The pointer is the one the constructor gave to sd_bus_add_object.
        auto* self = static_cast<ServiceEndpoint*>(endpoint);
        Message answer = AnswerAtOnce(call);
        if (!answer) {
            // An event run here would be inside sd-bus's dispatch and could destroy the endpoint
            // under it, so the call is queued for Handle.
            self->arrivals_.Push(call);
            return 1;
        }
        if (Message reply = Reply(call, std::move(answer))) self->connection_->Send(reply.get());
        // A positive result tells sd-bus that the call has been dealt with, so it looks for no
        // other handler and sends no error of its own.
        return 1;
    }

    // Out of the dispatch; the events may end this endpoint.
    void Handle(sd_bus_message* message) {
        std::string left;
        if (LeftTheBus(message, &left)) {
            // A peer unwatched while the signal waited in the queue is no longer in the map, and
            // its leaving is not reported.
            if (watches_.count(left)) events_.PeerLeft(left);
            return;
        }
        // This copy keeps the connection alive through Answer, whose event may destroy the
        // endpoint together with connection_. From there on only locals are used, so the reply can
        // still be sent.
        std::shared_ptr<BusConnection> connection = connection_;
        if (Message reply = Reply(message, Answer(events_, message))) connection->Send(reply.get());
        LetGo(std::move(connection));
    }

    // Borrowed, not owned: it has to stay valid for as long as the endpoint exists.
    driver::DdeServiceEvents& events_;
    std::shared_ptr<BusConnection> connection_;
    // Must stay declared after connection_, since members are initialised in this order and it is
    // built from that one.
    Arrivals arrivals_;
    // The registration of the served object; resetting it stops calls from reaching Arrived.
    Slot object_;
    // Keyed by the peer's bus name; erasing an entry releases its slot and ends that watch.
    std::map<std::string, Slot> watches_;
};

}  // namespace

// Null when there is no connection to be had. Otherwise the caller owns the endpoint, which
// clients can find by a service name only after Own has succeeded.
std::unique_ptr<driver::DdeServiceEndpoint> OpenServiceEndpoint(driver::DdeServiceEvents& events) {
    std::shared_ptr<BusConnection> connection = OpenConnection("kobaltix-dde-service");
    if (!connection) return nullptr;
    return std::make_unique<ServiceEndpoint>(events, std::move(connection));
}

}  // namespace win16::qt
