// The client side: each instance opens its conversations on a connection of its own.
#include <QEventLoop>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "qt/dde_wire.h"

namespace win16::qt {
namespace {

// Turns each DDE transaction into a D-Bus method call and waits for its reply in a nested Qt event
// loop. A ClientBus method builds the message, Call sends it and waits, and Answered turns the
// reply into an Outcome. The other way, Advise and Disconnected signals and news of a lost partner
// pass through Arrivals to ClientState::Handle, which reports them to the events. A callback can
// destroy the ClientBus while one of its calls waits, so state and connection are shared and the
// code after the wait works on local copies.
const char kDaemon[] = "org.freedesktop.DBus";
const char kDaemonPath[] = "/org/freedesktop/DBus";

// What the instance's connection hears, handled out of the bus's dispatch. Shared with
// every call in progress, which may outlive the ClientBus when a callback run while the
// call waits ends the instance.
struct ClientState {
    // The lambda keeps this object's address, so a ClientState must stay where it was made;
    // OpenClientBus creates it on the heap and shares it by pointer.
    ClientState(driver::DdeClientEvents& heard, std::shared_ptr<BusConnection> bus)
        : events(&heard), connection(std::move(bus)), arrivals(connection, [this](sd_bus_message* m) { Handle(m); }) {}

    // Signals from anyone go to the API side, which ignores all but the partner's.
    void Handle(sd_bus_message* message) {
        std::string partner = Text(sd_bus_message_get_sender(message));
        uint64_t conv = 0;
        // The signal that a name has gone comes from the daemon, so its sender is not the partner:
        // LeftTheBus puts the departed name in its place. Names without a watch are dropped, which
        // also covers a partner unwatched while the signal was still queued.
        if (LeftTheBus(message, &partner)) {
            if (watches.count(partner)) events->PartnerLeft(partner);
        } else if (sd_bus_message_is_signal(message, kInterface, "Advise")) {
            // The whole signature is compared before anything is read, so a signal with missing or
            // extra arguments is ignored instead of reaching the events half filled.
            std::string item, format;
            Bytes data;
            if (Text(sd_bus_message_get_signature(message, 1)) == "tssay" &&
                sd_bus_message_read_basic(message, 't', &conv) > 0 && ReadText(message, &item) &&
                ReadText(message, &format) && ReadBytes(message, &data))
                events->Advise(partner, conv, item, format, data);
        } else if (sd_bus_message_is_signal(message, kInterface, "Disconnected")) {
            if (Text(sd_bus_message_get_signature(message, 1)) == "t" &&
                sd_bus_message_read_basic(message, 't', &conv) > 0)
                events->Disconnected(partner, conv);
        }
    }

    // Borrowed from whoever opened the client; cleared when the ClientBus goes, while a waiting
    // call may still hold this state.
    driver::DdeClientEvents* events;
    std::shared_ptr<BusConnection> connection;  // null once the instance has ended
    // Declared after the connection because it is constructed from it.
    Arrivals arrivals;
    // The slots of the two signal matches made in OpenClientBus; resetting one ends its match.
    Slot advise;
    Slot disconnected;
    // One leave watch for each partner, by bus name; erasing the entry drops the slot and so the
    // watch.
    std::map<std::string, Slot> watches;
};

// A call's reply as it comes back, while the caller waits in a loop of its own.
struct PendingCall {
    // Holds a reference of its own, so the message outlives the callback that delivered it. Still
    // null after the wait means that no reply came.
    Message reply;
    QEventLoop* loop = nullptr;
};

// sd-bus only lends the reply for the length of the callback, hence the extra reference. The loop
// pointer is null while no loop is waiting, and then storing the reply is enough, since Call looks
// for it before it starts one.
int CallAnswered(sd_bus_message* reply, void* pending, sd_bus_error*) {
    auto* call = static_cast<PendingCall*>(pending);
    call->reply.reset(sd_bus_message_ref(reply));
    if (call->loop) call->loop->quit();
    return 1;
}

// Milliseconds as the API side gives them (INT_MAX: no limit) in the bus's microseconds.
uint64_t CallTimeout(int timeout) {
    if (timeout < 0) return 0;  // the bus's default
    if (timeout == INT_MAX) return UINT64_MAX;
    // Zero already means the default to the bus, so a wait of 0 ms becomes 1 microsecond. The
    // widening comes before the multiplication: 5000 ms gives 5000000, and 5000000 ms gives
    // 5000000000, which 32 bits could not hold.
    return timeout == 0 ? 1 : uint64_t(timeout) * 1000u;
}

// An outcome of a call that failed on this side.
struct Failure {
    Fault fault;
    std::string message;
};

// One instance's calls to servers. The out parameters of its methods are filled after a successful
// reply, and after Call returns the methods touch no member, because the object may have been
// destroyed during the wait.
class ClientBus : public driver::DdeClientBus {
public:
    explicit ClientBus(std::shared_ptr<ClientState> state) : state_(std::move(state)) {}

