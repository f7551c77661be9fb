// The bus side of messages between copies of the program.
#include "qt/task_bus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QTimer>

#include "driver/task_bus.h"
#include "qt/application.h"

namespace win16::qt {
namespace {

// Sender and receiver share this path and the interface name below, so a change here cuts off
// copies still running with the old ones.
const QString kPath = QStringLiteral("/org/kobaltix/Task");
const QString kInterface = QStringLiteral("org.kobaltix.Task");
constexpr int kTimeoutMs = 2000;

const char kIntrospection[] = R"xml(  <interface name="org.kobaltix.Task">
    <method name="Post">
      <arg name="message" type="s" direction="in"/>
      <arg name="wParam" type="t" direction="in"/>
      <arg name="lParam" type="x" direction="in"/>
    </method>
  </interface>
)xml";

// The process ID is the whole address: for process 1234 the name ends in instance1234.
QString BusName(long pid) { return QStringLiteral("org.kobaltix.Task.instance%1").arg(pid); }

// Only this user reaches the session bus; a message the copy never registered is
// dropped by the queue's side.
class TaskObject : public QDBusVirtualObject {
public:
    explicit TaskObject(driver::TaskBusEvents& events) : events_(events) {}

    QString introspect(const QString&) const override { return QString::fromLatin1(kIntrospection); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // False tells the toolkit that the call wasn't handled here, and it answers the caller
        // with its own error.
        if (message.interface() != kInterface) return false;
        // The exact signature guarantees three arguments of the expected types, which the indexing
        // below relies on.
        if (message.member() != QLatin1String("Post") || message.signature() != QLatin1String("stx")) {
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("Post takes (stx)")));
            return true;
        }
        const QList<QVariant> args = message.arguments();
        // The reply leaves before the program sees the message, so it means "received", not
        // "processed", and the sender doesn't wait for the handling.
        connection.send(message.createReply());
        events_.Posted(args[0].toString().toStdString(), args[1].toULongLong(), args[2].toLongLong());
        return true;
    }

private:
    driver::TaskBusEvents& events_;
};

class TaskBus : public driver::TaskBusPeer {
public:
    void Offer(driver::TaskBusEvents& events) override {
        if (offered_) return;
        // Set before the connection is checked, so without a session bus later calls don't try
        // again.
        offered_ = true;
        EnsureApplication();
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        auto* object = new TaskObject(events);
        object->setParent(QCoreApplication::instance());  // lives for the process, as the application does
        // The object goes on the bus before the name does: whoever finds the name also finds
        // something at the path.
        bus.registerVirtualObject(kPath, object);
        bus.registerService(BusName(QCoreApplication::applicationPid()));
    }

    bool Post(long pid, const std::string& name, std::uint64_t wParam, std::int64_t lParam) override;

private:
    bool offered_ = false;
};

// The wait goes through a watcher with a deadline of its own, as the DDE client's does.
bool TaskBus::Post(long pid, const std::string& name, std::uint64_t wParam, std::int64_t lParam) {
    // Posting needs no earlier Offer; a copy can send without receiving anything itself.
    EnsureApplication();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(BusName(pid), kPath, kInterface, QStringLiteral("Post"));
    call << QString::fromStdString(name) << static_cast<qulonglong>(wParam) << static_cast<qlonglong>(lParam);
    // Asynchronous, because a blocking call would stop this copy from handling its own events
    // while the other one answers.
    QDBusPendingCall pending = bus.asyncCall(call, kTimeoutMs);
    if (!pending.isFinished()) {
        // The local loop keeps timers and bus traffic running, while user input is held back until
        // it ends. Other events can still enter the program before Post returns.
        QEventLoop loop;
        QDBusPendingCallWatcher watcher(pending);
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        // Fires at 2000 + 500 = 2500 ms, after the call's own timeout, so it matters only if the
        // watcher hasn't reported by then.
        QTimer::singleShot(kTimeoutMs + 500, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // An error reply, such as the one for a name nobody owns, also finishes the call, hence the
    // check of its type.
    return pending.isFinished() && pending.reply().type() == QDBusMessage::ReplyMessage;
}

}  // namespace

void InstallTaskBus() { driver::InstallTaskBus(std::make_unique<TaskBus>()); }

}  // namespace win16::qt
