/*
 * Gives DDE tests both ends of a conversation: in-process DDEML instances, a hand-driven D-Bus
 * connection and child processes. DDEML callbacks carry no user pointer, so the static callbacks
 * reach their object through a file-level pointer, which limits the process to one server and one
 * client object at a time. Each callback turns its arguments into a Transaction and logs it before
 * answering. Replies, signals and child output arrive through the Qt event loop, so waiting means
 * pumping that loop until a condition holds or time runs out.
 */
#include "dde_fixture.h"

#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "qt/application.h"
#include "win16/user.h"

namespace ddetest {
namespace {

// Set by the constructor before DdeInitialize and cleared by the destructor after DdeUninitialize,
// so callbacks made during either call still find their object.
TestServer* currentServer = nullptr;
TestClient* currentClient = nullptr;

// Copies handle texts and data bytes out at once, so a logged entry stays readable after the
// handles are freed. data1 is left 0 here; the server callback fills it in afterwards.
Transaction Record(DWORD instance, UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data) {
    Transaction t{type, format, conv, QueryString(instance, hsz1), QueryString(instance, hsz2), {}, hsz1, hsz2, 0};
    if (data) {
        DWORD size = 0;
        LPBYTE bytes = DdeAccessData(data, &size);
        // The explicit size keeps zero bytes, so a logged text includes its terminator whenever
        // the sender counted it.
        t.data.assign(reinterpret_cast<const char*>(bytes), size);
        DdeUnaccessData(data);
    }
    return t;
}

bool SameText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

// The condition is tested before the clock, so one that already holds succeeds even with ms at 0.
// It runs again on every pass, which lets callers do work in it, as WaitForOutput does when it
// drains the pipes.
bool WaitFor(const std::function<bool()>& done, int ms) {
    win16::qt::EnsureApplication();
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

QString ErrorOf(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString();
}

// The extra byte is the terminator that c_str() guarantees: "AB" becomes three bytes.
QByteArray Bytes(const std::string& text) { return QByteArray(text.c_str(), static_cast<qsizetype>(text.size() + 1)); }

std::string UniqueService(const std::string& base) { return base + std::to_string(getpid()); }

std::string QueryString(DWORD instance, HSZ hsz) {
    char buffer[512] = "";
    DdeQueryString(instance, hsz, buffer, sizeof buffer, CP_WINANSI);
    return buffer;
}

std::string DataText(HDDEDATA data) {
    // The first call, with no buffer, only asks for the size. If the data holds no zero byte, find
    // gives npos and substr returns all of it.
    DWORD size = DdeGetData(data, nullptr, 0, 0);
    std::string bytes(size, '\0');
    DdeGetData(data, bytes.data(), size, 0);
    return bytes.substr(0, bytes.find('\0'));
}

TestServer::TestServer(const std::string& serviceName, bool registerName) : serviceText(serviceName) {
    if (currentServer) throw std::logic_error("one test server at a time");
    currentServer = this;
    if (DdeInitialize(&instance, Callback, 0, 0) != DMLERR_NO_ERROR) throw std::runtime_error("no DDEML instance");
    service = DdeCreateStringHandle(instance, serviceName.c_str(), CP_WINANSI);
    // With registerName false the service handle still exists, so a test can register it itself or
    // leave the server unannounced.
    if (registerName && !DdeNameService(instance, service, 0, DNS_REGISTER))
        throw std::runtime_error("service not registered");
}

TestServer::~TestServer() {
    // String handles belong to the instance, so they are released while it is still valid.
    for (HSZ h : held_) DdeFreeStringHandle(instance, h);
    DdeUninitialize(instance);
    currentServer = nullptr;
}

size_t TestServer::Count(UINT type) const {
    return std::count_if(log.begin(), log.end(), [type](const Transaction& t) { return t.type == type; });
}

std::vector<Transaction> TestServer::Of(UINT type) const {
    std::vector<Transaction> of;
    std::copy_if(log.begin(), log.end(), std::back_inserter(of),
                 [type](const Transaction& t) { return t.type == type; });
    return of;
}

HDDEDATA CALLBACK TestServer::Callback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                       DWORD data1, DWORD) {
    TestServer* self = currentServer;
    if (!self) return 0;
    Transaction t = Record(self->instance, type, format, conv, hsz1, hsz2, data);
    t.data1 = data1;
    // The log gets a copy while t stays local, so the reference handed to an answer remains valid
    // even if a nested transaction makes the log reallocate.
    self->log.push_back(t);
    auto answer = self->answers.find(type);
    // A replacement takes over completely: Answer() is not consulted for that type, even when the
    // replacement returns 0.
    if (answer != self->answers.end()) return answer->second(t);
    return self->Answer(t, hsz1, hsz2);
}

HDDEDATA TestServer::Answer(const Transaction& t, HSZ hsz1, HSZ hsz2) {
    auto topicServed = [&](const std::string& topic) {
        return std::any_of(topics.begin(), topics.end(), [&](const std::string& s) { return SameText(s, topic); });
    };
    // The map orders its keys case-sensitively, so a scan is needed to match "TOTAL" to "Total".
    // The result points into values, and null means no such item.
    auto value = [&](const std::string& item) {
        for (const auto& [name, text] : values)
            if (SameText(name, item)) return &text;
        return static_cast<const std::string*>(nullptr);
    };
    switch (t.type) {
        case XTYP_CONNECT:
            return topicServed(t.hsz1);
        case XTYP_WILDCONNECT: {
            // In a wildcard connect a zero handle matches anything: zero hsz2 is any service, zero
            // hsz1 is any topic.
            if (hsz2 && DdeCmpStringHandles(hsz2, service) != 0) return 0;
            std::vector<HSZPAIR> pairs;
            for (const std::string& topic : topics) {
                if (hsz1 && !SameText(topic, t.hsz1)) continue;
                // The handles must outlive this callback because the returned data refers to them,
                // so they are kept in held_ until the destructor.
                held_.push_back(DdeCreateStringHandle(instance, topic.c_str(), CP_WINANSI));
                pairs.push_back(HSZPAIR{service, held_.back()});
            }
            if (pairs.empty()) return 0;
            // A zero pair ends the list. With the two default topics and no filter, three pairs
            // are returned.
            pairs.push_back(HSZPAIR{0, 0});
            return DdeCreateDataHandle(instance, pairs.data(), static_cast<DWORD>(pairs.size() * sizeof(HSZPAIR)), 0, 0,
                                       0, 0);
        }
        case XTYP_ADVSTART:
            return t.format == CF_TEXT && value(t.hsz2);
        case XTYP_REQUEST:
        case XTYP_ADVREQ: {
            // An unknown item and a format other than CF_TEXT both end as 0, meaning no data.
            // Otherwise the terminator is sent too: "103.48" travels as seven bytes.
            const std::string* text = t.format == CF_TEXT ? value(t.hsz2) : nullptr;
            if (!text) return 0;
            return DdeCreateDataHandle(instance, text->c_str(), static_cast<DWORD>(text->size() + 1), 0, hsz2, CF_TEXT,
                                       0);
        }
        case XTYP_EXECUTE:
            // The length 5 takes in the literal's own terminator, so a command sent without its
            // zero byte does not match.
            return t.data == std::string("[ok]", 5) ? DDE_FACK : DDE_FNOTPROCESSED;
        case XTYP_POKE:
            return SameText(t.hsz2, "Sink") ? DDE_FACK : DDE_FNOTPROCESSED;
        default:
            return 0;
    }
}

TestClient::TestClient() {
    if (currentClient) throw std::logic_error("one test client at a time");
    currentClient = this;
    if (DdeInitialize(&instance, Callback, 0, 0) != DMLERR_NO_ERROR) throw std::runtime_error("no DDEML instance");
}

TestClient::~TestClient() {
    for (HSZ h : strings_) DdeFreeStringHandle(instance, h);
    DdeUninitialize(instance);
    currentClient = nullptr;
}

HSZ TestClient::String(const std::string& text) {
    HSZ h = DdeCreateStringHandle(instance, text.c_str(), CP_WINANSI);
    strings_.push_back(h);
    return h;
}

HCONV TestClient::Connect(const std::string& service, const std::string& topic) {
    // An empty name becomes a zero handle, which DdeConnect treats as a wildcard.
    return DdeConnect(instance, service.empty() ? 0 : String(service), topic.empty() ? 0 : String(topic), nullptr);
}

size_t TestClient::Count(UINT type) const {
    return std::count_if(log.begin(), log.end(), [type](const Transaction& t) { return t.type == type; });
}

HDDEDATA CALLBACK TestClient::Callback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data, DWORD,
                                       DWORD) {
    TestClient* self = currentClient;
    if (!self) return 0;
    self->log.push_back(Record(self->instance, type, format, conv, hsz1, hsz2, data));
    // Advise data is acknowledged; other types get 0 and are only recorded.
    return type == XTYP_ADVDATA ? DDE_FACK : 0;
}

namespace {

// Qt hands back the existing connection when a name is reused, so the serial number is what gives
// each BusClient its own. The application is ensured here because this runs in the first member
// initializer, before the connection opens.
QString NewClientName() {
    win16::qt::EnsureApplication();
    static int serial = 0;
    return QStringLiteral("ddetest-client-%1").arg(++serial);
}

}  // namespace

BusClient::BusClient()
    : name_(NewClientName()), connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_)) {
    // The empty service name subscribes to these signals from any sender; onSignal does the
    // filtering.
    for (const char* member : {"Advise", "Disconnected"})
        connection_.connect(QString(), "/org/kobaltix/DDE", "org.kobaltix.DDE", member, this,
                            SLOT(onSignal(QDBusMessage)));
}

