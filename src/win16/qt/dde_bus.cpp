// DDEML on the D-Bus session bus: each registered service name is served on a
// connection of its own (a call does not say which of a connection's names it was
// sent to), and each instance opens its conversations on one more connection.
#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <climits>

#include "driver/dde_bus.h"
#include "qt/application.h"
#include "qt/dde_bus.h"

namespace win16::qt {

// One service and topic offered by a server. On the bus it is a structure of two strings, and a
// list of them, "a(ss)", is the result of WildConnect.
struct BusPair {
    QString service;
    QString topic;
};

// The order of the fields is the wire format and must match the reading operator below.
QDBusArgument& operator<<(QDBusArgument& argument, const BusPair& pair) {
    argument.beginStructure();
    argument << pair.service << pair.topic;
    argument.endStructure();
    return argument;
}

// Reads the fields in the order in which the writing operator put them.
const QDBusArgument& operator>>(const QDBusArgument& argument, BusPair& pair) {
    argument.beginStructure();
    argument >> pair.service >> pair.topic;
    argument.endStructure();
    return argument;
}

}  // namespace win16::qt

// The macro has to stand outside any namespace and before QVariant::fromValue is used with the
// type, which is why the namespace is closed and opened again around it.
Q_DECLARE_METATYPE(win16::qt::BusPair)

namespace win16::qt {

using Bytes = driver::DdeBytes;
using Fault = driver::DdeFault;
using Outcome = driver::DdeOutcome;
using Pairs = driver::DdePairs;

namespace {

// The same path for each service endpoint: a client needs just the bus name to find the object,
// and signals come from this path as well.
const QString kPath = QStringLiteral("/org/kobaltix/DDE");
const QString kInterface = QStringLiteral("org.kobaltix.DDE");
// ErrorName builds the names sent from this prefix, and the table in OutcomeOf spells them out in
// full. Both must change together, or the client reads the faults as Failed.
const QString kErrorPrefix = QStringLiteral("org.kobaltix.DDE.Error.");
constexpr int kDeadlineMargin = 1000;  // milliseconds past a call's timeout

// Teaches QtDBus to marshal a pair and a list of pairs; without it a WildConnect reply could be
// neither written nor read. OpenConnection calls it before connecting, and later calls return at
// once.
void RegisterTypes() {
    static bool done = false;
    if (done) return;
    qDBusRegisterMetaType<BusPair>();
    qDBusRegisterMetaType<QList<BusPair>>();
    done = true;
}

// The API side spells every text as the bus carries it: UTF-8.
QString ToBus(const std::string& text) { return QString::fromStdString(text); }

std::string FromBus(const QString& text) { return text.toUtf8().toStdString(); }

// Copies the bytes, so the message does not depend on the caller's buffer.
QByteArray ToBytes(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

Bytes FromBytes(const QByteArray& bytes) { return Bytes(bytes.begin(), bytes.end()); }

// The error name a service answers with. Faults without a name of their own, such as Timeout or
// NoServer, travel as Failed, so the client does not get them back as what they were.
QString ErrorName(Fault fault) {
    switch (fault) {
        case Fault::Refused:
            return kErrorPrefix + "Refused";
        case Fault::NoData:
            return kErrorPrefix + "NoData";
        case Fault::NotProcessed:
            return kErrorPrefix + "NotProcessed";
        case Fault::NoConversation:
            return kErrorPrefix + "NoConversation";
        case Fault::LimitExceeded:
            return kErrorPrefix + "LimitExceeded";
        default:
            return kErrorPrefix + "Failed";
    }
}

// Turns a reply into an outcome: a normal reply gives a default Outcome, which the callers take as
// success, and an error is looked up by its exact name. The inverse of ErrorName, with the bus's
// own errors added.
Outcome OutcomeOf(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ReplyMessage) return {};
    const QString name = reply.errorName();
    std::string message = FromBus(reply.errorMessage());
    // Errors from the bus and its library are folded into two faults: no answer in time is
    // Timeout, and a missing name, object or connection is NoServer.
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
        if (name == QLatin1String(known)) return Outcome{fault, message};
    // An unknown error becomes Failed; when it brings no message, its name stands in so that the
    // cause is not lost.
    return Outcome{Fault::Failed, message.empty() ? FromBus(name) : message};
}

// What introspection tells about the interface. Its argument types have to agree with kSignatures
// in handleMessage: Poke takes t, s, s and ay here, which is "tssay" there.
const char kIntrospection[] = R"xml(  <interface name="org.kobaltix.DDE">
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
)xml";

// The object a served name offers. Bus calls reach it on the main thread, one at a time.
class ServiceObject : public QDBusVirtualObject {
public:
    // Keeps a pointer to events, which must stay valid until Forget is called.
    explicit ServiceObject(driver::DdeServiceEvents& events) : events_(&events) {}