    ~ClientBus() override {
        // The state can outlive this object through a waiting call, so it is emptied here by hand.
        // The slots belong to the connection's bus and are released before the connection is
        // handed over for closing; a call in progress has its own reference to it.
        state_->events = nullptr;
        state_->arrivals.Stop();
        state_->advise.reset();
        state_->disconnected.reset();
        state_->watches.clear();
        CloseLater(std::move(state_->connection));
    }

    std::vector<std::string> ListNames() override {
        std::vector<std::string> names;
        Message reply = AskTheBus("ListNames", nullptr);
        if (reply && sd_bus_message_enter_container(reply.get(), 'a', "s") > 0) {
            // ReadText fails at the end of the array, which ends the loop. A failed question gives
            // an empty list.
            std::string name;
            while (ReadText(reply.get(), &name)) names.push_back(name);
        }
        return names;
    }

    // The daemon knows each connection's process; the name's own claim is only text.
    std::string VerifiedOwner(const std::string& busName, long pid) override {
        // The name is first resolved to the unique name of its connection, and the process is
        // asked of that one. Were the second question put to the well-known name, a change of
        // owner in between could mix two connections.
        Message owner = AskTheBus("GetNameOwner", busName.c_str());
        std::string unique;
        if (!owner || !ReadText(owner.get(), &unique)) return {};
        Message process = AskTheBus("GetConnectionUnixProcessID", unique.c_str());
        uint32_t ownerPid = 0;
        // With pid 4242 expected and 4300 reported by the daemon, the result is empty, just as
        // when either question fails.
        if (!process || sd_bus_message_read_basic(process.get(), 'u', &ownerPid) <= 0 ||
            static_cast<long>(ownerPid) != pid)
            return {};
        return unique;
    }

    Outcome Connect(const std::string& busName, const std::string& topic, int timeout, uint64_t* conv,
                    std::string* partner) override {
        Message call = NewCall(busName, "Connect");
        if (!call || !AppendText(call.get(), topic)) return Unsent();
        Message reply;
        Outcome outcome = Call(std::move(call), timeout, "t", &reply);
        if (outcome.ok()) {
            // The signature was checked as "t" in Answered, so the read finds its number. The
            // sender is the server's unique name, and later calls addressed to it reach this same
            // connection even if the well-known name changes hands.
            sd_bus_message_read_basic(reply.get(), 't', conv);
            *partner = Text(sd_bus_message_get_sender(reply.get()));
        }
        return outcome;
    }

    Outcome WildConnect(const std::string& busName, const std::string& service, const std::string& topic, int timeout,
                        Pairs* pairs) override {
        Message call = NewCall(busName, "WildConnect");
        if (!call || !AppendText(call.get(), service) || !AppendText(call.get(), topic)) return Unsent();
        Message reply;
        Outcome outcome = Call(std::move(call), timeout, "a(ss)", &reply);
        if (outcome.ok() && sd_bus_message_enter_container(reply.get(), 'a', "(ss)") > 0) {
            std::string served, offered;
            // Each entry is opened, read as two strings and closed before its pair is added, so an
            // entry that fails halfway ends the loop and adds nothing. An empty array leaves the
            // pairs as they were.
            while (sd_bus_message_enter_container(reply.get(), 'r', "ss") > 0 && ReadText(reply.get(), &served) &&
                   ReadText(reply.get(), &offered) && sd_bus_message_exit_container(reply.get()) >= 0)
                pairs->emplace_back(served, offered);
        }
        return outcome;
    }

    Outcome Request(const std::string& partner, uint64_t conv, const std::string& item, const std::string& format,
                    int timeout, Bytes* data) override {
        Message call = NewCall(partner, "Request");
        if (!call || !AppendConversation(call.get(), conv) || !AppendText(call.get(), item) ||
            !AppendText(call.get(), format))
            return Unsent();
        Message reply;
        Outcome outcome = Call(std::move(call), timeout, "ay", &reply);
        if (outcome.ok()) ReadBytes(reply.get(), data);
        return outcome;
    }

