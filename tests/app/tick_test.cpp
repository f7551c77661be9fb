// The running timer on the real clock: each tick of a second shows and advises the
// next second, none skipped, none twice, also with a busy loop beside it.
#include <atomic>
#include <cstdio>
#include <thread>

#include "dde/binding.h"
#include "support/app_fixture.h"
#include "support/dde_support.h"

namespace {

long Seconds(const std::string& text) {
    int h = 0, m = 0, s = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &end) != 3) return -1;
    return h * 3600L + m * 60L + s;
}

// Each step of the sequence, as "from->to", where it is not one second.
std::string Missteps(const std::vector<long>& seconds) {
    std::string out;
    for (size_t i = 1; i < seconds.size(); ++i)
        if (seconds[i] != seconds[i - 1] + 1)
            out += " " + std::to_string(seconds[i - 1]) + "->" + std::to_string(seconds[i]);
    return out;
}

class RealTicks : public TimerApp {
protected:
    void SetUp() override {
        TimerApp::SetUp();
        automation::UseRealClock();
    }
};

TEST_F(RealTicks, EachTickOfASecondShowsAndAdvisesTheNextSecond) {
    constexpr int kTicks = 60;
    TimerRecord record = DefaultRecord();
    record.Frequency = 100;
    record.Elapsed = 3600;
    WriteBytes(Path("job.KBX"), Image(record));
    Start(Path("job.KBX"));
    DdeClient client;
    HCONV conv = client.Connect(Path("job.KBX").c_str());
    ASSERT_NE(conv, 0u);
    ASSERT_TRUE(client.Transact(conv, "Time", CF_TEXT, XTYP_ADVSTART));

    std::atomic<bool> busy{true};
    std::thread loop([&] {
        while (busy.load(std::memory_order_relaxed)) {
        }
    });
    // Started just before a second changes: a tick a little late would fall a second on.
    while (GetCalendarMilliseconds() < 980) usleep(1000);
    Command(IDC_START);
    client.advises.clear();
    automation::ClearPaints();
    Pump(kTicks * 1000 + 500);
    busy = false;
    loop.join();

    std::vector<long> advised;
    for (const DdeClient::Advise& advise : client.advises) advised.push_back(Seconds(advise.data.c_str()));
    std::vector<long> shown;
    for (const automation::PaintRecord& paint : automation::Paints())
        for (const automation::DrawTextRecord& text : paint.texts)
            if (long s = Seconds(text.text); s >= 0 && (shown.empty() || s != shown.back())) shown.push_back(s);
    EXPECT_GE(advised.size(), static_cast<size_t>(kTicks - 1));
    EXPECT_GE(shown.size(), static_cast<size_t>(kTicks - 1));
    EXPECT_EQ(Missteps(advised), "");
    EXPECT_EQ(Missteps(shown), "");
}

}  // namespace