    // The endpoint is gone; a call still on its way hears that the service is.
    void Forget() { events_ = nullptr; }

    QString introspect(const QString&) const override { return QString::fromLatin1(kIntrospection); }

    // Checks a call before it is answered: interface, then method name, then argument types.
    // Returning false leaves the call to QtDBus; returning true means that a reply or an error has
    // been sent.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // D-Bus lets a caller leave the interface out, so an empty one is accepted and the method
        // name decides.
        if (!message.interface().isEmpty() && message.interface() != kInterface) return false;
        static const std::pair<const char*, const char*> kSignatures[] = {
            {"Connect", "s"},      {"WildConnect", "ss"}, {"Request", "tss"}, {"AdviseStart", "tssb"},
            {"AdviseStop", "tss"}, {"Execute", "tay"},    {"Poke", "tssay"},  {"Disconnect", "t"},
        };
        const QString member = message.member();
        const char* signature = nullptr;
        for (const auto& [name, expected] : kSignatures)
            if (member == QLatin1String(name)) signature = expected;
        // Without an interface the unknown method may belong to another one, so the call is passed
        // on; with this interface named, the caller gets an error.
        if (!signature) {
            if (message.interface().isEmpty()) return false;
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, "no method " + member));
            return true;
        }
        // Answer picks arguments by position without checking their number, so a call with other
        // types must stop here. Request with "ts" instead of "tss" would otherwise read past the
        // end of the list.
        if (message.signature() != QLatin1String(signature)) {
            connection.send(message.createErrorReply(
                QDBusError::InvalidArgs,
                member + " takes (" + QLatin1String(signature) + "), not (" + message.signature() + ")"));
            return true;
        }
        connection.send(events_ ? Answer(*events_, message)
                                : message.createErrorReply(kErrorPrefix + "Failed", "the service has ended"));
        return true;
    }

