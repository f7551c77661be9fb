// A second party for the server's tests, run as a child process.
//   timer_peer server PATH         another running copy serving the timer file PATH
//   timer_peer client TOPIC ITEM   a client holding a hot link on KBX!TOPIC!ITEM
// Each prints one line when it is set up ("ready", "unserved" when DDEML refused the
// server, "linked") and runs until its stdin closes; the client prints "ITEM DATA"
// for each advise.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/timer_file.h"
#include "core/timer_record.h"
#include "dde/binding.h"
#include "win16/automation.h"

namespace {

DWORD ClientId = 0;

HDDEDATA CALLBACK ClientCallback(UINT type, UINT, HCONV, HSZ, HSZ item, HDDEDATA data, DWORD, DWORD) {
    if (type != XTYP_ADVDATA) return 0;
    char name[256] = "";
    char text[256] = "";
    DdeQueryString(ClientId, item, name, sizeof name, CP_WINANSI);
    if (data) DdeGetData(data, text, sizeof text - 1, 0);
    printf("%s %s\n", name, text);
    fflush(stdout);
    return DDE_FACK;
}

bool StdinOpen() {
    pollfd in = {0, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0) return true;
    char c;
    return read(0, &c, 1) > 0;
}

int Serve(const char* path) {
    InitTimerRecord();
    strncpy(CurrentPath, path, sizeof CurrentPath - 1);
    RegisterTimerTopic(NULL);
    printf(DdeInstanceId ? "ready\n" : "unserved\n");
    fflush(stdout);
    while (StdinOpen()) automation::ProcessEvents(20);
    ShutdownDde();
    return 0;
}

int Link(const char* topic, const char* item) {
    if (DdeInitialize(&ClientId, ClientCallback, 0, 0) != DMLERR_NO_ERROR) return 1;
    HSZ service = DdeCreateStringHandle(ClientId, "KBX", CP_WINANSI);
    HSZ topicHandle = DdeCreateStringHandle(ClientId, topic, CP_WINANSI);
    HSZ itemHandle = DdeCreateStringHandle(ClientId, item, CP_WINANSI);
    HCONV conv = DdeConnect(ClientId, service, topicHandle, NULL);
    if (!conv || !DdeClientTransaction(NULL, 0, conv, itemHandle, CF_TEXT, XTYP_ADVSTART, 5000, NULL)) return 1;
    printf("linked\n");
    fflush(stdout);
    while (StdinOpen()) automation::ProcessEvents(20);
    DdeUninitialize(ClientId);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "server") == 0) return Serve(argv[2]);
    if (argc == 4 && strcmp(argv[1], "client") == 0) return Link(argv[2], argv[3]);
    fprintf(stderr, "usage: timer_peer server PATH | client TOPIC ITEM\n");
    return 2;
}
