/*
 * Lets one process be both the DDE server under test and its client, with helper programs running
 * beside it. A private session bus is started before the first test. DdeClient's callback stores
 * what arrives, and its wait methods run events until the wanted entry turns up. Child processes
 * go through Spawn, whose non-blocking output pipes let the parent alternate between reading and
 * serving. ResetDdeServer brings the server's globals back to their starting state between tests.
 */
#include "support/dde_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "core/timer_file.h"
#include "dde/binding.h"
#include "win16/automation.h"

namespace {

const DWORD kTimeout = 5000;
const int kPatienceMs = 30000;  // only bounds a test that fails anyway
// The wait loops add up slices of this length instead of reading a clock: 30000 / 10 gives up to
// 3000 rounds.
const int kSliceMs = 10;

// The callback has no parameter for an object, so it finds its client here. A second DdeClient
// would take over the first one's events, so keep one alive at a time.
DdeClient* CurrentClient = nullptr;

HDDEDATA CALLBACK ClientCallback(UINT type, UINT, HCONV conv, HSZ, HSZ hsz2, HDDEDATA data, DWORD, DWORD) {
    if (!CurrentClient) return 0;
    if (type == XTYP_ADVDATA) {
        std::string bytes;
        // An advise can arrive without data, as on a warm link; it is then recorded with an empty
        // string.
        if (data) {
            DWORD size = DdeGetData(data, nullptr, 0, 0);
            bytes.resize(size);
            DdeGetData(data, bytes.data(), size, 0);
        }
        CurrentClient->advises.push_back({CurrentClient->Query(hsz2), bytes});
        return DDE_FACK;
    }
    if (type == XTYP_DISCONNECT) CurrentClient->disconnected.push_back(conv);
    return 0;
}

// Stops at end of file and also when a non-blocking pipe has nothing more for now, so an empty
// result does not mean that the child has ended. On a blocking descriptor it would wait for the
// end.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    return text;
}

// Starts argv with pipes for stdin and stdout, and for stderr when err is given
// (otherwise the child shares ours).
pid_t Spawn(const std::vector<std::string>& argv, int* in, int* out, int* err) {
    int inPipe[2], outPipe[2], errPipe[2] = {-1, -1};
    if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || (err && pipe(errPipe) != 0)) return -1;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        if (err) dup2(errPipe[1], 2);
        // The child must drop its own copy of the write end of its stdin. Otherwise that pipe
        // would never reach end of file, and a child that ends when its input closes would wait
        // forever.
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
            if (fd >= 0) close(fd);
        }
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stream buffers copied
        // from the test process, and 127 is the shell's status for a command not found.
        _exit(127);
    }
    // The parent closes the child's ends, or reading the output would never see end of file after
    // the child exits.
    close(inPipe[0]);
    close(outPipe[1]);
    *in = inPipe[1];
    *out = outPipe[0];
    fcntl(*out, F_SETFL, O_NONBLOCK);
    if (err) {
        close(errPipe[1]);
        *err = errPipe[0];
        fcntl(*err, F_SETFL, O_NONBLOCK);
    }
    return pid;
}

void FreeItems(ItemRecord* item) {
    while (item) {
        ItemRecord* next = item->next;
        free(item);
        item = next;
    }
}

// Each test process gets a session bus of its own, so that the service KBX of the tests
// running beside it, and their topics, never answer its wildcard connects.
class PrivateBus : public ::testing::Environment {
public:
    void SetUp() override {
        int in, out;
        // Its complaints go to a pipe nobody reads, open until it ends.
        pid_ = Spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, &in, &out, &err_);
        close(in);
        // Spawn made the pipe non-blocking, but the address has to be waited for, so blocking
        // reads are turned back on.
        fcntl(out, F_SETFL, 0);
        std::string address;
        char c;
        while (read(out, &c, 1) == 1 && c != '\n') address += c;
        close(out);
        ASSERT_FALSE(address.empty()) << "dbus-daemon gave no address";
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (err_ >= 0) close(err_);
    }

private:
    pid_t pid_ = -1;
    int err_ = -1;
};

// Runs during static initialization, so the environment is registered before main runs the tests.
// gtest takes ownership of the object and deletes it.
const auto* const Bus = ::testing::AddGlobalTestEnvironment(new PrivateBus);

}  // namespace

DdeClient::DdeClient() {
    CurrentClient = this;
    DdeInitialize(&id, ClientCallback, 0, 0);
}

DdeClient::~DdeClient() {
    // CurrentClient is cleared only after this call, so a callback made during the shutdown still
    // finds the object.
    DdeUninitialize(id);
    CurrentClient = nullptr;
}

HCONV DdeClient::Connect(const char* topic, const char* service) {
    HSZ hszService = DdeCreateStringHandle(id, service, CP_WINANSI);
    HSZ hszTopic = DdeCreateStringHandle(id, topic, CP_WINANSI);
    HCONV conv = DdeConnect(id, hszService, hszTopic, nullptr);
    DdeFreeStringHandle(id, hszService);
    DdeFreeStringHandle(id, hszTopic);
    return conv;
}

// The first DdeGetData call, without a buffer, returns the size and the second copies the bytes.
// Zero bytes are kept, so "5" served as text comes back as two bytes. No answer within the timeout
// gives nullopt, which differs from an empty value.
std::optional<std::string> DdeClient::Request(HCONV conv, const char* item, UINT format) {
    HSZ hszItem = DdeCreateStringHandle(id, item, CP_WINANSI);
    HDDEDATA data = DdeClientTransaction(nullptr, 0, conv, hszItem, format, XTYP_REQUEST, kTimeout, nullptr);
    DdeFreeStringHandle(id, hszItem);
    if (!data) return std::nullopt;
    std::string bytes(DdeGetData(data, nullptr, 0, 0), '\0');
    DdeGetData(data, bytes.data(), static_cast<DWORD>(bytes.size()), 0);
    DdeFreeDataHandle(data);
    return bytes;
}

