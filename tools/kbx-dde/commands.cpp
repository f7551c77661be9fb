#include "commands.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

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
    bool warm = false;
    bool every = false;  // every advise, not only those that change the value
    long remaining = 0;  // lines still wanted, 0 for no end
    bool ready = false;  // the current value is out: advises from now on are newer
    std::string last;    // the bytes printed last
    bool finished = false;
    int status = kOk;
};

DWORD instance = 0;
AdviseLink advised;

// Formats by name as the bus spells them: the standard names, else the clipboard's
// registered ones (RegisterClipboardFormat alone would not give CF_TEXT for "TEXT").
UINT FormatNumber(const std::string& name) { return DdeFormatOfName(name.c_str()); }

bool IsText(UINT format) { return format == CF_TEXT || format == CF_OEMTEXT; }

// The length of the valid UTF-8 sequence the bytes start with (1 for ASCII), or 0 when
// the first byte is no part of one: no overlong form, surrogate or code past U+10FFFF.
size_t Utf8SequenceLength(std::string_view bytes) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || bytes.size() < length) return 0;
    char32_t code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// A server's bytes could retitle or rewrite the terminal: control characters (C0, DEL
// and C1) and bytes that are not UTF-8 are written as \xNN. Layout keeps tabs and line
// ends, which data may hold; names keep none, since the listing is split on them.
std::string Escaped(std::string_view bytes, bool layout) {
    std::string out;
    while (!bytes.empty()) {
        size_t length = Utf8SequenceLength(bytes);
        auto lead = static_cast<unsigned char>(bytes[0]);
        bool control = length == 0 || (length == 1 && (lead < 0x20 || lead == 0x7F)) ||
                       (length == 2 && lead == 0xC2 && static_cast<unsigned char>(bytes[1]) < 0xA0);
        bool kept = layout && (lead == '\t' || lead == '\n' || (lead == '\r' && bytes.substr(1, 1) == "\n"));
        length = std::max<size_t>(length, 1);
        if (control && !kept) {
            for (unsigned char byte : bytes.substr(0, length)) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", byte);
                out += hex;
            }
        } else {
            out += bytes.substr(0, length);
        }
        bytes.remove_prefix(length);
    }
    return out;
}

// Data goes to a pipe as the server sent it, to a terminal escaped.
void PrintData(std::string_view bytes) {
    static const bool terminal = isatty(STDOUT_FILENO) == 1;
    std::string shown = terminal ? Escaped(bytes, true) : std::string(bytes);
    std::fwrite(shown.data(), 1, shown.size(), stdout);
}

// The bytes of a reply: text up to its zero byte, anything else whole.
std::string Bytes(HDDEDATA data, UINT format) {
    DWORD size = 0;
    const LPBYTE bytes = DdeAccessData(data, &size);
    DWORD length = size;
    if (IsText(format)) {
        length = 0;
        while (length < size && bytes[length] != 0) ++length;
    }
    std::string text(reinterpret_cast<const char*>(bytes), length);
    DdeUnaccessData(data);
    return text;
}

void Print(const std::string& bytes, UINT format) {
    PrintData(bytes);
    if (IsText(format)) std::fputc('\n', stdout);
    std::fflush(stdout);
}

int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "kbx-dde: %s\n", Escaped(message, false).c_str());
    return status;
}

// A failure no command expects, named by the error DDEML gave for it (read once:
// reading it clears it).
int Broken(const std::string& what, UINT error) {
    switch (error) {
        case DMLERR_NO_CONV_ESTABLISHED:
            return Fail(what + ": the server has gone", kFailed);
        case DMLERR_DATAACKTIMEOUT:
        case DMLERR_ADVACKTIMEOUT:
        case DMLERR_UNADVACKTIMEOUT:
        case DMLERR_EXECACKTIMEOUT:
        case DMLERR_POKEACKTIMEOUT:
            return Fail(what + ": the server did not answer in time", kFailed);
        case DMLERR_LOW_MEMORY:
            return Fail(what + ": the server refused it as over its limits", kFailed);
        case DMLERR_INVALIDPARAMETER:
            return Fail(what + ": the item, format or data cannot be sent (empty or too long)", kFailed);
        case DMLERR_SYS_ERROR:
            return Fail(what + ": the session bus failed", kFailed);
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
    PostQuitMessage(status);
}

// Counts one update, and ends the loop when enough came.
void Counted() {
    if (advised.remaining > 0 && --advised.remaining == 0) Finish(kOk);
}

// Prints an update as the link asks: a warm link's notice by the item's name, data
// when it is new or when every advise is wanted.
void Update(HDDEDATA data, UINT format) {
    if (!data) {
        std::printf("%s\n", Escaped(advised.name, false).c_str());
        std::fflush(stdout);
        Counted();
        return;
    }
    std::string bytes = Bytes(data, format);
    if (!advised.every && bytes == advised.last) return;
    advised.last = bytes;
    Print(bytes, format);
    Counted();
}

HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV conv, HSZ, HSZ, HDDEDATA data, DWORD, DWORD) {
    if (conv != advised.conv || advised.conv == 0) return 0;
    if (type == XTYP_ADVDATA) {
        if (!advised.finished && advised.ready) Update(data, format);
        return DDE_FACK;
    }
    if (type == XTYP_DISCONNECT) {
        advised.conv = 0;
        Finish(Fail("the server ended the conversation", kFailed));
    }
    return 0;
}

