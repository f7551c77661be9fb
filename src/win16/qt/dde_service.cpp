// The served side: each registered service name is served on a connection of its own,
// since a call does not say which of a connection's names it was sent to.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QPointer>

#include "qt/dde_wire.h"

namespace win16::qt {
namespace {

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
    explicit ServiceObject(driver::DdeServiceEvents& events) : events_(&events) {}

    // The endpoint is gone; a call still on its way hears that the service is.
    void Forget() { events_ = nullptr; }

    QString introspect(const QString&) const override { return QString::fromLatin1(kIntrospection); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (!message.interface().isEmpty() && message.interface() != kInterface) return false;
        static const std::pair<const char*, const char*> kSignatures[] = {
            {"Connect", "s"},      {"WildConnect", "ss"}, {"Request", "tss"}, {"AdviseStart", "tssb"},
            {"AdviseStop", "tss"}, {"Execute", "tay"},    {"Poke", "tssay"},  {"Disconnect", "t"},
        };
        const QString member = message.member();
        const char* signature = nullptr;
        for (const auto& [name, expected] : kSignatures)
            if (member == QLatin1String(name)) signature = expected;
        if (!signature) {
            if (message.interface().isEmpty()) return false;
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, "no method " + member));
            return true;
        }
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
        const QList<QVariant> args = message.arguments();
        const std::string peer = FromBus(message.service());
        const QString member = message.member();
        auto text = [&](int i) { return FromBus(args.at(i).toString()); };
        auto conv = [&] { return args.at(0).toULongLong(); };
        auto bytes = [&](int i) { return FromBytes(args.at(i).toByteArray()); };
        Outcome outcome;
        QList<QVariant> results;
        if (member == QLatin1String("Connect")) {
            uint64_t handle = 0;
            outcome = events.Connect(peer, text(0), &handle);
            results << QVariant::fromValue(qulonglong(handle));
        } else if (member == QLatin1String("WildConnect")) {
            Pairs pairs;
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
            outcome = events.Disconnect(peer, conv());
        }
        if (!outcome.ok()) return message.createErrorReply(ErrorName(outcome.fault), ToBus(outcome.message));
        return message.createReply(results);
    }

    driver::DdeServiceEvents* events_;
};

class ServiceEndpoint : public driver::DdeServiceEndpoint {
public:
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
        connection_.unregisterObject(kPath);
        // Either may be on the stack of the call that ends the service; neither reports more.
        if (watcher_) {
            watcher_->disconnect();
            watcher_->deleteLater();
        }
        if (object_) {
            object_->Forget();
            object_->deleteLater();
        }
        CloseLater(name_);
    }

    bool Own(const std::string& busName) override {
        return connection_.registerService(QString::fromStdString(busName));
    }
    void Release(const std::string& busName) override {
        connection_.unregisterService(QString::fromStdString(busName));
    }

    bool Watch(const std::string& peer) override {
        QString name = QString::fromStdString(peer);
        watcher_->addWatchedService(name);
        if (StillThere(connection_, name)) return true;
        watcher_->removeWatchedService(name);
        return false;
    }

    void Unwatch(const std::string& peer) override { watcher_->removeWatchedService(QString::fromStdString(peer)); }

    void Advise(const std::string& peer, uint64_t conv, const std::string& item, const std::string& format,
                const Bytes& data) override {
        QDBusMessage signal = QDBusMessage::createTargetedSignal(QString::fromStdString(peer), kPath, kInterface,
                                                                 QStringLiteral("Advise"));
        signal << QVariant::fromValue(qulonglong(conv)) << ToBus(item) << ToBus(format) << ToBytes(data);
        connection_.send(signal);
    }

    void Disconnected(const std::string& peer, uint64_t conv) override {
        QDBusMessage signal = QDBusMessage::createTargetedSignal(QString::fromStdString(peer), kPath, kInterface,
                                                                 QStringLiteral("Disconnected"));
        signal << QVariant::fromValue(qulonglong(conv));
        connection_.send(signal);
    }

private:
    QString name_;
    QDBusConnection connection_;
    QPointer<ServiceObject> object_;
    QPointer<QDBusServiceWatcher> watcher_;
};

}  // namespace

std::unique_ptr<driver::DdeServiceEndpoint> OpenServiceEndpoint(driver::DdeServiceEvents& events) {
    QDBusConnection connection = OpenConnection("service");
    if (!connection.isConnected()) return nullptr;
    return std::make_unique<ServiceEndpoint>(events, connection.name(), connection);
}

}  // namespace win16::qt
