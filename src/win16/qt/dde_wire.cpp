#include "qt/dde_wire.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QTimer>
#include <utility>

#include "qt/application.h"

namespace win16::qt {

QDBusArgument& operator<<(QDBusArgument& argument, const BusPair& pair) {
    argument.beginStructure();
    argument << pair.service << pair.topic;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, BusPair& pair) {
    argument.beginStructure();
    argument >> pair.service >> pair.topic;
    argument.endStructure();
    return argument;
}

namespace {

void RegisterTypes() {
    static bool done = false;
    if (done) return;
    qDBusRegisterMetaType<BusPair>();
    qDBusRegisterMetaType<QList<BusPair>>();
    done = true;
}

QString NewConnectionName(const char* kind) {
    static unsigned serial = 0;
    return QStringLiteral("kobaltix-dde-%1-%2").arg(QLatin1String(kind)).arg(++serial);
}

}  // namespace

QString ToBus(const std::string& text) { return QString::fromStdString(text); }

std::string FromBus(const QString& text) { return text.toUtf8().toStdString(); }

QByteArray ToBytes(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

Bytes FromBytes(const QByteArray& bytes) { return Bytes(bytes.begin(), bytes.end()); }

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

Outcome OutcomeOf(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ReplyMessage) return {};
    const QString name = reply.errorName();
    std::string message = FromBus(reply.errorMessage());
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
    return Outcome{Fault::Failed, message.empty() ? FromBus(name) : message};
}

QDBusConnection OpenConnection(const char* kind) {
    EnsureApplication();
    RegisterTypes();
    const QString name = NewConnectionName(kind);
    QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    if (!connection.isConnected()) QDBusConnection::disconnectFromBus(name);
    return connection;
}

void CloseLater(const QString& name) {
    QTimer::singleShot(0, [name] { QDBusConnection::disconnectFromBus(name); });
}

bool StillThere(const QDBusConnection& connection, const QString& peer) {
    QDBusReply<bool> there = connection.interface()->isServiceRegistered(peer);
    return there.isValid() && there.value();
}

}  // namespace win16::qt
