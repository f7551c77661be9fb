// What the DDEML tests share: an in-process test server with a recording callback, a
// bare bus client that speaks the wire protocol itself, and other processes on the bus.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "win16/ddeml.h"

namespace ddetest {

// Runs the event loop until done() holds; false when the time ran out first. The
// deadline only bounds a test that fails anyway, so it is generous.
bool WaitFor(const std::function<bool()>& done, int ms = 30000);

// A service name no other test process uses, so tests may run side by side on one bus.
std::string UniqueService(const std::string& base = "TEST");

std::string QueryString(DWORD instance, HSZ hsz);
std::string DataText(HDDEDATA data);  // the bytes, up to the first zero byte

// The error name of a reply, empty for a reply that is not an error.
QString ErrorOf(const QDBusMessage& reply);
QByteArray Bytes(const std::string& text);  // with its zero byte

struct Transaction {
    UINT type;
    UINT format;
    HCONV conv;
    std::string hsz1;
    std::string hsz2;
    std::string data;  // the bytes of the data handle, when there was one
    HSZ h1;
    HSZ h2;
    DWORD data1;
};

// A DDE server the way a typical program writes one. Topics are accepted in any letter
// case; items answer in CF_TEXT with their value and its zero byte; an execute of "[ok]"
// and a poke of the item "Sink" are processed, anything else is not.
class TestServer {
public:
    explicit TestServer(const std::string& service, bool registerName = true);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    size_t Count(UINT type) const;
    std::vector<Transaction> Of(UINT type) const;

    DWORD instance = 0;
    HSZ service = 0;
    std::string serviceText;
    std::vector<std::string> topics{"System", "Sheet1"};
    std::map<std::string, std::string> values{{"Total", "103.48"}, {"Time", "01:02:05"}};
    std::vector<Transaction> log;
    // Replaces the answer to one type of transaction.
    std::map<UINT, std::function<HDDEDATA(const Transaction&)>> answers;

private:
    static HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                      DWORD data1, DWORD data2);
    HDDEDATA Answer(const Transaction& t, HSZ hsz1, HSZ hsz2);
    std::vector<HSZ> held_;
};

// A DDEML client instance that records what its callback receives.
class TestClient {
public:
    TestClient();
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    HSZ String(const std::string& text);  // freed with the client
    HCONV Connect(const std::string& service, const std::string& topic);
    size_t Count(UINT type) const;

    DWORD instance = 0;
    std::vector<Transaction> log;

private:
    static HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                      DWORD data1, DWORD data2);
    std::vector<HSZ> strings_;
};

// A client on a bus connection of its own, speaking the protocol by hand.
class BusClient : public QObject {
    Q_OBJECT
public:
    BusClient();
    ~BusClient() override;

    QDBusMessage Call(const QString& destination, const QString& member, const QList<QVariant>& args);
    // The conversation number, or 0 when the connect failed.
    qulonglong Connect(const QString& destination, const QString& topic);
    QString UniqueName() const { return connection_.baseService(); }
    // A signal to everyone who listens, as anyone on the bus may send.
    void Broadcast(const QString& member, const QList<QVariant>& args);

    struct Signal {
        QString member;
        QString sender;
        QList<QVariant> args;
    };
    std::vector<Signal> received;  // from the servers it has called; other tests on the bus broadcast too

public slots:
    void onSignal(const QDBusMessage& message);

private:
    QString name_;
    QDBusConnection connection_;
    QStringList servers_;
};

// Another process on the bus: tests/platform/ddeml/peer.cpp, or kbx-dde.
class Process {
public:
    Process(const QString& program, const QStringList& args, const std::vector<std::pair<QString, QString>>& env = {},
            bool unsetBus = false);
    ~Process();
    bool WaitForOutput(const std::string& text, int ms = 10000);
    bool WaitForExit(int ms = 10000);
    void Write(const std::string& line);
    void Kill();
    void Signal(int number);
    int ExitCode() const { return process_.exitCode(); }
    long Pid() const { return static_cast<long>(process_.processId()); }
    std::string Output() const { return output_; }
    std::string Errors() const { return errors_; }

private:
    void Drain();
    QProcess process_;
    std::string output_;
    std::string errors_;
};

QString PeerProgram();

}  // namespace ddetest