// A null item stands for transactions that have none, such as XTYP_EXECUTE, and empty data is
// passed as a null pointer with length 0, as for XTYP_ADVSTART.
bool DdeClient::Transact(HCONV conv, const char* item, UINT format, UINT type, const std::string& data) {
    HSZ hszItem = item ? DdeCreateStringHandle(id, item, CP_WINANSI) : 0;
    HDDEDATA result = DdeClientTransaction(data.empty() ? nullptr : data.data(), static_cast<DWORD>(data.size()), conv,
                                           hszItem, format, type, kTimeout, nullptr);
    if (hszItem) DdeFreeStringHandle(id, hszItem);
    return result != 0;
}

// The list is checked before events run, so an advise that came earlier counts at once. The entry
// is not removed: a second wait for the same item returns the same data unless the test clears
// advises first.
std::optional<std::string> DdeClient::WaitForAdvise(const char* item) {
    for (int waited = 0; waited < kPatienceMs; waited += kSliceMs) {
        for (const Advise& advise : advises) {
            if (strcasecmp(advise.item.c_str(), item) == 0) return advise.data;
        }
        automation::ProcessEvents(kSliceMs);
    }
    return std::nullopt;
}

bool DdeClient::WaitForDisconnect(HCONV conv) {
    for (int waited = 0; waited < kPatienceMs; waited += kSliceMs) {
        for (HCONV c : disconnected) {
            if (c == conv) return true;
        }
        automation::ProcessEvents(kSliceMs);
    }
    return false;
}

std::string DdeClient::Query(HSZ hsz) {
    char buffer[512];
    DdeQueryString(id, hsz, buffer, sizeof buffer, CP_WINANSI);
    return buffer;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv) { pid_ = Spawn(argv, &in_, &out_, nullptr); }

// Events keep running during the wait because the child may need an answer from this process's
// server before it can finish. A child that outlasts the patience is killed, so no process is left
// behind.
ChildProcess::~ChildProcess() {
    if (in_ >= 0) close(in_);  // a peer ends when its stdin closes
    if (pid_ > 0) {
        for (int waited = 0; waited < kPatienceMs; waited += kSliceMs) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            automation::ProcessEvents(kSliceMs);
        }
        if (pid_ > 0) Kill();
    }
    if (out_ >= 0) close(out_);
}

// Output arrives in arbitrary pieces, so the remainder is kept in pending_. If "one\ntw" is read,
// this call returns "one" and "tw" waits for the rest of its line. The newline is not part of the
// result.
std::optional<std::string> ChildProcess::ReadLine() {
    for (int waited = 0; waited < kPatienceMs; waited += kSliceMs) {
        size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        pending_ += ReadAll(out_);
        if (pending_.find('\n') == std::string::npos) automation::ProcessEvents(kSliceMs);
    }
    return std::nullopt;
}

void ChildProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    // Marks the child as reaped, so a later Kill or the destructor cannot signal a process that
    // has since been given the same number.
    pid_ = -1;
}

CommandResult RunWhileServing(const std::vector<std::string>& argv) {
    int in, out, err;
    pid_t pid = Spawn(argv, &in, &out, &err);
    close(in);
    CommandResult result{-1, "", ""};
    int status = 0;
    for (;;) {
        // Both pipes are emptied in every round, because a child that fills one would block on its
        // write and never exit.
        result.out += ReadAll(out);
        result.err += ReadAll(err);
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        automation::ProcessEvents(kSliceMs);
    }
    // Picks up what the child wrote between the last read and its exit.
    result.out += ReadAll(out);
    result.err += ReadAll(err);
    close(out);
    close(err);
    // A child ended by a signal has no exit code and reports -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string OwnBusName() { return BusNameOf(getpid()); }

std::string BusNameOf(pid_t pid) { return "org.kobaltix.DDE.KBX.instance" + std::to_string(pid); }

// The call is made from a separate program because this process has to answer it: blocking here on
// a call to itself would never return. Each argument goes to gdbus as its own argv entry, so no
// shell quoting is needed.
CommandResult GdbusCall(const std::string& busName, const std::string& member, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"gdbus",
                                     "call",
                                     "--session",
                                     "--dest",
                                     busName,
                                     "--object-path",
                                     "/org/kobaltix/DDE",
                                     "--method",
                                     "org.kobaltix.DDE." + member};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunWhileServing(argv);
}

// The server is shut down while its lists still exist, and only then are the records freed. Each
// next pointer is read before its record is freed. A global that the server gains later needs its
// reset here too, or one test's state would leak into the next.
void ResetDdeServer() {
    ShutdownDde();
    while (TopicList) {
        TopicRecord* next = TopicList->next;
        FreeItems(TopicList->items);
        free(TopicList);
        TopicList = next;
    }
    while (ConversationList) {
        ConversationRecord* next = ConversationList->next;
        free(ConversationList);
        ConversationList = next;
    }
    TotalItem = TimeItem = AddInItem = CostItem = NULL;
    DdeFirstUse = 1;
    CurrentPath[0] = '\0';
}

void ServeTimerFile(const char* path) {
    strcpy(CurrentPath, path);
    RegisterTimerTopic(NULL);
}

// Adds one to the length to keep the terminator: "abc" gives 4 bytes, the form in which Request
// returns a served text.
std::string Text(const char* text) { return std::string(text, strlen(text) + 1); }
