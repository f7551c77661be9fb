// The client side: each instance opens its conversations on a connection of its own.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <climits>
#include <memory>

#include "qt/dde_wire.h"

namespace win16::qt {

// What the client's connection hears from servers.
class ClientSignals : public QObject {
    Q_OBJECT
public:
    explicit ClientSignals(driver::DdeClientEvents& events) : events_(&events) {}

    // The connection is gone; what still arrives is dropped.
    void Forget() { events_ = nullptr; }

    void PartnerLeft(const QString& partner) {
        if (events_) events_->PartnerLeft(FromBus(partner));
    }

public slots:
    void advise(const QDBusMessage& message) {
        if (!events_ || message.signature() != QLatin1String("tssay")) return;
        const QList<QVariant> args = message.arguments();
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
    QString name;
    QDBusConnection connection;
    QPointer<ClientSignals> receiver;
    QPointer<QDBusServiceWatcher> watcher;
};

class ClientBus : public driver::DdeClientBus {
public:
    explicit ClientBus(std::shared_ptr<ClientState> state) : state_(std::move(state)) {}

    ~ClientBus() override {
        if (state_->receiver) {
            state_->receiver->Forget();
            state_->receiver->deleteLater();
        }
        if (state_->watcher) state_->watcher->deleteLater();
        CloseLater(state_->name);
    }

    std::vector<std::string> ListNames() override {
        std::vector<std::string> names;
        QDBusReply<QStringList> reply = state_->connection.interface()->registeredServiceNames();
        if (reply.isValid())
            for (const QString& name : reply.value()) names.push_back(FromBus(name));
        return names;
    }

    // The daemon knows each connection's process; the name's own claim is only text.
    std::string VerifiedOwner(const std::string& busName, long pid) override {
        QDBusConnectionInterface* daemon = state_->connection.interface();
        QDBusReply<QString> owner = daemon->serviceOwner(QString::fromStdString(busName));
        if (!owner.isValid()) return {};
        QDBusReply<uint> ownerPid = daemon->servicePid(owner.value());
        if (!ownerPid.isValid() || static_cast<long>(ownerPid.value()) != pid) return {};
        return FromBus(owner.value());
    }

    Outcome Connect(const std::string& busName, const std::string& topic, int timeout, uint64_t* conv,
                    std::string* partner) override {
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
        QDBusMessage reply = Call(busName, "WildConnect", {ToBus(service), ToBus(topic)}, timeout, "a(ss)");
        Outcome outcome = OutcomeOf(reply);
        if (outcome.ok())
            for (const BusPair& pair : qdbus_cast<QList<BusPair>>(reply.arguments().at(0)))
                pairs->emplace_back(FromBus(pair.service), FromBus(pair.topic));
        return outcome;
    }

    Outcome Request(const std::string& partner, uint64_t conv, const std::string& item, const std::string& format,
                    int timeout, Bytes* data) override {
        QDBusMessage reply = Call(partner, "Request", {qulonglong(conv), ToBus(item), ToBus(format)}, timeout, "ay");
        Outcome outcome = OutcomeOf(reply);
        if (outcome.ok()) *data = FromBytes(reply.arguments().at(0).toByteArray());
        return outcome;
    }

    Outcome AdviseStart(const std::string& partner, uint64_t conv, const std::string& item, const std::string& format,
                        bool warm, int timeout) override {
        return OutcomeOf(
            Call(partner, "AdviseStart", {qulonglong(conv), ToBus(item), ToBus(format), warm}, timeout, ""));
    }

    Outcome AdviseStop(const std::string& partner, uint64_t conv, const std::string& item, const std::string& format,
                       int timeout) override {
        return OutcomeOf(Call(partner, "AdviseStop", {qulonglong(conv), ToBus(item), ToBus(format)}, timeout, ""));
    }

    Outcome Execute(const std::string& partner, uint64_t conv, const Bytes& command, int timeout) override {
        return OutcomeOf(Call(partner, "Execute", {qulonglong(conv), ToBytes(command)}, timeout, ""));
    }

    Outcome Poke(const std::string& partner, uint64_t conv, const std::string& item, const std::string& format,
                 const Bytes& data, int timeout) override {
        return OutcomeOf(
            Call(partner, "Poke", {qulonglong(conv), ToBus(item), ToBus(format), ToBytes(data)}, timeout, ""));
    }

    void Disconnect(const std::string& partner, uint64_t conv) override {
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(partner), kPath, kInterface,
                                                           QStringLiteral("Disconnect"));
        call << QVariant::fromValue(qulonglong(conv));
        state_->connection.send(call);
    }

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
        call.setArguments(args);
        QDBusPendingCall pending = state->connection.asyncCall(call, timeout);
        if (!pending.isFinished()) {
            QEventLoop loop;
            QDBusPendingCallWatcher watcher(pending);
            QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
            QTimer deadline;  // the bus's own timeout ends the wait first
            deadline.setSingleShot(true);
            QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
            if (timeout >= 0 && timeout < INT_MAX - kDeadlineMargin) deadline.start(timeout + kDeadlineMargin);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        QDBusMessage reply = pending.isFinished()
                                 ? pending.reply()
                                 : call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Timeout"),
                                                         QStringLiteral("no reply in time"));
        // A server that leaves during the call leaves it without a reply, as a slow one does.
        if (OutcomeOf(reply).fault == Fault::Timeout && !StillThere(state->connection, call.service()))
            return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
                                         QStringLiteral("the server has left"));
        if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() != QLatin1String(replySignature))
            return call.createErrorReply(QStringLiteral("org.kobaltix.DDE.Error.Failed"),
                                         QStringLiteral("unexpected reply from the server"));
        return reply;
    }

    std::shared_ptr<ClientState> state_;
};

}  // namespace

std::unique_ptr<driver::DdeClientBus> OpenClientBus(driver::DdeClientEvents& events) {
    QDBusConnection connection = OpenConnection("client");
    if (!connection.isConnected()) return nullptr;
    auto state = std::make_shared<ClientState>(
        ClientState{connection.name(), connection, new ClientSignals(events),
                    new QDBusServiceWatcher(QString(), connection, QDBusServiceWatcher::WatchForUnregistration)});
    connection.connect(QString(), kPath, kInterface, QStringLiteral("Advise"), state->receiver,
                       SLOT(advise(QDBusMessage)));
    connection.connect(QString(), kPath, kInterface, QStringLiteral("Disconnected"), state->receiver,
                       SLOT(disconnected(QDBusMessage)));
    QObject::connect(state->watcher, &QDBusServiceWatcher::serviceUnregistered, state->receiver,
                     [receiver = state->receiver](const QString& partner) {
                         if (receiver) receiver->PartnerLeft(partner);
                     });
    return std::make_unique<ClientBus>(std::move(state));
}

}  // namespace win16::qt

#include "dde_client.moc"
