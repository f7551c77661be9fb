#include "commands.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <vector>

#include "ddeml/formats.h"
#include "win16/ddeml.h"
#include "win16/user.h"

namespace {

constexpr DWORD kTimeout = 5000;  // milliseconds for each answer

// What the advise loop watches for in the callback.
struct AdviseLink {
    HCONV conv = 0;
    HSZ item = 0;
    std::string name;
    UINT format = CF_TEXT;
    long remaining = 0;  // updates still wanted, 0 for no end
    bool finished = false;
    int status = kOk;
};

DWORD instance = 0;
AdviseLink advised;

// Formats by name as the bus spells them: the standard names, else the clipboard's
// registered ones (RegisterClipboardFormat alone would not give CF_TEXT for "TEXT").
UINT FormatNumber(const std::string& name) { return win16::dde::RegisterFormat(name); }

bool IsText(UINT format) { return format == CF_TEXT || format == CF_OEMTEXT; }

void Print(HDDEDATA data, UINT format) {
    DWORD size = 0;
    const LPBYTE bytes = DdeAccessData(data, &size);
    if (IsText(format)) {
        DWORD length = 0;
        while (length < size && bytes[length] != 0) ++length;
        std::fwrite(bytes, 1, length, stdout);
        std::fputc('\n', stdout);
    } else {
        std::fwrite(bytes, 1, size, stdout);
    }
    DdeUnaccessData(data);
    std::fflush(stdout);
}

int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "kbx-dde: %s\n", message.c_str());
    return status;
}

// A failure no command expects: the server went away or did not answer.
int Broken(const std::string& what) {
    UINT error = DdeGetLastError(instance);
    switch (error) {
        case DMLERR_NO_CONV_ESTABLISHED:
            return Fail(what + ": the server has gone", kFailed);
        case DMLERR_DATAACKTIMEOUT:
        case DMLERR_ADVACKTIMEOUT:
        case DMLERR_EXECACKTIMEOUT:
        case DMLERR_POKEACKTIMEOUT:
            return Fail(what + ": the server did not answer in time", kFailed);
        default: {
            char code[16];
            std::snprintf(code, sizeof code, "0x%04X", error);
            return Fail(what + ": DDE error " + code, kFailed);
        }
    }
}

HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV conv, HSZ, HSZ, HDDEDATA data, DWORD, DWORD);

// One DDEML instance for the run of a command, and the string handles it made.
class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        for (HSZ h : strings_) DdeFreeStringHandle(instance, h);
        if (instance) DdeUninitialize(instance);
        instance = 0;
    }
    bool Start() {
        UINT error = DdeInitialize(&instance, Callback, 0, 0);
        if (error == DMLERR_NO_ERROR) return true;
        instance = 0;
        return false;
    }
    HSZ String(const std::string& text) {
        strings_.push_back(DdeCreateStringHandle(instance, text.c_str(), CP_WINANSI));
        return strings_.back();
    }

private:
    std::vector<HSZ> strings_;
};

int NoBus() { return Fail("there is no session bus", kNoBus); }

HCONV Connect(Session& session, const Target& target) {
    return DdeConnect(instance, session.String(target.service), session.String(target.topic), nullptr);
}

int NoServer(const Target& target) {
    return Fail("no server of " + target.service + " offers the topic " + target.topic, kNoServer);
}

// The first reason to stop wins. The loop is left at its own level, not from within a
// wait for an answer that a callback interrupts.
void Finish(int status) {
    if (advised.finished) return;
    advised.finished = true;
    advised.status = status;
}

// Counts one update, and ends the loop when enough came.
void Counted() {
    if (advised.remaining > 0 && --advised.remaining == 0) Finish(kOk);
}

HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV conv, HSZ, HSZ, HDDEDATA data, DWORD, DWORD) {
    if (conv != advised.conv || advised.conv == 0) return 0;
    if (type == XTYP_ADVDATA) {
        if (advised.finished) return DDE_FACK;
        if (data) {
            Print(data, format);
        } else {
            std::printf("%s\n", advised.name.c_str());  // a warm link only says that the item changed
            std::fflush(stdout);
        }
        Counted();
        return DDE_FACK;
    }
    if (type == XTYP_DISCONNECT) {
        advised.conv = 0;
        Finish(Fail("the server ended the conversation", kFailed));
    }
    return 0;
}

int interruptPipe[2] = {-1, -1};

void OnInterrupt(int) {
    char byte = 0;
    [[maybe_unused]] ssize_t written = write(interruptPipe[1], &byte, 1);
}