volatile sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

// An interrupt, a hang-up or a termination ends the loop cleanly at the next look.
constexpr UINT kInterruptCheck = 100;  // milliseconds

void CALLBACK CheckInterrupt(HWND, UINT, UINT, DWORD) {
    if (interrupted) Finish(kOk);
}

bool CatchInterrupts() {
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
    return SetTimer(0, 0, kInterruptCheck, CheckInterrupt) != 0;
}

}  // namespace

int List(const std::string& service) {
    Session session;
    if (!session.Start()) return NoBus();
    HCONVLIST list = DdeConnectList(instance, session.String(service), 0, 0, nullptr);
    if (!list) return Fail("no server of " + service + " is running", kNoServer);
    auto text = [](HSZ hsz) {
        std::string name(DdeQueryString(instance, hsz, nullptr, 0, CP_WINANSI) + 1, '\0');
        name.resize(DdeQueryString(instance, hsz, name.data(), static_cast<DWORD>(name.size()), CP_WINANSI));
        return Escaped(name, false);
    };
    for (HCONV conv = DdeQueryNextServer(list, 0); conv; conv = DdeQueryNextServer(list, conv)) {
        CONVINFO info = {sizeof(CONVINFO), 0, 0, 0, 0};
        if (!DdeQueryConvInfo(conv, 0xFFFFFFFF, &info)) continue;
        std::printf("%s\t%s\n", text(info.hszSvcPartner).c_str(), text(info.hszTopic).c_str());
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
        UINT error = DdeGetLastError(instance);
        if (error == DMLERR_NOTPROCESSED)
            return Fail("the server has no data for " + target.item + " in " + target.format, kNoData);
        return Broken("request", error);
    }
    Print(Bytes(data, format), format);
    DdeFreeDataHandle(data);
    DdeDisconnect(conv);
    return kOk;
}

int Advise(const Target& target, const AdviseOptions& options) {
    Session session;
    if (!session.Start()) return NoBus();
    HCONV conv = Connect(session, target);
    if (!conv) return NoServer(target);
    advised = AdviseLink{};
    advised.conv = conv;
    advised.item = session.String(target.item);
    advised.name = target.item;
    advised.format = FormatNumber(target.format);
    advised.warm = options.warm;
    advised.every = options.every;
    advised.remaining = options.count;
    // A warm link's notices carry no value to be stale: those that come while the start
    // waits for its answer count too.
    advised.ready = options.warm;
    UINT type = XTYP_ADVSTART | (options.warm ? XTYPF_NODATA : 0);
    if (!DdeClientTransaction(nullptr, 0, conv, advised.item, advised.format, type, kTimeout, nullptr)) {
        advised.conv = 0;
        UINT error = DdeGetLastError(instance);
        if (error == DMLERR_NOTPROCESSED) return Fail("the server refused the advise link on " + target.item, kRefused);
        return Broken("advise", error);
    }
    // The value as it is now: a server advises only when it has news, which a stopped
    // timer may not have for hours. Advises that came before it are older.
    if (!options.warm) {
        HDDEDATA data =
            DdeClientTransaction(nullptr, 0, conv, advised.item, advised.format, XTYP_REQUEST, kTimeout, nullptr);
        if (data) {
            advised.ready = true;
            Update(data, advised.format);
            DdeFreeDataHandle(data);
        } else if (UINT error = DdeGetLastError(instance); error != DMLERR_NOTPROCESSED && !advised.finished) {
            Finish(Broken("request", error));
        }
    }
    advised.ready = true;
    if (!CatchInterrupts()) return Fail("cannot watch for interrupts", kFailed);
    MSG msg;
    while (!advised.finished && GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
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
        UINT error = DdeGetLastError(instance);
        if (error == DMLERR_NOTPROCESSED) return Fail("the server did not process the command", kNotProcessed);
        return Broken("execute", error);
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
        UINT error = DdeGetLastError(instance);
        if (error == DMLERR_NOTPROCESSED)
            return Fail("the server did not process the data for " + target.item, kNotProcessed);
        return Broken("poke", error);
    }
    DdeDisconnect(conv);
    return kOk;
}
