// A second process on the bus for the DDEML tests: a server of its own, a client that
// holds a link until it is killed, or a bare DdeInitialize.
//   dde_peer init                      prints DdeInitialize's result
//   dde_peer serve SERVICE TOPIC TEXT  serves TOPIC, every item reads TEXT; "advise ITEM"
//                                      on stdin advises it, "quit" ends the instance;
//                                      "requests hang" or "requests leave" (answered
//                                      "set") makes a request never answered, or end
//                                      the process unanswered
//   dde_peer hold SERVICE TOPIC ITEM   connects, holds a hot link on ITEM
#include <strings.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstring>
#include <string>

#include "win16/ddeml.h"
#include "win16/user.h"

namespace {

DWORD instance = 0;
std::string topic;
std::string text;
std::string requests = "answer";
HSZ serviceName = 0;
HSZ topicName = 0;

std::string Text(HSZ hsz) {
    char buffer[256] = "";
    DdeQueryString(instance, hsz, buffer, sizeof buffer, CP_WINANSI);
    return buffer;
}

HDDEDATA CALLBACK Serve(UINT type, UINT format, HCONV, HSZ hsz1, HSZ hsz2, HDDEDATA, DWORD, DWORD) {
    switch (type) {
        case XTYP_CONNECT:
            return strcasecmp(Text(hsz1).c_str(), topic.c_str()) == 0;
        case XTYP_WILDCONNECT: {
            if (hsz1 && strcasecmp(Text(hsz1).c_str(), topic.c_str()) != 0) return 0;
            if (hsz2 && DdeCmpStringHandles(hsz2, serviceName) != 0) return 0;
            HSZPAIR pairs[2] = {{serviceName, topicName}, {0, 0}};
            return DdeCreateDataHandle(instance, pairs, sizeof pairs, 0, 0, 0, 0);
        }
        case XTYP_ADVSTART:
            return format == CF_TEXT;
        case XTYP_REQUEST:
            if (requests == "leave") _exit(0);
            while (requests == "hang") pause();
            [[fallthrough]];
        case XTYP_ADVREQ:
            if (format != CF_TEXT) return 0;
            return DdeCreateDataHandle(instance, text.c_str(), static_cast<DWORD>(text.size() + 1), 0, hsz2, CF_TEXT,
                                       0);
        default:
            return 0;
    }
}

HDDEDATA CALLBACK Hold(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) { return 0; }

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "init") {
        std::printf("%u\n", DdeInitialize(&instance, Hold, 0, 0));
        return 0;
    }
    if (argc != 5 || (mode != "serve" && mode != "hold")) {
        std::fprintf(stderr, "usage: dde_peer init | serve SERVICE TOPIC TEXT | hold SERVICE TOPIC ITEM\n");
        return 2;
    }
    topic = argv[3];
    text = argv[4];
    if (DdeInitialize(&instance, mode == "serve" ? Serve : Hold, 0, 0) != DMLERR_NO_ERROR) return 3;
    serviceName = DdeCreateStringHandle(instance, argv[2], CP_WINANSI);
    topicName = DdeCreateStringHandle(instance, argv[3], CP_WINANSI);
    if (mode == "serve") {
        if (!DdeNameService(instance, serviceName, 0, DNS_REGISTER)) return 4;
    } else {
        HSZ item = DdeCreateStringHandle(instance, argv[4], CP_WINANSI);
        HCONV conv = DdeConnect(instance, serviceName, topicName, nullptr);
        if (!conv || !DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_ADVSTART, 5000, nullptr)) return 5;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    QSocketNotifier input(0, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[256];
        ssize_t got = read(0, chunk, sizeof chunk);
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(chunk, static_cast<size_t>(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            std::string line = pending.substr(0, end);
            if (line == "quit") {
                DdeUninitialize(instance);
                std::printf("done\n");
                std::fflush(stdout);
            } else if (line.rfind("requests ", 0) == 0) {
                requests = line.substr(9);
                std::printf("set\n");
                std::fflush(stdout);
            } else if (line.rfind("advise ", 0) == 0) {
                HSZ item = DdeCreateStringHandle(instance, line.c_str() + 7, CP_WINANSI);
                DdePostAdvise(instance, topicName, item);
                DdeFreeStringHandle(instance, item);
            }
        }
    });
    return QCoreApplication::exec();
}
