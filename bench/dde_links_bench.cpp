// The DDE step of a running timer's tick with many hot links held by clients in other
// processes, against the same step with no links, in one run. Measures the server's
// time in AdviseTimerItems and how fast each tick's updates reach the clients.
// Run it on a session bus of its own:
//   dbus-run-session -- dde_links_bench [--links N] [--clients N] [--ticks N]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/timer_file.h"
#include "core/timer_record.h"
#include "dde/binding.h"
#include "win16/automation.h"

namespace {

const char kTimerPath[] = "/tmp/bench/links.kbx";
const LONG kStartTime = 1000;
const int kWarmUpTicks = 3;
const long long kPatienceNs = 10LL * 1000000000LL;
const double kGoalPerLinkUs = 3.0;  // the server's time a link a tick
const double kGoalWorstMs = 5.0;    // the slowest tick

long long MonotonicNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double Milliseconds(long long ns) { return static_cast<double>(ns) / 1e6; }

// Eleven columns: microseconds below one millisecond, so the baseline shows.
std::string Time(double ms) {
    char text[32];
    if (ms < 1.0)
        std::snprintf(text, sizeof text, "%8.2f us", ms * 1000.0);
    else
        std::snprintf(text, sizeof text, "%8.3f ms", ms);
    return text;
}

// A dde_links_client with pipes to its stdin and stdout; its lines are read while this
// process keeps serving.
class Client {
public:
    Client(const char* topic, long links) {
        int inPipe[2], outPipe[2];
        // Close-on-exec, so that later clients hold no end of this one's stdin.
        if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0) return;
        const std::string count = std::to_string(links);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(inPipe[0], 0);
            dup2(outPipe[1], 1);
            for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1]}) close(fd);
            execl(DDE_LINKS_CLIENT, DDE_LINKS_CLIENT, topic, count.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(inPipe[0]);
        close(outPipe[1]);
        in_ = inPipe[1];
        out_ = outPipe[0];
        fcntl(out_, F_SETFL, O_NONBLOCK);
    }
    ~Client() {
        if (in_ >= 0) close(in_);  // the client ends when its stdin closes
        if (pid_ > 0) {
            const long long deadline = MonotonicNanoseconds() + kPatienceNs;
            while (waitpid(pid_, nullptr, WNOHANG) != pid_) {
                if (MonotonicNanoseconds() > deadline) {
                    kill(pid_, SIGKILL);
                    waitpid(pid_, nullptr, 0);
                    break;
                }
                automation::ProcessEvents(5);
            }
        }
        if (out_ >= 0) close(out_);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void Send(const char* line) {
        if (in_ >= 0 && write(in_, line, strlen(line)) < 0) perror("dde_links_bench: write");
    }
    // A whole line if one has come, without waiting.
    bool TakeLine(std::string* line) {
        char buffer[4096];
        ssize_t n;
        while (out_ >= 0 && (n = read(out_, buffer, sizeof buffer)) > 0)
            pending_.append(buffer, static_cast<size_t>(n));
        size_t end = pending_.find('\n');
        if (end == std::string::npos) return false;
        *line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return true;
    }
    // Waits for a line, serving meanwhile; empty after the patience runs out.
    std::string ReadLine() {
        std::string line;
        const long long deadline = MonotonicNanoseconds() + kPatienceNs;
        while (!TakeLine(&line) && MonotonicNanoseconds() < deadline) automation::ProcessEvents(1);
        return line;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string pending_;
};

using Clients = std::vector<std::unique_ptr<Client>>;

struct TickResult {
    long long serverNs = 0;
    long long deliveryNs = -1;  // tick start to the last update's arrival; -1 when some never came
};

// Tick k reads k seconds of running at one unit a second with an add-in of k, so each
// item's value changes every tick and tells the clients which tick it belongs to.
TickResult Tick(long k, Clients& clients) {
    automation::SetClock(kStartTime + k);
    Timer.AddIn = static_cast<double>(k);
    TickResult result;
    const long long start = MonotonicNanoseconds();
    AdviseTimerItems();
    result.serverNs = MonotonicNanoseconds() - start;

    const std::string done = "tick " + std::to_string(k) + " ";
    long long last = start;
    size_t reported = 0;
    const long long deadline = start + kPatienceNs;
    while (reported < clients.size() && MonotonicNanoseconds() < deadline) {
        std::string line;
        bool any = false;
        for (auto& c : clients) {
            while (c->TakeLine(&line)) {
                any = true;
                if (line.compare(0, done.size(), done) != 0) continue;
                last = std::max(last, std::atoll(line.c_str() + done.size()));
                reported++;
            }
        }
        if (!any) automation::ProcessEvents(1);
    }
    if (reported == clients.size()) result.deliveryNs = last - start;
    return result;
}

struct Summary {
    double median;
    double worst;
};

Summary Summarize(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

// Sums the clients' per-tick counts of updates received.
std::map<long, long> CountsPerTick(Clients& clients) {
    std::map<long, long> counts;
    for (auto& c : clients) {
        c->Send("counts\n");
        std::istringstream fields(c->ReadLine());
        std::string field;
        fields >> field;  // "counts"
        while (fields >> field) {
            size_t colon = field.find(':');
            if (colon != std::string::npos) counts[std::atol(field.c_str())] += std::atol(field.c_str() + colon + 1);
        }
    }
    return counts;
}

long Option(int argc, char** argv, const char* name, long fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (strcmp(argv[i], name) == 0) return std::atol(argv[i + 1]);
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const long links = Option(argc, argv, "--links", 1000);
    const long clientCount = Option(argc, argv, "--clients", 4);
    const long ticks = Option(argc, argv, "--ticks", 50);
    if (links < 1 || clientCount < 1 || clientCount > links || ticks < 1) {
        std::fprintf(stderr, "usage: dde_links_bench [--links N] [--clients N] [--ticks N]\n");
        return 2;
    }

    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // no window is shown; the clients inherit it
    InitTimerRecord();
    Timer.HourlyRate = 3600.0;
    Timer.StartTime = kStartTime;
    Timer.Running = 1;
    std::strcpy(CurrentPath, kTimerPath);
    RegisterTimerTopic(NULL);
    if (!DdeInstanceId) {
        std::fprintf(stderr, "dde_links_bench: no DDE server (is there a session bus?)\n");
        return 1;
    }

    // The baseline: the same step with nobody linked.
    Clients nobody;
    std::vector<double> baseline;
    long k = 1;
    for (long i = 0; i < kWarmUpTicks + ticks; ++i, ++k) {
        TickResult r = Tick(k, nobody);
        if (i >= kWarmUpTicks) baseline.push_back(Milliseconds(r.serverNs));
        automation::ProcessEvents(0);
    }

    // Each client process stays within a server's limits of 256 conversations and
    // 1024 links per client.
    Clients clients;
    for (long c = 0; c < clientCount; ++c)
        clients.push_back(
            std::make_unique<Client>(TopicNameBuffer, links / clientCount + (c < links % clientCount ? 1 : 0)));
    int status = 0;
    for (auto& c : clients) {
        std::string line = c->ReadLine();
        if (line != "linked") {
            std::fprintf(stderr, "dde_links_bench: a client did not link: %s\n", line.c_str());
            status = 1;
        }
    }

    std::vector<double> server, delivery, rate;
    const long firstMeasured = k + kWarmUpTicks;
    long lastTick = k;
    for (long i = 0; status == 0 && i < kWarmUpTicks + ticks; ++i, ++k) {
        TickResult r = Tick(k, clients);
        lastTick = k;
        if (r.deliveryNs < 0) {
            std::fprintf(stderr, "dde_links_bench: tick %ld: updates missing after %lld s\n", k,
                         kPatienceNs / 1000000000LL);
            status = 1;
        }
        if (k < firstMeasured) continue;
        server.push_back(Milliseconds(r.serverNs));
        delivery.push_back(Milliseconds(r.deliveryNs));
        rate.push_back(static_cast<double>(links) / (static_cast<double>(r.deliveryNs) / 1e9));
    }

    std::map<long, long> counts = status == 0 ? CountsPerTick(clients) : std::map<long, long>();
    long fewest = links, most = 0;
    for (long t = firstMeasured; status == 0 && t <= lastTick; ++t) {
        fewest = std::min(fewest, counts[t]);
        most = std::max(most, counts[t]);
    }
    clients.clear();
    ShutdownDde();
    if (status != 0) return status;
    if (counts.size() != static_cast<size_t>(lastTick - firstMeasured + 1 + kWarmUpTicks) || fewest != links ||
        most != links) {
        std::fprintf(stderr, "dde_links_bench: updates per tick between %ld and %ld, not %ld\n", fewest, most, links);
        status = 1;
    }

    Summary base = Summarize(baseline);
    Summary tick = Summarize(server);
    Summary arrive = Summarize(delivery);
    std::vector<double> rates = rate;
    std::sort(rates.begin(), rates.end());
    std::printf("%ld hot links held by %ld client processes, %ld ticks after %d to warm up\n\n", links, clientCount,
                ticks, kWarmUpTicks);
    std::printf("                               median       worst\n");
    std::printf("tick, 0 links (baseline)   %s %s\n", Time(base.median).c_str(), Time(base.worst).c_str());
    std::printf("tick, %4ld links            %s %s   ratio %.0f\n", links, Time(tick.median).c_str(),
                Time(tick.worst).c_str(), tick.median / base.median);
    std::printf("server time a link          %s\n",
                Time((tick.median - base.median) / static_cast<double>(links)).c_str());
    std::printf("tick start to last update  %s %s\n", Time(arrive.median).c_str(), Time(arrive.worst).c_str());
    std::printf("updates delivered a second %9.0f   %9.0f   (the slowest tick)\n", rates[rates.size() / 2],
                rates.front());
    std::printf("updates per tick           %5ld..%-5ld of %ld\n\n", fewest, most, links);
    const double perLinkUs = (tick.median - base.median) * 1000.0 / static_cast<double>(links);
    std::printf("goals: %.0f us a link %s, worst tick under %.0f ms %s\n", kGoalPerLinkUs,
                perLinkUs <= kGoalPerLinkUs ? "met" : "NOT met", kGoalWorstMs,
                tick.worst <= kGoalWorstMs ? "met" : "NOT met");
    return status;
}