private:
    // The engine's callbacks may end this service; only the message is used afterwards.
    static QDBusMessage Answer(driver::DdeServiceEvents& events, const QDBusMessage& message) {
        // The arguments have the types listed in kSignatures, so the fixed positions below exist.
        const QList<QVariant> args = message.arguments();
        // For a received message, service() is the sender's unique name on the bus, such as
        // ":1.42". It goes along with the handle, so that the engine can tell whose conversation
        // is meant.
        const std::string peer = FromBus(message.service());
        const QString member = message.member();
        auto text = [&](int i) { return FromBus(args.at(i).toString()); };
        // The methods that work on a conversation have its handle as their first argument.
        auto conv = [&] { return args.at(0).toULongLong(); };
        auto bytes = [&](int i) { return FromBytes(args.at(i).toByteArray()); };
        Outcome outcome;
        QList<QVariant> results;
        // The results are filled in even when the engine reports a fault; the check at the end
        // then drops them and sends the error.
        if (member == QLatin1String("Connect")) {
            uint64_t handle = 0;
            outcome = events.Connect(peer, text(0), &handle);
            results << QVariant::fromValue(qulonglong(handle));
        } else if (member == QLatin1String("WildConnect")) {
            Pairs pairs;
            // No peer and no handle here: the call just asks which pairs match.
            outcome = events.WildConnect(text(0), text(1), &pairs);
            QList<BusPair> list;
            for (const auto& [service, topic] : pairs) list.append(BusPair{ToBus(service), ToBus(topic)});
            results << QVariant::fromValue(list);
        } else if (member == QLatin1String("Request")) {
            Bytes data;
            outcome = events.Request(peer, conv(), text(1), text(2), &data);
            results << ToBytes(data);
        } else if (member == QLatin1String("AdviseStart")) {
            outcome = events.AdviseStart(peer, conv(), text(1), text(2), args.at(3).toBool());
        } else if (member == QLatin1String("AdviseStop")) {
            outcome = events.AdviseStop(peer, conv(), text(1), text(2));
        } else if (member == QLatin1String("Execute")) {
            outcome = events.Execute(peer, conv(), bytes(1));
        } else if (member == QLatin1String("Poke")) {
            outcome = events.Poke(peer, conv(), text(1), text(2), bytes(3));
        } else {
            // Disconnect is the one name left. A method added to kSignatures needs its own branch
            // above, or it would end up here.
            outcome = events.Disconnect(peer, conv());
        }
        // The fault travels as the error's name and the text as its message, from which OutcomeOf
        // on the client's side rebuilds the outcome.
        if (!outcome.ok()) return message.createErrorReply(ErrorName(outcome.fault), ToBus(outcome.message));
        // Methods without a result send a reply with no arguments, whose signature is empty; the
        // client's Call checks for exactly that.
        return message.createReply(results);
    }

    // Null once the endpoint is gone.
    driver::DdeServiceEvents* events_;
};

// Both kinds share one counter, so a service and then a client get "kobaltix-dde-service-1" and
// "kobaltix-dde-client-2". The names must differ, because connectToBus hands back the existing
// connection when a name is used again.
QString NewConnectionName(const char* kind) {
    static unsigned serial = 0;
    return QStringLiteral("kobaltix-dde-%1-%2").arg(QLatin1String(kind)).arg(++serial);
}

// A connection closes once the event loop runs again, so that the reply to the call
// being answered, and the signals sent before it, still go out.
void CloseLater(const QString& name) {
    // The name is captured by value, since the object it came from is gone by the time the timer
    // fires.
    QTimer::singleShot(0, [name] { QDBusConnection::disconnectFromBus(name); });
}

// Asks the bus whether the peer is still there, after its watch is in place, so that
// a peer gone in between is not missed.
bool StillThere(const QDBusConnection& connection, const QString& peer) {
    // When the daemon itself gives no valid answer, the peer counts as gone.
    QDBusReply<bool> there = connection.interface()->isServiceRegistered(peer);
    return there.isValid() && there.value();
}

