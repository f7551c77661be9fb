// The DDE server under load: the real program on a running timer, on a session bus of
// its own, and many clients (in a few processes) that each hold hot links on Total,
// Time, Cost and AddIn and request the four figures in a loop for a while.
//   dde_soak [--clients N] [--processes P] [--seconds S] [--frequency F]
//            [--lag S] [--memory-ratio R] [--program PATH]
// It fails when a call fails, a link misses updates that the others got, the links of
// one tick carry different values, a figure is
// more than S (2) seconds older than the clock or runs backwards, or the server's
// resident memory at the end is more than R (1.10) times what it was once every link
// was up (the baseline).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "win16/automation.h"
#include "win16/ddeml.h"

namespace {

// Starts a private session bus, the server program on a generated timer file and several copies of
// itself as client processes, then turns their reports into PASS or FAIL. A copy is told from the
// parent run by --clients-of and goes to RunClients, where the callback and the request loop both
// feed Judge through one shared state pointer. Parent and copies talk over pipes in a fixed order:
// "linked" comes up, one byte goes down, a result line comes up. The start time and the permitted
// lag travel in the environment.
struct Options {
    int clients = 200;
    int processes = 4;
    int seconds = 60;
    int frequency = 10;         // hundredths of a second between ticks
    int lag = 2;                // seconds a figure may be behind the clock
    double memoryRatio = 1.10;  // 0: memory is reported, not judged
    std::string program = KOBALTIX;
};

// The order matters: index 1 must stay Time, because OnTransaction and RunClients judge the figure
// at that index as a clock.
const char* const kItems[] = {"Total", "Time", "Cost", "AddIn"};
constexpr int kItemCount = 4;
// Seconds already on the timer. RunningTimer writes them into the file and Judge adds them to the
// time since the start, so both must use this one value.
constexpr LONG kElapsed = 3600;

std::vector<pid_t> spawned;  // ended when the run gives up

// Exits with 2, which keeps a run that could not be carried out apart from a FAIL, which exits
// with 1.
[[noreturn]] void Die(const std::string& why) {
    std::fprintf(stderr, "dde_soak: %s\n", why.c_str());
    for (pid_t pid : spawned) kill(pid, SIGKILL);
    std::exit(2);
}

// --- The timer -------------------------------------------------------------------------

void PutLong(std::string& image, size_t at, int32_t value) { std::memcpy(&image[at], &value, sizeof value); }
void PutDouble(std::string& image, size_t at, double value) { std::memcpy(&image[at], &value, sizeof value); }

// A timer that has run for an hour and was started again 100 seconds ago.
std::string RunningTimer(int frequency, time_t started) {
    // Fields that are not set below stay zero. The numbers are copied in the byte order of this
    // machine.
    std::string image(656, '\0');
    PutLong(image, 0, frequency);
    PutDouble(image, 4, 60.0);  // HourlyRate
    PutLong(image, 20, static_cast<int32_t>(started));
    PutLong(image, 24, kElapsed);
    PutDouble(image, 28, 2.5);  // AddIn
    PutLong(image, 36, 1);      // Running
    PutLong(image, 48, 300);
    PutLong(image, 52, 150);
    PutLong(image, 56, 1);
    // Copies four characters without a terminator; the zero bytes already in the image end the
    // string.
    std::memcpy(&image[76], "Soak", 4);
    return image;
}

// Changes ASCII letters only, whatever the locale. main uses it to turn the file's path into the
// topic: /tmp/a/soak.kbx becomes /TMP/A/SOAK.KBX.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Starts argv with its stdout on a pipe when out is given; quiet sends stderr away.
pid_t Spawn(const std::vector<std::string>& argv, int* out, bool quiet) {
    // A program that cannot be executed is not reported here: the child exits with 127, its end of
    // the pipe closes, and ReadLine then returns an empty line.
    int pipeOut[2] = {-1, -1};
    if (out && pipe(pipeOut) != 0) Die("no pipe");
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // nothing outlives the run
        if (out) {
            dup2(pipeOut[1], 1);
            close(pipeOut[0]);
            close(pipeOut[1]);
        }
        if (quiet) dup2(open("/dev/null", O_WRONLY), 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    if (out) {
        // The parent must give up its copy of the write end, or reading would never meet the end
        // of file when the child exits.
        close(pipeOut[1]);
        *out = pipeOut[0];
    }
    spawned.push_back(pid);
    return pid;
}

// Reads the VmRSS line, which the kernel gives in kB. A process that has gone, or has ended and
// not been reaped, has no such line and gives -1.
long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// --- A client process ------------------------------------------------------------------

struct Link {
    int advises = 0;
    long lastSeconds = -1;
    std::map<long, int> times;  // Time advised: how often each second came
};

// One per client process. The callback gets no pointer of ours, so it finds this through the
// global state, which must be set before the first DdeInitialize.
struct ClientState {
    time_t started;
    long staleSeconds;
    // While false, updates are acknowledged but not counted, which keeps those that come during
    // linking out of the figures.
    bool counting = false;
    std::map<HCONV, int> client;  // conversation -> client number
    std::vector<std::array<Link, kItemCount>> links;
    long requests = 0, failures = 0, stale = 0, backwards = 0, early = 0, maxLag = 0, empty = 0;
    // Indexed by client number, like links; an item handle has to be looked up with the instance
    // it came from.
    std::vector<DWORD> instances;
};

ClientState* state = nullptr;

int ItemIndex(DWORD instance, HSZ item) {
    char name[32] = "";
    DdeQueryString(instance, item, name, sizeof name, CP_WINANSI);
    for (int i = 0; i < kItemCount; ++i)
        if (std::strcmp(name, kItems[i]) == 0) return i;
    return -1;
}

// Turns "1:01:40" into 3700; text without three numbers gives -1, which Judge counts as a failure.
long ParseTime(const std::string& text) {
    int h, m, s;
    if (std::sscanf(text.c_str(), "%d:%d:%d", &h, &m, &s) != 3) return -1;
    return h * 3600L + m * 60L + s;
}

// How far a Time text is behind the clock; counted as stale or early as it is.
long Judge(const std::string& text, long* last) {
    long seconds = ParseTime(text);
    if (seconds < 0) {
        state->failures++;
        return -1;
    }
    long expected = static_cast<long>(std::time(nullptr) - state->started) + kElapsed;
    long lag = expected - seconds;
    if (lag > state->staleSeconds) state->stale++;
    if (lag < -1) state->early++;
    state->maxLag = std::max(state->maxLag, lag);
    if (last) {
        if (seconds < *last) state->backwards++;
        *last = seconds;
    }
    return seconds;
}

// The first call, without a buffer, only asks for the size; the second copies. The text is cut at
// the first zero byte, so a terminator or padding does not reach the parser.
std::string Bytes(HDDEDATA data) {
    DWORD size = DdeGetData(data, nullptr, 0, 0);
    std::string bytes(size, '\0');
    DdeGetData(data, bytes.data(), size, 0);
    return bytes.substr(0, bytes.find('\0'));
}

HDDEDATA CALLBACK OnTransaction(UINT type, UINT, HCONV conv, HSZ, HSZ item, HDDEDATA data, DWORD, DWORD) {
    if (type != XTYP_ADVDATA || !state->counting) return type == XTYP_ADVDATA ? DDE_FACK : 0;
    auto found = state->client.find(conv);
    if (found == state->client.end()) return DDE_FACK;
    int index = ItemIndex(state->instances[static_cast<size_t>(found->second)], item);
    if (index < 0) return DDE_FACK;
    Link& link = state->links[static_cast<size_t>(found->second)][static_cast<size_t>(index)];
    link.advises++;
    if (!data) {
        state->empty++;
        return DDE_FACK;
    }
    if (index == 1) link.times[Judge(Bytes(data), &link.lastSeconds)]++;
    return DDE_FACK;
}

bool WaitForGo() {
    pollfd in = {0, POLLIN, 0};
    while (poll(&in, 1, 20) == 0) automation::ProcessEvents(0);
    // False when stdin closes before the byte comes, so a client whose parent has gone does not
    // start the load.
    char c;
    return read(0, &c, 1) == 1;
}

int RunClients(const std::string& topic, int count, int seconds, time_t started) {
    ClientState s;
    s.started = started;
    const char* lag = std::getenv("SOAK_LAG");
    s.staleSeconds = lag ? std::atol(lag) : 2;
    state = &s;
    s.links.resize(static_cast<size_t>(count));
    std::vector<HCONV> convs;
    for (int i = 0; i < count; ++i) {
        DWORD instance = 0;
        if (DdeInitialize(&instance, OnTransaction, 0, 0) != DMLERR_NO_ERROR) return 1;
        HSZ service = DdeCreateStringHandle(instance, "KBX", CP_WINANSI);
        HSZ topicName = DdeCreateStringHandle(instance, topic.c_str(), CP_WINANSI);
        HCONV conv = 0;
        for (int tries = 0; !conv && tries < 100; ++tries) {  // the server may still be starting
            conv = DdeConnect(instance, service, topicName, nullptr);
            if (!conv) automation::ProcessEvents(100);
        }
        if (!conv) return 1;
        for (const char* item : kItems) {
            HSZ itemName = DdeCreateStringHandle(instance, item, CP_WINANSI);
            if (!DdeClientTransaction(nullptr, 0, conv, itemName, CF_TEXT, XTYP_ADVSTART, 10000, nullptr)) return 1;
        }
        s.instances.push_back(instance);
        s.client[conv] = i;
        convs.push_back(conv);
    }
    std::printf("linked\n");
    std::fflush(stdout);
    if (!WaitForGo()) return 1;

    s.counting = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (int k = 0; std::chrono::steady_clock::now() < end; ++k) {
        size_t i = static_cast<size_t>(k) % convs.size();
        DWORD instance = s.instances[i];
        int item = (k / static_cast<int>(convs.size())) % kItemCount;
        HSZ itemName = DdeCreateStringHandle(instance, kItems[item], CP_WINANSI);
        HDDEDATA data = DdeClientTransaction(nullptr, 0, convs[i], itemName, CF_TEXT, XTYP_REQUEST, 10000, nullptr);
        DdeFreeStringHandle(instance, itemName);
        s.requests++;
        if (!data) {
            s.failures++;
        } else {
            if (item == 1) Judge(Bytes(data), nullptr);
            DdeFreeDataHandle(data);
        }
        automation::ProcessEvents(0);
    }
    s.counting = false;

    std::printf("result requests=%ld failures=%ld stale=%ld early=%ld backwards=%ld empty=%ld lag=%ld", s.requests,
                s.failures, s.stale, s.early, s.backwards, s.empty, s.maxLag);
    for (int item = 0; item < kItemCount; ++item) {
        int least = INT32_MAX, most = 0;
        for (const auto& links : s.links) {
            least = std::min(least, links[static_cast<size_t>(item)].advises);
            most = std::max(most, links[static_cast<size_t>(item)].advises);
        }
        std::printf(" %s=%d:%d", kItems[item], least, most);
    }
    // How many ticks carried each second, fewest and most over the links: the links of
    // one tick carry one value, so every link counts each second alike.
    std::map<long, std::pair<int, int>> carried;
    for (const auto& links : s.links)
        for (const auto& [second, ticks] : links[1].times) carried.emplace(second, std::make_pair(INT32_MAX, 0));
    for (auto& [second, range] : carried)
        for (const auto& links : s.links) {
            auto found = links[1].times.find(second);
            int ticks = found == links[1].times.end() ? 0 : found->second;
            range.first = std::min(range.first, ticks);
            range.second = std::max(range.second, ticks);
        }
    std::printf(" seconds=");
    for (const auto& [second, range] : carried) std::printf("%ld:%d:%d,", second, range.first, range.second);
    std::printf("\n");
    std::fflush(stdout);
    for (HCONV conv : convs) DdeDisconnect(conv);
    for (DWORD instance : s.instances) DdeUninitialize(instance);
    return 0;
}

// --- The run ---------------------------------------------------------------------------

// A line from a child, or "" when none comes within the time given.
std::string ReadLine(int fd, int seconds = 60) {
    // Takes one byte at a time, so nothing beyond the newline is lost to the next call. The time
    // limit applies to the wait for each byte.
    std::string line;
    pollfd in = {fd, POLLIN, 0};
    char c;
    while (poll(&in, 1, seconds * 1000) > 0 && read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

// The space and the equals sign are part of the search, so a name matches only as a whole; they
// are also the 2 added to reach the number. A missing field gives -1.
long Field(const std::string& line, const std::string& name) {
    size_t at = line.find(" " + name + "=");
    return at == std::string::npos ? -1 : std::atol(line.c_str() + at + name.size() + 2);
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--clients")
            o.clients = std::atoi(argv[i + 1]);
        else if (flag == "--processes")
            o.processes = std::atoi(argv[i + 1]);
        else if (flag == "--seconds")
            o.seconds = std::atoi(argv[i + 1]);
        else if (flag == "--frequency")
            o.frequency = std::atoi(argv[i + 1]);
        else if (flag == "--lag")
            o.lag = std::atoi(argv[i + 1]);
        else if (flag == "--memory-ratio")
            o.memoryRatio = std::atof(argv[i + 1]);
        else if (flag == "--program")
            o.program = argv[i + 1];
        else
            Die("unknown option " + flag);
    }
    if (o.clients < 1 || o.processes < 1 || o.seconds < 1 || o.frequency < 1) Die("every count must be positive");
    // No process may be left without clients, since RunClients divides by its number of
    // conversations. Three clients in four processes become three processes.
    o.processes = std::min(o.processes, o.clients);
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--clients-of") {  // a client process
        return RunClients(argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                          static_cast<time_t>(std::atol(std::getenv("SOAK_STARTED"))));
    }
    const Options o = Parse(argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    int busOut;
    pid_t bus = Spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, &busOut, true);
    std::string address = ReadLine(busOut);
    if (address.empty()) Die("dbus-daemon gave no address");
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

    char folder[] = "/tmp/kbx-soak-XXXXXX";
    if (!mkdtemp(folder)) Die("no folder");
    const std::string file = std::string(folder) + "/soak.kbx";
    const time_t started = std::time(nullptr) - 100;
    std::ofstream(file, std::ios::binary) << RunningTimer(o.frequency, started);
    setenv("SOAK_STARTED", std::to_string(started).c_str(), 1);
    setenv("SOAK_LAG", std::to_string(o.lag).c_str(), 1);

    // The server on an X server of its own where there is one, as a desktop runs it;
    // offscreen, the platform also records every paint for the tests.
    int displayOut;
    pid_t xvfb =
        Spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, &displayOut, true);
    const std::string display = ReadLine(displayOut, 10);
    if (!display.empty()) {
        setenv("DISPLAY", (":" + display).c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    pid_t server = Spawn({o.program, file}, nullptr, true);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);  // the clients need no screen

    struct Child {
        pid_t pid;
        int out, in;
    };
    std::vector<Child> children;
    for (int p = 0; p < o.processes; ++p) {
        int count = o.clients / o.processes + (p < o.clients % o.processes ? 1 : 0);
        int toChild[2];
        if (pipe(toChild) != 0) Die("no pipe");
        int out;
        pid_t pid;
        {
            int saved = dup(0);
            dup2(toChild[0], 0);
            pid = Spawn({argv[0], "--clients-of", Upper(file), std::to_string(count), std::to_string(o.seconds)}, &out,
                        false);
            dup2(saved, 0);
            close(saved);
        }
        close(toChild[0]);
        children.push_back({pid, out, toChild[1]});
    }
    for (const Child& c : children)
        if (ReadLine(c.out) != "linked") Die("a client process could not link");

    long baseline = ResidentKiB(server);
    for (const Child& c : children) (void)!write(c.in, "g", 1);
    long peak = baseline;
    for (int waited = 0; waited < o.seconds * 10; ++waited) {
        usleep(100000);
        peak = std::max(peak, ResidentKiB(server));
    }

    long requests = 0, failures = 0, stale = 0, early = 0, backwards = 0, empty = 0, lag = 0;
    std::map<long, std::pair<int, int>> seconds;  // over every process's links
    long firstSecond = LONG_MIN, lastSecond = LONG_MAX;
    int least[kItemCount], most[kItemCount];
    std::fill(least, least + kItemCount, INT32_MAX);
    std::fill(most, most + kItemCount, 0);
    for (const Child& c : children) {
        std::string line = ReadLine(c.out, 60);
        if (line.rfind("result", 0) != 0) Die("a client process gave no result within a minute of the end: hung");
        requests += Field(line, "requests");
        failures += Field(line, "failures");
        stale += Field(line, "stale");
        early += Field(line, "early");
        backwards += Field(line, "backwards");
        empty += Field(line, "empty");
        lag = std::max(lag, Field(line, "lag"));
        for (int i = 0; i < kItemCount; ++i) {
            size_t at = line.find(std::string(" ") + kItems[i] + "=");
            int low = 0, high = 0;
            std::sscanf(line.c_str() + at + std::strlen(kItems[i]) + 2, "%d:%d", &low, &high);
            least[i] = std::min(least[i], low);
            most[i] = std::max(most[i], high);
        }
        // A process's first and last seconds may be cut by its window; only the seconds
        // between every process's first and last are whole.
        std::istringstream list(line.substr(line.find(" seconds=") + 9));
        long second, first = LONG_MAX, last = LONG_MIN;
        int low, high;
        char colon, comma;
        while (list >> second >> colon >> low >> colon >> high >> comma) {
            auto [entry, fresh] = seconds.emplace(second, std::make_pair(low, high));
            if (!fresh) entry->second = {std::min(entry->second.first, low), std::max(entry->second.second, high)};
            first = std::min(first, second);
            last = std::max(last, second);
        }
        firstSecond = std::max(firstSecond, first);
        lastSecond = std::min(lastSecond, last);
        close(c.in);
        waitpid(c.pid, nullptr, 0);
    }
    long end = ResidentKiB(server);
    bool alive = waitpid(server, nullptr, WNOHANG) == 0;
    kill(server, SIGTERM);  // the end of the session: the timer is saved
    for (int waited = 0; waited < 50 && waitpid(server, nullptr, WNOHANG) == 0; ++waited) usleep(100000);
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    kill(bus, SIGTERM);
    waitpid(bus, nullptr, 0);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    unlink(file.c_str());
    rmdir(folder);

    // Every link gets every tick; one either way at the ends of the window.
    int lost = 0;
    for (int i = 0; i < kItemCount; ++i) lost += most[i] - least[i] > 2;
    int split = 0;
    for (const auto& [second, range] : seconds)
        if (second > firstSecond && second < lastSecond && range.first != range.second) {
            if (split++ < 5)
                std::printf("split      %ld s carried by %d to %d ticks of a link\n", second, range.first, range.second);
        }
    const double ratio = baseline > 0 ? static_cast<double>(end) / static_cast<double>(baseline) : 0;
    std::printf("dde_soak: %d clients in %d processes, 4 hot links each, %d s, a tick every %d ms, server %s\n",
                o.clients, o.processes, o.seconds, o.frequency * 10, display.empty() ? "offscreen" : "on Xvfb");
    std::printf("requests   %ld (%.0f a second), %ld failed\n", requests, static_cast<double>(requests) / o.seconds,
                failures);
    std::printf("advises    per link and item, fewest to most:");
    for (int i = 0; i < kItemCount; ++i) std::printf(" %s %d-%d", kItems[i], least[i], most[i]);
    std::printf("\n           (%d ticks in the window at most)\n", o.seconds * 100 / o.frequency);
    std::printf("figures    Time at most %ld s behind the clock; %ld stale, %ld early, %ld backwards, %ld empty\n", lag,
                stale, early, backwards, empty);
    std::printf("ticks      %d of the seconds inside the window came to the links in different numbers of ticks\n",
                split);
    std::printf(
        "memory     server resident %.1f MiB with every link up (baseline), %.1f MiB peak, %.1f MiB at the end:"
        " ratio %.3f\n",
        baseline / 1024.0, peak / 1024.0, end / 1024.0, ratio);
    const bool pass = alive && failures == 0 && stale == 0 && early == 0 && backwards == 0 && empty == 0 && lost == 0 && split == 0 &&
                      (o.memoryRatio == 0 || ratio <= o.memoryRatio);
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