    Outcome AdviseStart(const std::string& partner, uint64_t conv, const std::string& item, const std::string& format,
                        bool warm, int timeout) override {
        Message call = NewCall(partner, "AdviseStart");
        // sd-bus takes a boolean through a pointer to int, so the bool is copied into one first;
        // the address of a bool would make it read past the value.
        int asWarm = warm;
        if (!call || !AppendConversation(call.get(), conv) || !AppendText(call.get(), item) ||
            !AppendText(call.get(), format) || sd_bus_message_append_basic(call.get(), 'b', &asWarm) < 0)
            return Unsent();
        // The empty signature demands a reply without arguments, and the null pointer lets the
        // reply go once its outcome is known.
        return Call(std::move(call), timeout, "", nullptr);
    }

    Outcome AdviseStop(const std::string& partner, uint64_t conv, const std::string& item, const std::string& format,
                       int timeout) override {
        Message call = NewCall(partner, "AdviseStop");
        if (!call || !AppendConversation(call.get(), conv) || !AppendText(call.get(), item) ||
            !AppendText(call.get(), format))
            return Unsent();
        return Call(std::move(call), timeout, "", nullptr);
    }

    Outcome Execute(const std::string& partner, uint64_t conv, const Bytes& command, int timeout) override {
        Message call = NewCall(partner, "Execute");
        if (!call || !AppendConversation(call.get(), conv) || !AppendBytes(call.get(), command)) return Unsent();
        return Call(std::move(call), timeout, "", nullptr);
    }

    Outcome Poke(const std::string& partner, uint64_t conv, const std::string& item, const std::string& format,
                 const Bytes& data, int timeout) override {
        Message call = NewCall(partner, "Poke");
        if (!call || !AppendConversation(call.get(), conv) || !AppendText(call.get(), item) ||
            !AppendText(call.get(), format) || !AppendBytes(call.get(), data))
            return Unsent();
        return Call(std::move(call), timeout, "", nullptr);
    }

    void Disconnect(const std::string& partner, uint64_t conv) override {
        Message call = NewCall(partner, "Disconnect");
        // Marked as needing no reply and sent directly, so ending a conversation does not wait or
        // run an event loop. A message that cannot be built is dropped silently.
        if (!call || !AppendConversation(call.get(), conv) || sd_bus_message_set_expect_reply(call.get(), 0) < 0)
            return;
        state_->connection->Send(call.get());
    }

    bool Watch(const std::string& partner) override {
        auto [watch, added] = state_->watches.try_emplace(partner);
        // The watch is placed before the partner is looked up. In the reverse order, a partner
        // leaving between the two steps would be missed by both.
        if (added) watch->second = WatchLeaving(*state_->connection, partner, state_->arrivals);
        if (watch->second && StillThere(*state_->connection, partner)) return true;
        // Reached when the watch could not be made or the partner has gone; an entry from an
        // earlier Watch is removed too, so no watch stays for a lost partner.
        state_->watches.erase(partner);
        return false;
    }

    void Unwatch(const std::string& partner) override { state_->watches.erase(partner); }

private:
    // Every call goes to the same object path and interface, and only destination and member
    // differ. Null means that the message could not be made, which the callers test before
    // appending.
    Message NewCall(const std::string& destination, const char* member) {
        sd_bus_message* call = nullptr;
        if (sd_bus_message_new_method_call(state_->connection->get(), &call, destination.c_str(), kPath, kInterface,
                                           member) < 0)
            return nullptr;
        return Message(call);
    }

    // The conversation number comes first in each method that belongs to a conversation, as the
    // server's signatures demand.
    static bool AppendConversation(sd_bus_message* call, uint64_t conv) {
        return sd_bus_message_append_basic(call, 't', &conv) >= 0;
    }

    static Outcome Unsent() { return Outcome{Fault::Failed, "the call cannot be written"}; }