class ServiceEndpoint : public driver::DdeServiceEndpoint {
public:
    // The object is registered before Own can claim a bus name, so a client that finds the name
    // also finds the object. The events must outlive this endpoint, because the watcher's callback
    // holds a reference to them.
    ServiceEndpoint(driver::DdeServiceEvents& events, const QString& name, const QDBusConnection& connection)
        : name_(name),
          connection_(connection),
          object_(new ServiceObject(events)),
          watcher_(new QDBusServiceWatcher(QString(), connection, QDBusServiceWatcher::WatchForUnregistration)) {
        connection_.registerVirtualObject(kPath, object_);
        QObject::connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, watcher_,
                         [&events](const QString& peer) { events.PeerLeft(FromBus(peer)); });
    }

    ~ServiceEndpoint() override {
        // Taken off first, so that no further calls are delivered to the object while the rest is
        // torn down.
        connection_.unregisterObject(kPath);
        // Either may be on the stack of the call that ends the service; neither reports more.
        if (watcher_) {
            // deleteLater leaves the watcher alive until the event loop runs; cutting its signals
            // now keeps it from calling events that may be gone by then.
            watcher_->disconnect();
            watcher_->deleteLater();
        }
        if (object_) {
            // The object too lives on until the event loop runs, and answers a call in that time
            // with an error.
            object_->Forget();
            object_->deleteLater();
        }
        CloseLater(name_);
    }

    // False when the name could not be had, for example because another program owns it.
    bool Own(const std::string& busName) override {
        return connection_.registerService(QString::fromStdString(busName));
    }
    void Release(const std::string& busName) override {
        connection_.unregisterService(QString::fromStdString(busName));
    }

    // Starts watching first and asks afterwards; a peer already gone is taken off the watch again
    // and gives false. One that leaves later is reported through PeerLeft.
    bool Watch(const std::string& peer) override {
        QString name = QString::fromStdString(peer);
        watcher_->addWatchedService(name);
        if (StillThere(connection_, name)) return true;
        watcher_->removeWatchedService(name);
        return false;
    }

    void Unwatch(const std::string& peer) override { watcher_->removeWatchedService(QString::fromStdString(peer)); }

    // Sends the data to one peer instead of broadcasting it. A signal has no reply, so a failed
    // delivery is not noticed here. The four arguments must form "tssay", or the client's advise
    // slot drops the signal.
    void Advise(const std::string& peer, uint64_t conv, const std::string& item, const std::string& format,
                const Bytes& data) override {
        QDBusMessage signal = QDBusMessage::createTargetedSignal(QString::fromStdString(peer), kPath, kInterface,
                                                                 QStringLiteral("Advise"));
        signal << QVariant::fromValue(qulonglong(conv)) << ToBus(item) << ToBus(format) << ToBytes(data);
        connection_.send(signal);
    }

    // Tells one peer that its conversation has ended; the signature "t" is what the client's
    // disconnected slot expects.
    void Disconnected(const std::string& peer, uint64_t conv) override {
        QDBusMessage signal = QDBusMessage::createTargetedSignal(QString::fromStdString(peer), kPath, kInterface,
                                                                 QStringLiteral("Disconnected"));
        signal << QVariant::fromValue(qulonglong(conv));
        connection_.send(signal);
    }

private:
    // Needed at the end, as a connection is closed by its name.
    QString name_;
    QDBusConnection connection_;
    QPointer<ServiceObject> object_;
    QPointer<QDBusServiceWatcher> watcher_;
};

}  // namespace

// What the client's connection hears from servers.
class ClientSignals : public QObject {
    Q_OBJECT
public:
    // Keeps a pointer to events, which must stay valid until Forget is called.
    explicit ClientSignals(driver::DdeClientEvents& events) : events_(&events) {}

    // The connection is gone; what still arrives is dropped.
    void Forget() { events_ = nullptr; }

    // Called by the watcher's callback set up in OpenClient when a watched name leaves the bus.
    void PartnerLeft(const QString& partner) {
        if (events_) events_->PartnerLeft(FromBus(partner));
    }

public slots:
    void advise(const QDBusMessage& message) {
        // A signal with other argument types is ignored, so that the positions read below exist.
        if (!events_ || message.signature() != QLatin1String("tssay")) return;
        const QList<QVariant> args = message.arguments();
        // The sender's unique name goes along with the handle, since the subscription takes
        // signals from any sender and handles of two servers may be equal.
        events_->Advise(FromBus(message.service()), args.at(0).toULongLong(), FromBus(args.at(1).toString()),
                        FromBus(args.at(2).toString()), FromBytes(args.at(3).toByteArray()));
    }

    void disconnected(const QDBusMessage& message) {
        if (!events_ || message.signature() != QLatin1String("t")) return;
        events_->Disconnected(FromBus(message.service()), message.arguments().at(0).toULongLong());
    }

private:
    driver::DdeClientEvents* events_;
};