BusClient::~BusClient() { QDBusConnection::disconnectFromBus(name_); }

QDBusMessage BusClient::Call(const QString& destination, const QString& member, const QList<QVariant>& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(destination, "/org/kobaltix/DDE", "org.kobaltix.DDE", member);
    call.setArguments(args);
    // The reply is waited for through a watcher with a deadline of our own: the
    // toolkit's blocking call can miss a reply, and then its timeout never comes.
    QDBusPendingCall pending = connection_.asyncCall(call, 5000);
    QDBusPendingCallWatcher watcher(pending);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    // The limit is longer than the 5000 ms given to the call, so the bus library's own timeout
    // error normally comes first. With the loop as context, the timer is dropped once this
    // function returns.
    QTimer::singleShot(6000, &loop, &QEventLoop::quit);
    if (!pending.isFinished()) loop.exec();
    QDBusMessage reply = pending.isFinished()
                             ? pending.reply()
                             : call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Timeout"),
                                                     QStringLiteral("no reply in time"));
    // A reply carries the server's unique name, which is also the sender of its signals, so
    // matching works even when the call went to a well-known name. Signals handled before the
    // first reply from that server are not recorded.
    if (!reply.service().isEmpty() && !servers_.contains(reply.service())) servers_.append(reply.service());
    return reply;
}

