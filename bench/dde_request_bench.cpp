// A DDE Request round trip to the running program, from outside it, against a Peer.Ping
// round trip to the same program on the same connection: rounds of each in turn, each
// pair of rounds giving one ratio.
//   dde_request_bench PID TOPIC [PAIRS (11)] [CALLS (400)]
// Run it on the program's session bus.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const QString kPath = QStringLiteral("/org/kobaltix/DDE");
const QString kInterface = QStringLiteral("org.kobaltix.DDE");

// Takes its own copy, so sorting leaves the caller's list in call order. With an even count it
// picks the upper of the two middle values: index 200 of 400. The list must hold at least one
// value.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The rank is p times the count, cut to a whole index: 0.99 of 4400 values gives index 4356, with
// 43 values above it. The cap keeps p = 1 on the last element.
double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

// Microseconds of each call of a round; empty when one failed.
std::vector<double> Round(const QDBusConnection& bus, const QDBusMessage& call, int calls) {
    std::vector<double> times;
    for (int i = 0; i < calls; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // Blocks until the reply or 5000 ms; a timeout comes back as an error message, so the type
        // check below catches it too.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        // Drops the times already taken, so a median never rests on a partly failed round.
        if (reply.type() != QDBusMessage::ReplyMessage) return {};
        times.push_back(took.count());
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: dde_request_bench PID TOPIC [PAIRS] [CALLS]\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    const QString server = QStringLiteral("org.kobaltix.DDE.KBX.instance%1").arg(QLatin1String(argv[1]));
    const int pairs = argc > 3 ? std::atoi(argv[3]) : 11;
    const int calls = argc > 4 ? std::atoi(argv[4]) : 400;
    QDBusConnection bus = QDBusConnection::sessionBus();

    QDBusMessage connect = QDBusMessage::createMethodCall(server, kPath, kInterface, QStringLiteral("Connect"));
    connect << QString::fromLocal8Bit(argv[2]);
    const QDBusMessage connected = bus.call(connect, QDBus::Block, 5000);
    if (connected.type() != QDBusMessage::ReplyMessage) {
        std::fprintf(stderr, "dde_request_bench: no conversation: %s\n", qPrintable(connected.errorMessage()));
        return 1;
    }
    // Both to the program's own connection, as a client talks to it after the connect.
    const QString owner = connected.service();
    QDBusMessage request = QDBusMessage::createMethodCall(owner, kPath, kInterface, QStringLiteral("Request"));
    // The first value of the Connect reply goes back unchanged in every Request, tying them to the
    // conversation opened above.
    request << connected.arguments().at(0) << QStringLiteral("Total") << QStringLiteral("TEXT");
    const QDBusMessage ping =
        QDBusMessage::createMethodCall(owner, kPath, QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));

    // The times are thrown away; at the default 400 calls, this is 100 of each kind.
    Round(bus, ping, calls / 4);  // warm up both paths
    Round(bus, request, calls / 4);
    std::vector<double> pingRounds, requestRounds, ratios, allPings, allRequests;
    for (int p = 0; p < pairs; ++p) {
        std::vector<double> pings, requests;
        // Odd pairs run the requests first, so neither kind always gains or suffers from its place
        // in the pair.
        if (p % 2) {
            requests = Round(bus, request, calls);
            pings = Round(bus, ping, calls);
        } else {
            pings = Round(bus, ping, calls);
            requests = Round(bus, request, calls);
        }
        // Must come before the medians, which need a value to pick.
        if (pings.empty() || requests.empty()) {
            std::fprintf(stderr, "dde_request_bench: a call failed\n");
            return 1;
        }
        pingRounds.push_back(Median(pings));
        requestRounds.push_back(Median(requests));
        // Dividing within a pair compares rounds run back to back, so a slow spell covering both
        // largely cancels: 150 us over 100 us gives 1.5.
        ratios.push_back(requestRounds.back() / pingRounds.back());
        // Single calls are pooled for the 99th percentile, since one round of 400 has only three
        // values above that rank.
        allPings.insert(allPings.end(), pings.begin(), pings.end());
        allRequests.insert(allRequests.end(), requests.begin(), requests.end());
    }
    std::printf("%d pairs of %d calls each     Peer.Ping   Request   ratio   spread\n", pairs, calls);
    // The ratio shown is the median of the pairs' ratios, so it can differ from the quotient of
    // the two medians beside it; the spread is the lowest and highest pair.
    std::printf("median (us)                 %9.1f %9.1f %7.2f   %.2f-%.2f\n", Median(pingRounds),
                Median(requestRounds), Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    // Here the ratio is the quotient of the two pooled percentiles, not a per-pair figure.
    const double p99Ping = Percentile(allPings, 0.99), p99Request = Percentile(allRequests, 0.99);
    std::printf("99th percentile (us)        %9.1f %9.1f %7.2f\n", p99Ping, p99Request, p99Request / p99Ping);
    return 0;
}
