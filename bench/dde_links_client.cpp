// A client process for dde_links_bench, holding hot links on KBX!TOPIC.
//   dde_links_client TOPIC LINKS
// Link n is on item n % 4 (Time, Cost, AddIn, Total) of conversation n / 4. It prints
// "linked" once every link holds ("failed ..." otherwise), then "tick K NS" when all
// LINKS updates of tick K have come, NS being the last one's arrival on the monotonic
// clock. On the line "counts" from stdin it prints "counts K:N ..." for every tick it
// heard of; it ends when stdin closes.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "win16/automation.h"
#include "win16/ddeml.h"

namespace {

const char* const kItems[] = {"Time", "Cost", "AddIn", "Total"};
const int kItemCount = 4;
const DWORD kTimeout = 5000;

DWORD ClientId = 0;
long Links = 0;

struct TickRecord {
    long count = 0;
    long long lastArrival = 0;
};
std::map<long, TickRecord> Ticks;

long long MonotonicNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The bench makes tick K read K seconds of running at one unit a second and an add-in
// of K, so every item's value names its tick: Total is twice K.
long TickOf(const char* item, const char* text) {
    if (strcmp(item, "Time") == 0) {
        int h = 0, m = 0, s = 0;
        if (sscanf(text, "%d:%d:%d", &h, &m, &s) != 3) return -1;
        return (h * 60L + m) * 60L + s;
    }
    double amount = atof(text);
    if (strcmp(item, "Total") == 0) amount /= 2;
    return std::lround(amount);
}

HDDEDATA CALLBACK Callback(UINT type, UINT, HCONV, HSZ, HSZ item, HDDEDATA data, DWORD, DWORD) {
    if (type != XTYP_ADVDATA) return 0;
    long long arrival = MonotonicNanoseconds();
    char name[32] = "";
    char text[64] = "";
    DdeQueryString(ClientId, item, name, sizeof name, CP_WINANSI);
    if (data) DdeGetData(data, text, sizeof text - 1, 0);
    TickRecord& tick = Ticks[TickOf(name, text)];
    tick.lastArrival = arrival;
    if (++tick.count == Links) {
        printf("tick %ld %lld\n", TickOf(name, text), arrival);
        fflush(stdout);
    }
    return DDE_FACK;
}

bool Link(const char* topic) {
    HSZ service = DdeCreateStringHandle(ClientId, "KBX", CP_WINANSI);
    HSZ topicHandle = DdeCreateStringHandle(ClientId, topic, CP_WINANSI);
    HSZ items[kItemCount];
    for (int i = 0; i < kItemCount; ++i) items[i] = DdeCreateStringHandle(ClientId, kItems[i], CP_WINANSI);
    HCONV conv = 0;
    for (long n = 0; n < Links; ++n) {
        if (n % kItemCount == 0) conv = DdeConnect(ClientId, service, topicHandle, NULL);
        if (!conv) {
            printf("failed to connect conversation %ld\n", n / kItemCount);
            return false;
        }
        if (!DdeClientTransaction(NULL, 0, conv, items[n % kItemCount], CF_TEXT, XTYP_ADVSTART, kTimeout, NULL)) {
            printf("failed to start link %ld: error %u\n", n, DdeGetLastError(ClientId));
            return false;
        }
    }
    return true;
}

// Reads what stdin has; false once it has closed.
bool ReadCommands(std::string* pending) {
    pollfd in = {0, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0) return true;
    char buffer[256];
    ssize_t n = read(0, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending->append(buffer, static_cast<size_t>(n));
    return true;
}

void PrintCounts() {
    printf("counts");
    for (const auto& [tick, record] : Ticks) printf(" %ld:%ld", tick, record.count);
    printf("\n");
    fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (Links = atol(argv[2])) <= 0) {
        fprintf(stderr, "usage: dde_links_client TOPIC LINKS\n");
        return 2;
    }
    if (DdeInitialize(&ClientId, Callback, 0, 0) != DMLERR_NO_ERROR) {
        printf("failed to initialize\n");
        return 1;
    }
    bool linked = Link(argv[1]);
    if (linked) printf("linked\n");
    fflush(stdout);
    std::string pending;
    while (linked && ReadCommands(&pending)) {
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            if (pending.compare(0, end, "counts") == 0) PrintCounts();
        automation::ProcessEvents(1);
    }
    DdeUninitialize(ClientId);
    return linked ? 0 : 1;
}
