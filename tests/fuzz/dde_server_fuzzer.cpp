// Any sequence of bus calls from any of a few clients, with any names, formats and
// data, fed to the timer's DDE server where the bus hands them over, mixed with ticks,
// starts and stops and the File Open withdrawal of the topic. Besides the sanitizers,
// the server must keep each conversation to the client that opened it, refuse what the
// timer does not take, serve the figures the window shows, and forget every
// conversation of a client that leaves.
#include <fuzzer/FuzzedDataProvider.h>

#include <systemd/sd-bus.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/charges.h"
#include "core/timer_file.h"
#include "core/timer_record.h"
#include "dde/binding.h"
#include "ddeml/transport.h"
#include "fuzz_support.h"
#include "res/kbx.h"
#include "win16/automation.h"

using win16::dde::Fault;
using win16::dde::Outcome;
using win16::dde::ServiceKey;

namespace {

// The test's own record of one open conversation: peer is an index into peers, and timerTopic
// tells the timer's topic from System, because opening another file ends only the former.
struct Conversation {
    size_t peer;
    bool timerTopic;
};

std::vector<std::string> peers;  // unique bus names; the last one is not on the bus
// Lets unique_ptr own a bus connection: what is still queued is sent before the connection is
// closed and its reference dropped.
struct BusClose {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
std::vector<std::unique_ptr<sd_bus, BusClose>> clients;  // the others' connections, open for the whole run
ServiceKey key;
std::map<uint64_t, Conversation> live;  // what the server must still hold

// The mixed case gives the topic comparison something to fold, and the path not in use serves as a
// plausible topic.
const char* const kPaths[] = {"/work/Job.kbx", "/work/other.KBX"};
int pathIndex = 0;

// Mirrors File Open. The topic is withdrawn while CurrentPath still holds the old file, the model
// drops the conversations on it but keeps those on System, and the topic is then registered under
// the new path.
void OpenTimerFile(int index) {
    WithdrawTimerTopic();
    for (auto it = live.begin(); it != live.end();) it = it->second.timerTopic ? live.erase(it) : std::next(it);
    pathIndex = index;
    std::snprintf(CurrentPath, sizeof CurrentPath, "%s", kPaths[index]);
    RegisterTimerTopic(ProgramInstance);
}

// The bus name of the server's service for KBX: the first service that takes a connect.
ServiceKey FindServiceKey() {
    // Service numbers are not known beforehand, so 1 to 63 are probed with a connect to System,
    // and the first that accepts is taken.
    for (DWORD service = 1; service < 64; ++service) {
        ServiceKey candidate{DdeInstanceId, service};
        win16::driver::DdeServiceEvents* calls = win16::dde::FindServiceCalls(candidate);
        uint64_t conv = 0;
        if (calls && calls->Connect(peers[0], "System", &conv).ok()) {
            // The probe's conversation is not in live, so it is closed at once; left open, the
            // server would hold one the model does not know.
            calls->Disconnect(peers[0], conv);
            return candidate;
        }
    }
    Fail("the server's service is not found");
}

// The service's calls as its bus endpoint hands them over.
win16::driver::DdeServiceEvents& Server() {
    // Looked up for each call rather than kept as a pointer, so a service that disappears between
    // steps is reported here.
    win16::driver::DdeServiceEvents* calls = win16::dde::FindServiceCalls(key);
    if (!calls) Fail("the server's service has gone");
    return *calls;
}

// Runs once per process, since the fuzzer calls the entry point again and again. The clients must
// exist before FindServiceKey, which connects as peers[0], and the topic is registered before the
// service is looked for.
void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    StartFuzzedProgram();
    InitTimerRecord();
    Timer.HourlyRate = 60.0;
    // Clients that stay on the bus for the whole run, so that the server's watch finds them.
    for (int i = 0; i < 3; ++i) {
        sd_bus* peer = nullptr;
        const char* unique = nullptr;
        if (sd_bus_open_user(&peer) < 0 || sd_bus_get_unique_name(peer, &unique) < 0)
            Fail("a client cannot reach the bus");
        clients.emplace_back(peer);
        // The name belongs to the connection, so peers keeps a copy; the connection itself is
        // already owned by clients.
        peers.push_back(unique);
    }
    peers.push_back(":1.999999");  // gone before it called
    OpenTimerFile(0);
    key = FindServiceKey();
}

// Half the choices are known names, which get past the name checks, and half are arbitrary bytes.
// The known list must not be empty, or size() - 1 would wrap round.
std::string PickName(FuzzedDataProvider& in, const std::vector<std::string>& known) {
    if (in.ConsumeBool()) return known[in.ConsumeIntegralInRange<size_t>(0, known.size() - 1)];
    return in.ConsumeRandomLengthString(300);
}

std::string Topic(FuzzedDataProvider& in) {
    std::string lower = kPaths[pathIndex];
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return PickName(in, {"System", "system", TopicNameBuffer, lower, kPaths[1 - pathIndex], ""});
}

std::string Item(FuzzedDataProvider& in) {
    return PickName(in, {"Total", "Time", "Cost", "AddIn", "time", "TopicItemList", "Formats", "Topics", "SysItems",
                         "Protocols", "Help", ""});
}

std::string Format(FuzzedDataProvider& in) { return PickName(in, {"TEXT", "text", "BITMAP", "Link", "", "OEMTEXT"}); }

// A live handle is picked whoever owns it, so one client often tries another's conversation.
// Otherwise, or when nothing is open, any 64-bit number is used.
uint64_t PickConversation(FuzzedDataProvider& in) {
    if (!live.empty() && in.ConsumeBool()) {
        auto it = live.begin();
        std::advance(it, in.ConsumeIntegralInRange<size_t>(0, live.size() - 1));
        return it->first;
    }
    return in.ConsumeIntegral<uint64_t>();
}

// Uses find because indexing would add an entry for an unknown handle. The callers index live only
// after this has returned true.
bool Owns(size_t peer, uint64_t conv) {
    auto it = live.find(conv);
    return it != live.end() && it->second.peer == peer;
}

bool NamesTooLong(const std::string& a, const std::string& b = "") {
    return a.size() > win16::dde::kMaxNameBytes || b.size() > win16::dde::kMaxNameBytes;
}

// Returns nothing, so a caller can write "return Expect(...)" and stop at the first rule that
// decides the outcome. The order of those returns is therefore the order in which the server must
// apply its rules.
void Expect(const Outcome& outcome, Fault fault, const char* call) {
    Check(outcome.fault == fault, std::string(call) + ": fault " + std::to_string(static_cast<int>(outcome.fault)) +
                                      " (" + outcome.message + "), expected " +
                                      std::to_string(static_cast<int>(fault)));
}

// Works on copies, so the callers' strings keep their case; "kbx" equals "KBX".
bool SameText(std::string a, std::string b) {
    auto upper = [](std::string& s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    };
    upper(a);
    upper(b);
    return a == b;
}

void Connect(size_t peer, const std::string& topic) {
    uint64_t conv = 0;
    Outcome outcome = Server().Connect(peers[peer], topic, &conv);
    const bool timer = SameText(topic, TopicNameBuffer);
    const bool offered = timer || SameText(topic, "System");
    // Length comes first: an overlong topic must give LimitExceeded even from the client that is
    // not on the bus, whose other connects are refused.
    if (NamesTooLong(topic)) return Expect(outcome, Fault::LimitExceeded, "Connect");
    if (peer + 1 == peers.size() || !offered) return Expect(outcome, Fault::Refused, "Connect");
    // The model does not count towards that limit, so the outcome is accepted as it is and nothing
    // is added to live.
    if (outcome.fault == Fault::LimitExceeded) return;  // this client holds the most it may
    Expect(outcome, Fault::None, "Connect");
    Check(live.count(conv) == 0, "a conversation handle given out twice");
    live[conv] = Conversation{peer, timer};
}

// The figures the window would show at this moment.
std::string ExpectedFigure(const std::string& item) {
    char text[MONEY_TEXT_SIZE];
    // Read after the server has answered, so the comparison needs the clock to stand still between
    // the two.
    LONG seconds = CurrentSeconds();
    if (SameText(item, "Time"))
        FormatElapsed(seconds, text, sizeof text);
    else if (SameText(item, "Cost"))
        FormatAmount(text, sizeof text, TimeCost(seconds));
    else if (SameText(item, "AddIn"))
        FormatAmount(text, sizeof text, Timer.AddIn);
    else if (SameText(item, "Total"))
        FormatAmount(text, sizeof text, TotalCharge(seconds));
    else
        return "";
    // The served data includes the closing null, so "0.00" is five bytes. That also keeps a figure
    // from being empty, which is how callers recognise an item that is none.
    return std::string(text) + '\0';
}

void Request(size_t peer, uint64_t conv, const std::string& item, const std::string& format) {
    win16::dde::Bytes data;
    Outcome outcome = Server().Request(peers[peer], conv, item, format, &data);
    // Another client's handle must give the same fault as one that does not exist, and ownership
    // is judged before the length of the names.
    if (!Owns(peer, conv)) return Expect(outcome, Fault::NoConversation, "Request");
    if (NamesTooLong(item, format)) return Expect(outcome, Fault::LimitExceeded, "Request");
    const std::string figure = ExpectedFigure(item);
    // Only figures on the timer's topic are compared byte for byte. In TEXT, System items and
    // unknown names may end either way, so neither branch judges them.
    if (live[conv].timerTopic && !figure.empty() && SameText(format, "TEXT")) {
        Expect(outcome, Fault::None, "Request of a figure");
        Check(std::string(data.begin(), data.end()) == figure, "a figure differs from the window's: " + item);
    } else if (!SameText(format, "TEXT")) {
        Expect(outcome, Fault::NoData, "Request in a format no item has");
    }
}

void AdviseStart(size_t peer, uint64_t conv, const std::string& item, const std::string& format, bool warm) {
    Outcome outcome = Server().AdviseStart(peers[peer], conv, item, format, warm);
    if (!Owns(peer, conv)) return Expect(outcome, Fault::NoConversation, "AdviseStart");
    if (NamesTooLong(item, format)) return Expect(outcome, Fault::LimitExceeded, "AdviseStart");
    // A client may have reached its limit of links, which the model does not count, so that fault
    // is let through for a figure.
    if (live[conv].timerTopic && !ExpectedFigure(item).empty() && SameText(format, "TEXT") &&
        outcome.fault != Fault::LimitExceeded)
        Expect(outcome, Fault::None, "AdviseStart on a figure");
    // No exception for the limit here: another format must be refused even when the client can
    // have no more links.
    if (!SameText(format, "TEXT")) Expect(outcome, Fault::Refused, "AdviseStart in another format");
}

void AdviseStop(size_t peer, uint64_t conv, const std::string& item, const std::string& format) {
    Outcome outcome = Server().AdviseStop(peers[peer], conv, item, format);
    // The model keeps no list of links, so for the owner either outcome passes, whether or not the
    // link existed.
    if (!Owns(peer, conv)) return Expect(outcome, Fault::NoConversation, "AdviseStop");
}

void Execute(size_t peer, uint64_t conv, const std::string& command) {
    Outcome outcome = Server().Execute(peers[peer], conv, win16::dde::Bytes(command.begin(), command.end()));
    if (!Owns(peer, conv)) return Expect(outcome, Fault::NoConversation, "Execute");
    // The timer takes no commands, so whatever the bytes are, the owner gets NotProcessed.
    Expect(outcome, Fault::NotProcessed, "Execute");
}

void Poke(size_t peer, uint64_t conv, const std::string& item, const std::string& format, const std::string& data) {
    Outcome outcome = Server().Poke(peers[peer], conv, item, format, win16::dde::Bytes(data.begin(), data.end()));
    if (!Owns(peer, conv)) return Expect(outcome, Fault::NoConversation, "Poke");
    if (NamesTooLong(item, format)) return Expect(outcome, Fault::LimitExceeded, "Poke");
    Expect(outcome, Fault::NotProcessed, "Poke");
}

void Disconnect(size_t peer, uint64_t conv) {
    Outcome outcome = Server().Disconnect(peers[peer], conv);
    if (!Owns(peer, conv)) return Expect(outcome, Fault::NoConversation, "Disconnect");
    Expect(outcome, Fault::None, "Disconnect");
    // Dropped only once the server has agreed, so closing the same handle again must give
    // NoConversation.
    live.erase(conv);
}

// Also called for clients with nothing open and for the one never on the bus; the server has to
// accept both.
void PeerLeft(size_t peer) {
    Server().PeerLeft(peers[peer]);
    for (auto it = live.begin(); it != live.end();) it = it->second.peer == peer ? live.erase(it) : std::next(it);
}

// Walks the server's own list rather than live, so a record the model has lost track of still
// counts.
size_t CountRecords() {
    size_t count = 0;
    for (ConversationRecord* c = ConversationList; c; c = c->next) ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup();
    FuzzedDataProvider in(data, size);
    // Each input starts at the same time, so a saved input replays with the same figures.
    automation::SetClock(kFuzzClock);
    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
        const size_t peer = in.ConsumeIntegralInRange<size_t>(0, peers.size() - 1);
        switch (in.ConsumeIntegralInRange(0, 12)) {
            case 0: {
                std::string topic = Topic(in);
                Connect(peer, topic);
                break;
            }
            case 1: {
                std::string service = PickName(in, {"KBX", "kbx", "", "OTHER"});
                std::string topic = Topic(in);
                win16::dde::Pairs pairs;
                Server().WildConnect(service, topic, &pairs);
                for (const auto& [s, t] : pairs) Check(SameText(s, "KBX"), "a wildcard pair of another service");
                break;
            }
            case 2: {
                // Values are drawn into locals because C++ leaves the order of evaluating
                // arguments open; drawn inside the call, the same input could mean different
                // things in different builds.
                uint64_t conv = PickConversation(in);
                std::string item = Item(in);
                Request(peer, conv, item, Format(in));
                break;
            }
            case 3: {
                uint64_t conv = PickConversation(in);
                std::string item = Item(in);
                std::string format = Format(in);
                AdviseStart(peer, conv, item, format, in.ConsumeBool());
                break;
            }
            case 4: {
                uint64_t conv = PickConversation(in);
                std::string item = Item(in);
                AdviseStop(peer, conv, item, Format(in));
                break;
            }
            case 5: {
                uint64_t conv = PickConversation(in);
                Execute(peer, conv, in.ConsumeRandomLengthString(512));
                break;
            }
            case 6: {
                uint64_t conv = PickConversation(in);
                std::string item = Item(in);
                std::string format = Format(in);
                Poke(peer, conv, item, format, in.ConsumeRandomLengthString(512));
                break;
            }
            case 7:
                Disconnect(peer, PickConversation(in));
                break;
            case 8:
                AdviseTimerItems();
                break;
            case 9:
                OpenTimerFile(in.ConsumeIntegralInRange(0, 1));
                break;
            case 10:
                // The clock moves before the switch, so a timer that is running is stopped with
                // that time behind it.
                automation::AdvanceClock(in.ConsumeIntegralInRange(0, 7200));
                if (IsRunning())
                    StopTiming();
                else
                    StartTiming();
                break;
            case 11:
                PeerLeft(peer);
                break;
            case 12:
                automation::ProcessEvents(0);
                break;
        }
    }
    // Every client leaves: the server forgets all of their conversations.
    for (size_t peer = 0; peer < peers.size(); ++peer) PeerLeft(peer);
    // The loop above has emptied live as well, so the model and the server both enter the next
    // input without conversations.
    Check(CountRecords() == 0, "conversation records left after every client went: " + std::to_string(CountRecords()));
    // The process and its Timer live on into the next input, so timing is stopped, the counters
    // are reset and waiting events are handled first.
    if (IsRunning()) StopTiming();
    ResetCounters();
    automation::ProcessEvents(0);
    return 0;
}