qulonglong BusClient::Connect(const QString& destination, const QString& topic) {
    QDBusMessage reply = Call(destination, "Connect", {topic});
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().at(0).toULongLong() : 0;
}

void BusClient::Broadcast(const QString& member, const QList<QVariant>& args) {
    QDBusMessage signal = QDBusMessage::createSignal("/org/kobaltix/DDE", "org.kobaltix.DDE", member);
    signal.setArguments(args);
    connection_.send(signal);
}

void BusClient::onSignal(const QDBusMessage& message) {
    if (!servers_.contains(message.service())) return;
    received.push_back(Signal{message.member(), message.service(), message.arguments()});
}

Process::Process(const QString& program, const QStringList& args, const std::vector<std::pair<QString, QString>>& env,
                 bool unsetBus) {
    win16::qt::EnsureApplication();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : env) environment.insert(name, value);
    // Removal comes after the caller's variables are inserted, so unsetBus wins over env.
    if (unsetBus)
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "XDG_RUNTIME_DIR"}) environment.remove(name);
    process_.setProcessEnvironment(environment);
    process_.start(program, args);
}

Process::~Process() { Kill(); }

void Process::Drain() {
    output_ += process_.readAllStandardOutput().toStdString();
    errors_ += process_.readAllStandardError().toStdString();
}

// The search covers everything printed since the start, so text from an earlier step satisfies it
// at once. An exited process also ends the wait, and the second search then tells success from an
// early exit.
bool Process::WaitForOutput(const std::string& text, int ms) {
    return WaitFor(
               [&] {
                   Drain();
                   return output_.find(text) != std::string::npos || process_.state() == QProcess::NotRunning;
               },
               ms) &&
           output_.find(text) != std::string::npos;
}

bool Process::WaitForExit(int ms) {
    bool exited = WaitFor([&] { return process_.state() == QProcess::NotRunning; }, ms);
    // Collects what was written right before the exit, so Output() and Errors() are complete
    // afterwards.
    Drain();
    return exited;
}

void Process::Write(const std::string& line) {
    process_.write((line + "\n").c_str());
    process_.waitForBytesWritten(1000);
}

void Process::Kill() {
    // This makes a second call harmless, such as the destructor's after an explicit Kill().
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
}

void Process::Signal(int number) { ::kill(static_cast<pid_t>(process_.processId()), number); }

QString PeerProgram() { return QStringLiteral(DDE_PEER_PROGRAM); }

}  // namespace ddetest