    // A question to the bus daemon itself, which answers at once.
    Message AskTheBus(const char* member, const char* name) {
        sd_bus_message* made = nullptr;
        // This is a blocking call that runs no Qt events, so no callback can end the instance
        // during it, unlike in Call.
        sd_bus* bus = state_->connection->get();
        const int asked =
            name ? sd_bus_call_method(bus, kDaemon, kDaemonPath, kDaemon, member, nullptr, &made, "s", name)
                 : sd_bus_call_method(bus, kDaemon, kDaemonPath, kDaemon, member, nullptr, &made, "");
        Message reply(made);
        state_->connection->Rearm();  // what came meanwhile waits in the connection's queue
        return asked >= 0 ? std::move(reply) : nullptr;
    }

    // Waits for the reply while the event loop runs.
    Outcome Call(Message call, int timeout, const char* replySignature, Message* reply) {
        // Everything needed after the wait is copied to locals here, the destination included,
        // since neither this object nor state_ can be relied on afterwards.
        std::shared_ptr<ClientState> state = state_;                    // this may be gone when the wait ends
        std::shared_ptr<BusConnection> connection = state->connection;  // and the instance closed
        const std::string destination = Text(sd_bus_message_get_destination(call.get()));
        PendingCall pending;
        sd_bus_slot* made = nullptr;
        if (sd_bus_call_async(connection->get(), &made, call.get(), CallAnswered, &pending, CallTimeout(timeout)) < 0)
            return Unsent();
        // Declared after pending and so destroyed before it: dropping the slot cancels the
        // callback, which would otherwise write into a dead PendingCall if the wait ended early.
        Slot slot(made);
        connection->Rearm();
        if (!pending.reply) {
            QEventLoop loop;
            pending.loop = &loop;
            // User input is held back during the wait, but timers and sockets still run. That is
            // how the reply arrives, and also how a callback may end the instance.
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            pending.loop = nullptr;
        }
        Outcome outcome = Answered(pending.reply.get(), *connection, destination, replySignature);
        if (reply) *reply = std::move(pending.reply);
        // If the instance closed during the wait, this may be the last reference to the
        // connection, so it is given up through LetGo and not by a plain reset.
        LetGo(std::move(connection));
        return outcome;
    }

    // A reply whose arguments are not what the interface promises counts as a failure.
    static Outcome Answered(sd_bus_message* reply, BusConnection& connection, const std::string& destination,
                            const char* replySignature) {
        if (!reply) return Outcome{Fault::Timeout, "no reply in time"};  // the program is ending
        // A timeout is looked at twice: if the destination is no longer on the bus, the fault
        // becomes NoServer. The signature is compared last, on success only: Connect expects "t",
        // so a reply carrying "s" turns into Failed.
        Outcome outcome = OutcomeOf(reply);
        // A server that leaves during the call leaves it without a reply, as a slow one does.
        if (outcome.fault == Fault::Timeout && !StillThere(connection, destination))
            return Outcome{Fault::NoServer, "the server has left"};
        if (outcome.ok() && Text(sd_bus_message_get_signature(reply, 1)) != replySignature)
            return Outcome{Fault::Failed, "unexpected reply from the server"};
        return outcome;
    }

    std::shared_ptr<ClientState> state_;
};

}  // namespace

std::unique_ptr<driver::DdeClientBus> OpenClientBus(driver::DdeClientEvents& events) {
    std::shared_ptr<BusConnection> connection = OpenConnection("kobaltix-dde-client");
    if (!connection) return nullptr;
    // The matches below receive the address of state->arrivals, which stays valid because the
    // state is on the heap and moving the shared pointer does not move it.
    auto state = std::make_shared<ClientState>(events, std::move(connection));
    sd_bus* bus = state->connection->get();
    sd_bus_slot* advise = nullptr;
    sd_bus_slot* disconnected = nullptr;
    if (sd_bus_add_match_async(bus, &advise,
                               "type='signal',path='/org/kobaltix/DDE',interface='org.kobaltix.DDE',member='Advise'",
                               QueueArrival, MatchRefused, &state->arrivals) < 0 ||
        sd_bus_add_match_async(
            bus, &disconnected,
            "type='signal',path='/org/kobaltix/DDE',interface='org.kobaltix.DDE',member='Disconnected'", QueueArrival,
            MatchRefused, &state->arrivals) < 0) {
        // If the first match failed the slot is still null, which the unref accepts; if the second
        // failed, this ends the first.
        sd_bus_slot_unref(advise);
        return nullptr;
    }
    state->advise.reset(advise);
    state->disconnected.reset(disconnected);
    state->connection->Rearm();
    return std::make_unique<ClientBus>(std::move(state));
}

}  // namespace win16::qt