// Ends the loop cleanly on an interrupt, a hang-up or a termination.
bool CatchInterrupts() {
    if (pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
    auto* notifier = new QSocketNotifier(interruptPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] { Finish(kOk); });
    return true;
}

}  // namespace

int List(const std::string& service) {
    Session session;
    if (!session.Start()) return NoBus();
    HCONVLIST list = DdeConnectList(instance, session.String(service), 0, 0, nullptr);
    if (!list) return Fail("no server of " + service + " is running", kNoServer);
    char serviceName[256], topicName[256];
    for (HCONV conv = DdeQueryNextServer(list, 0); conv; conv = DdeQueryNextServer(list, conv)) {
        CONVINFO info = {sizeof(CONVINFO), 0, 0, 0, 0};
        if (!DdeQueryConvInfo(conv, 0xFFFFFFFF, &info)) continue;
        DdeQueryString(instance, info.hszSvcPartner, serviceName, sizeof serviceName, CP_WINANSI);
        DdeQueryString(instance, info.hszTopic, topicName, sizeof topicName, CP_WINANSI);
        std::printf("%s\t%s\n", serviceName, topicName);
    }
    DdeDisconnectList(list);
    return kOk;
}

int Request(const Target& target) {
    Session session;
    if (!session.Start()) return NoBus();
    HCONV conv = Connect(session, target);
    if (!conv) return NoServer(target);
    UINT format = FormatNumber(target.format);
    HDDEDATA data =
        DdeClientTransaction(nullptr, 0, conv, session.String(target.item), format, XTYP_REQUEST, kTimeout, nullptr);
    if (!data) {
        if (DdeGetLastError(instance) == DMLERR_NOTPROCESSED)
            return Fail("the server has no data for " + target.item + " in " + target.format, kNoData);
        return Broken("request");
    }
    Print(data, format);
    DdeFreeDataHandle(data);
    DdeDisconnect(conv);
    return kOk;
}

int Advise(const Target& target, bool warm, long count) {
    Session session;
    if (!session.Start()) return NoBus();
    HCONV conv = Connect(session, target);
    if (!conv) return NoServer(target);
    advised =
        AdviseLink{conv, session.String(target.item), target.item, FormatNumber(target.format), count, false, kOk};
    UINT type = XTYP_ADVSTART | (warm ? XTYPF_NODATA : 0);
    if (!DdeClientTransaction(nullptr, 0, conv, advised.item, advised.format, type, kTimeout, nullptr)) {
        advised.conv = 0;
        if (DdeGetLastError(instance) == DMLERR_NOTPROCESSED)
            return Fail("the server refused the advise link on " + target.item, kRefused);
        return Broken("advise");
    }
    if (!CatchInterrupts()) return Fail("cannot watch for interrupts", kFailed);
    while (!advised.finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (advised.conv) {
        DdeClientTransaction(nullptr, 0, advised.conv, advised.item, advised.format, XTYP_ADVSTOP, kTimeout, nullptr);
        DdeDisconnect(advised.conv);
        advised.conv = 0;
    }
    return advised.status;
}

int Execute(const Target& target, const std::string& command) {
    Session session;
    if (!session.Start()) return NoBus();
    HCONV conv = Connect(session, target);
    if (!conv) return NoServer(target);
    DWORD result = 0;
    HDDEDATA done = DdeClientTransaction(command.c_str(), static_cast<DWORD>(command.size() + 1), conv, 0, CF_TEXT,
                                         XTYP_EXECUTE, kTimeout, &result);
    if (!done) {
        if (DdeGetLastError(instance) == DMLERR_NOTPROCESSED)
            return Fail("the server did not process the command", kNotProcessed);
        return Broken("execute");
    }
    DdeDisconnect(conv);
    return kOk;
}

int Poke(const Target& target, const std::string& data) {
    Session session;
    if (!session.Start()) return NoBus();
    HCONV conv = Connect(session, target);
    if (!conv) return NoServer(target);
    UINT format = FormatNumber(target.format);
    DWORD size = static_cast<DWORD>(data.size() + (IsText(format) ? 1 : 0));  // text goes with its zero byte
    DWORD result = 0;
    HDDEDATA done = DdeClientTransaction(data.c_str(), size, conv, session.String(target.item), format, XTYP_POKE,
                                         kTimeout, &result);
    if (!done) {
        if (DdeGetLastError(instance) == DMLERR_NOTPROCESSED)
            return Fail("the server did not process the data for " + target.item, kNotProcessed);
        return Broken("poke");
    }
    DdeDisconnect(conv);
    return kOk;
}
