// A DDE request round trip against the bare bus round trip of a Peer.Ping to the same
// server, in one process. Run it on a session bus: dbus-run-session -- dde_request_bench
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "win16/ddeml.h"
#include "win16/user.h"

namespace {

// Times two kinds of call within one process and prints how they compare. One DDE instance answers
// through Serve, a second acts as the client, and a bus connection of its own carries the pings.
// Measure takes either call as a function that reports success, so both go through the same loop.
// The service has to be registered before DdeConnect, and the conversation has to exist before the
// first request.
DWORD server = 0;
HSZ serviceName = 0;

HDDEDATA CALLBACK Serve(UINT type, UINT format, HCONV, HSZ, HSZ item, HDDEDATA, DWORD, DWORD) {
    if (type == XTYP_CONNECT) return TRUE;
    // The length 7 is the six characters of the text plus its terminating zero.
    if (type == XTYP_REQUEST && format == CF_TEXT) return DdeCreateDataHandle(server, "103.48", 7, 0, item, CF_TEXT, 0);
    return 0;
}

HDDEDATA CALLBACK Ignore(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) { return 0; }

// Microseconds per call: the median of several rounds.
double Measure(const std::function<bool()>& call, int calls) {
    // Each round gives one average, and the middle of the seven sorted averages (index 3) is the
    // result, so a single disturbed round does not move it. A failed call ends the measurement
    // with -1.
    std::vector<double> rounds;
    for (int round = 0; round < 7; ++round) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i)
            if (!call()) return -1;
        std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        rounds.push_back(took.count() / calls);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::string service = "BENCH" + std::to_string(getpid());
    DWORD client = 0;
    if (DdeInitialize(&server, Serve, 0, 0) || DdeInitialize(&client, Ignore, 0, 0)) {
        std::fprintf(stderr, "dde_request_bench: no session bus\n");
        return 1;
    }
    serviceName = DdeCreateStringHandle(server, service.c_str(), CP_WINANSI);
    DdeNameService(server, serviceName, 0, DNS_REGISTER);
    HCONV conv = DdeConnect(client, DdeCreateStringHandle(client, service.c_str(), CP_WINANSI),
                            DdeCreateStringHandle(client, "Sheet1", CP_WINANSI), nullptr);
    HSZ item = DdeCreateStringHandle(client, "Total", CP_WINANSI);
    if (!conv) {
        std::fprintf(stderr, "dde_request_bench: no conversation\n");
        return 1;
    }

    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "bench-ping");
    QDBusMessage ping = QDBusMessage::createMethodCall(
        QString::fromStdString("org.kobaltix.DDE." + service + ".instance" + std::to_string(getpid())),
        "/org/kobaltix/DDE", "org.freedesktop.DBus.Peer", "Ping");
    // BlockWithGui runs an event loop during the wait, so this thread can go on handling events
    // while the call is out.
    auto pingOnce = [&] { return bus.call(ping, QDBus::BlockWithGui, 5000).type() == QDBusMessage::ReplyMessage; };
    auto requestOnce = [&] {
        HDDEDATA data = DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_REQUEST, 5000, nullptr);
        // Each answer is freed within the timed call, so thousands of requests do not pile up data
        // handles.
        return data && DdeFreeDataHandle(data);
    };

    const int calls = 2000;
    Measure(pingOnce, 200);  // warm up both paths
    Measure(requestOnce, 200);
    double pingTime = Measure(pingOnce, calls);
    double requestTime = Measure(requestOnce, calls);
    // Catches the -1 of Measure before the ratio is formed.
    if (pingTime <= 0 || requestTime <= 0) {
        std::fprintf(stderr, "dde_request_bench: a call failed\n");
        return 1;
    }
    std::printf("Peer.Ping round trip     %8.1f us  (baseline)\n", pingTime);
    std::printf("DDE request round trip   %8.1f us  ratio %.2f\n", requestTime, requestTime / pingTime);
    DdeDisconnect(conv);
    DdeUninitialize(client);
    DdeUninitialize(server);
    return 0;
}