namespace {

// Shared with every call in progress, which may outlive the ClientBus when a callback
// run while the call waits ends the instance.
struct ClientState {
    // The connection's name, by which CloseLater closes it.
    QString name;
    QDBusConnection connection;
    // This and the watcher are deleted by ClientBus and not by the state; the pointers turn null
    // for a call that still holds the state.
    QPointer<ClientSignals> receiver;
    QPointer<QDBusServiceWatcher> watcher;
};

class ClientBus : public driver::DdeClientBus {
public:
    // Shares the state with OpenClient's signal setup; Call takes a further share for the time it
    // waits.
    explicit ClientBus(std::shared_ptr<ClientState> state) : state_(std::move(state)) {}

    ~ClientBus() override {
        // After Forget, signals still queued for the receiver find no events and are dropped. The
        // watcher reports through the same receiver, so it needs no separate cut.
        if (state_->receiver) {
            state_->receiver->Forget();
            state_->receiver->deleteLater();
        }
        if (state_->watcher) state_->watcher->deleteLater();
        CloseLater(state_->name);
    }

    // Gives unique names such as ":1.5" as well as the well-known ones, and an empty list when the
    // daemon does not answer.
    std::vector<std::string> ListNames() override {
        std::vector<std::string> names;
        QDBusReply<QStringList> reply = state_->connection.interface()->registeredServiceNames();
        if (reply.isValid())
            for (const QString& name : reply.value()) names.push_back(FromBus(name));
        return names;
    }

    // The daemon knows each connection's process; the name's own claim is only text.
    std::string VerifiedOwner(const std::string& busName, long pid) override {
        // Resolves the name to its owner's unique name first and asks for the process of that
        // owner. The result thus names the connection that was checked, even if the name changes
        // hands in between. An empty string means no owner, another process or no answer.
        QDBusConnectionInterface* daemon = state_->connection.interface();
        QDBusReply<QString> owner = daemon->serviceOwner(QString::fromStdString(busName));
        if (!owner.isValid()) return {};
        QDBusReply<uint> ownerPid = daemon->servicePid(owner.value());
        if (!ownerPid.isValid() || static_cast<long>(ownerPid.value()) != pid) return {};
        return FromBus(owner.value());
    }

    Outcome Connect(const std::string& busName, const std::string& topic, int timeout, uint64_t* conv,
                    std::string* partner) override {
        // Call lets a normal reply through only with the signature "t", so reading the first
        // argument on success is sound. The partner is the unique name of the replying connection;
        // using it for later calls keeps the conversation with the same server even if busName
        // moves to another one. On failure neither output is written.
        QDBusMessage reply = Call(busName, "Connect", {ToBus(topic)}, timeout, "t");
        Outcome outcome = OutcomeOf(reply);
        if (outcome.ok()) {
            *conv = reply.arguments().at(0).toULongLong();
            *partner = FromBus(reply.service());
        }
        return outcome;
    }

    Outcome WildConnect(const std::string& busName, const std::string& service, const std::string& topic, int timeout,
                        Pairs* pairs) override {
        // Matches are appended to pairs and what it already holds stays, so answers from several
        // services can be gathered in one list. On failure nothing is added.
        QDBusMessage reply = Call(busName, "WildConnect", {ToBus(service), ToBus(topic)}, timeout, "a(ss)");
        Outcome outcome = OutcomeOf(reply);
        if (outcome.ok())
            for (const BusPair& pair : qdbus_cast<QList<BusPair>>(reply.arguments().at(0)))
                pairs->emplace_back(FromBus(pair.service), FromBus(pair.topic));
        return outcome;
    }

    Outcome Request(const std::string& partner, uint64_t conv, const std::string& item, const std::string& format,
                    int timeout, Bytes* data) override {
        // The variants' types make up the signature on the wire: qulonglong is t, QString is s,
        // bool is b and QByteArray is ay. Here that gives "tss", which the service compares with
        // its own table. data is written on success only.
        QDBusMessage reply = Call(partner, "Request", {qulonglong(conv), ToBus(item), ToBus(format)}, timeout, "ay");
        Outcome outcome = OutcomeOf(reply);
        if (outcome.ok()) *data = FromBytes(reply.arguments().at(0).toByteArray());
        return outcome;
    }

