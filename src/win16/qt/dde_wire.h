// How DDE travels on the D-Bus session bus, shared by the served names and the
// instances' client connections: the object, interface and errors, the texts and
// bytes as the bus carries them, and the connections of their own each side opens.
#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <string>

#include "driver/dde_bus.h"

namespace win16::qt {

using Bytes = driver::DdeBytes;
using Fault = driver::DdeFault;
using Outcome = driver::DdeOutcome;
using Pairs = driver::DdePairs;

struct BusPair {
    QString service;
    QString topic;
};

QDBusArgument& operator<<(QDBusArgument& argument, const BusPair& pair);
const QDBusArgument& operator>>(const QDBusArgument& argument, BusPair& pair);

}  // namespace win16::qt

Q_DECLARE_METATYPE(win16::qt::BusPair)

namespace win16::qt {

inline const QString kPath = QStringLiteral("/org/kobaltix/DDE");
inline const QString kInterface = QStringLiteral("org.kobaltix.DDE");
inline const QString kErrorPrefix = QStringLiteral("org.kobaltix.DDE.Error.");
inline constexpr int kDeadlineMargin = 1000;  // milliseconds past a call's timeout

// The API side spells every text as the bus carries it: UTF-8.
QString ToBus(const std::string& text);
std::string FromBus(const QString& text);
QByteArray ToBytes(const Bytes& bytes);
Bytes FromBytes(const QByteArray& bytes);

// The error a fault goes as, and the outcome a reply or an error comes back as.
QString ErrorName(Fault fault);
Outcome OutcomeOf(const QDBusMessage& reply);

// A connection of its own for each served name and each instance's conversations,
// under a fresh name of that kind; not connected when the bus cannot be reached.
QDBusConnection OpenConnection(const char* kind);
// A connection closes once the event loop runs again, so that the reply to the call
// being answered, and the signals sent before it, still go out.
void CloseLater(const QString& name);
// Asks the bus whether the peer is still there, after its watch is in place, so that
// a peer gone in between is not missed.
bool StillThere(const QDBusConnection& connection, const QString& peer);

// The two sides' peers (dde_service.cpp, dde_client.cpp); null when no connection can
// be opened.
std::unique_ptr<driver::DdeServiceEndpoint> OpenServiceEndpoint(driver::DdeServiceEvents& events);
std::unique_ptr<driver::DdeClientBus> OpenClientBus(driver::DdeClientEvents& events);

}  // namespace win16::qt