    Outcome AdviseStart(const std::string& partner, uint64_t conv, const std::string& item, const std::string& format,
                        bool warm, int timeout) override {
        // The empty reply signature means that success brings no arguments; a reply that has some
        // counts as a failure.
        return OutcomeOf(
            Call(partner, "AdviseStart", {qulonglong(conv), ToBus(item), ToBus(format), warm}, timeout, ""));
    }

    Outcome AdviseStop(const std::string& partner, uint64_t conv, const std::string& item, const std::string& format,
                       int timeout) override {
        return OutcomeOf(Call(partner, "AdviseStop", {qulonglong(conv), ToBus(item), ToBus(format)}, timeout, ""));
    }

    Outcome Execute(const std::string& partner, uint64_t conv, const Bytes& command, int timeout) override {
        // The command travels as raw bytes, not as text, so its encoding is left to the two
        // programs.
        return OutcomeOf(Call(partner, "Execute", {qulonglong(conv), ToBytes(command)}, timeout, ""));
    }

    Outcome Poke(const std::string& partner, uint64_t conv, const std::string& item, const std::string& format,
                 const Bytes& data, int timeout) override {
        return OutcomeOf(
            Call(partner, "Poke", {qulonglong(conv), ToBus(item), ToBus(format), ToBytes(data)}, timeout, ""));
    }

    // Sent without waiting for an answer, so it does not block or run callbacks, and a fault from
    // the server is not seen.
    void Disconnect(const std::string& partner, uint64_t conv) override {
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(partner), kPath, kInterface,
                                                           QStringLiteral("Disconnect"));
        call << QVariant::fromValue(qulonglong(conv));
        state_->connection.send(call);
    }

    // Watches first and asks afterwards, as the service's Watch does. False means that the partner
    // is already gone and is no longer watched.
    bool Watch(const std::string& partner) override {
        QString name = QString::fromStdString(partner);
        state_->watcher->addWatchedService(name);
        if (StillThere(state_->connection, name)) return true;
        state_->watcher->removeWatchedService(name);
        return false;
    }

    void Unwatch(const std::string& partner) override {
        if (state_->watcher) state_->watcher->removeWatchedService(QString::fromStdString(partner));
    }

private:
    // A reply whose arguments are not what the interface promises counts as a failure.
    // The wait goes through a watcher, not the toolkit's blocking call: that one can miss
    // a reply that comes back at once and then waits for ever, its timeout long gone.
    QDBusMessage Call(const std::string& destination, const char* member, const QList<QVariant>& args, int timeout,
                      const char* replySignature) {
        std::shared_ptr<ClientState> state = state_;  // this may be gone when the wait ends
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(destination), kPath, kInterface,
                                                           QLatin1String(member));
        // The list is taken as it stands, so a variant of the wrong type shows up as an
        // InvalidArgs error from the service.
        call.setArguments(args);
        QDBusPendingCall pending = state->connection.asyncCall(call, timeout);
        // A call that has already finished, for instance because it could not be sent, skips the
        // wait.
        if (!pending.isFinished()) {
            // A nested loop: bus calls, signals and timers are still handled while it runs, so
            // callbacks may enter this code again or destroy this ClientBus. User input is held
            // back until it ends.
            QEventLoop loop;
            QDBusPendingCallWatcher watcher(pending);
            QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
            QTimer deadline;  // the bus's own timeout ends the wait first
            deadline.setSingleShot(true);
            QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
            // With a timeout of 5000 the deadline is 6000. The upper bound keeps the sum from
            // overflowing, and a negative timeout, which stands for the library's default, gets no
            // deadline of its own.
            if (timeout >= 0 && timeout < INT_MAX - kDeadlineMargin) deadline.start(timeout + kDeadlineMargin);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        // When the deadline ended the wait there is no reply to read; an error with the bus's
        // timeout name takes its place, which OutcomeOf maps to Timeout.
        QDBusMessage reply = pending.isFinished()
                                 ? pending.reply()
                                 : call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Timeout"),
                                                         QStringLiteral("no reply in time"));
        // A server that leaves during the call leaves it without a reply, as a slow one does.
        if (OutcomeOf(reply).fault == Fault::Timeout && !StillThere(state->connection, call.service()))
            return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
                                         QStringLiteral("the server has left"));
        // The callers read their results by position without further checks, so a normal reply
        // with another signature is turned into an error here: Request expects "ay", and a reply
        // of "s" gives Failed.
        if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() != QLatin1String(replySignature))
            return call.createErrorReply(QStringLiteral("org.kobaltix.DDE.Error.Failed"),
                                         QStringLiteral("unexpected reply from the server"));
        return reply;
    }

    // Members must not be used through this after the wait in Call; the local copy there is what
    // remains.
    std::shared_ptr<ClientState> state_;
};

// A connection of its own for each served name and each instance's conversations.
QDBusConnection OpenConnection(const QString& name) {
    // QtDBus needs the application object for its event handling, and the pair types must be known
    // before a message carries them, so both come before the connection.
    EnsureApplication();
    RegisterTypes();
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}

class DdeBus : public driver::DdeBusPeer {
public:
    // Tests the library's shared session connection, so no named connection is opened just to find
    // out.
    bool Available() override {
        EnsureApplication();
        return QDBusConnection::sessionBus().isConnected();
    }

    // Returns null when the bus cannot be reached.
    std::unique_ptr<driver::DdeServiceEndpoint> OpenService(driver::DdeServiceEvents& events) override {
        QString name = NewConnectionName("service");
        QDBusConnection connection = OpenConnection(name);
        if (!connection.isConnected()) {
            // A failed connection stays registered with QtDBus under its name until it is
            // disconnected.
            QDBusConnection::disconnectFromBus(name);
            return nullptr;
        }
        return std::make_unique<ServiceEndpoint>(events, name, connection);
    }

    // Opens the connection and wires up its signals before the ClientBus exists, so an advise or
    // disconnect that follows the first Connect has a receiver. Returns null when the bus cannot
    // be reached.
    std::unique_ptr<driver::DdeClientBus> OpenClient(driver::DdeClientEvents& events) override {
        QString name = NewConnectionName("client");
        QDBusConnection connection = OpenConnection(name);
        if (!connection.isConnected()) {
            QDBusConnection::disconnectFromBus(name);
            return nullptr;
        }
        // The receiver and the watcher have no parent; the ClientBus made below deletes them.
        auto state = std::make_shared<ClientState>(
            ClientState{name, connection, new ClientSignals(events),
                        new QDBusServiceWatcher(QString(), connection, QDBusServiceWatcher::WatchForUnregistration)});
        // An empty service name takes the signal from any sender. The slot is found by its text at
        // run time, so renaming advise or changing its parameter breaks this without a compile
        // error.
        connection.connect(QString(), kPath, kInterface, QStringLiteral("Advise"), state->receiver,
                           SLOT(advise(QDBusMessage)));
        connection.connect(QString(), kPath, kInterface, QStringLiteral("Disconnected"), state->receiver,
                           SLOT(disconnected(QDBusMessage)));
        // The receiver is also the connection's context, so the callback ends with it. The
        // captured QPointer is checked as well before it is used.
        QObject::connect(state->watcher, &QDBusServiceWatcher::serviceUnregistered, state->receiver,
                         [receiver = state->receiver](const QString& partner) {
                             if (receiver) receiver->PartnerLeft(partner);
                         });
        return std::make_unique<ClientBus>(std::move(state));
    }
};

}  // namespace

// Hands the driver its bus peer; connections are opened later, when a service or client is asked
// for.
void InstallDdeBus() { driver::InstallDdeBus(std::make_unique<DdeBus>()); }

}  // namespace win16::qt

#include "dde_bus.moc"
