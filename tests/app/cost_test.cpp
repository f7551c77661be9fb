// An hour at 16.10 is billed as 16.10 wherever the figure goes: the window, the log
// line, the clipboard and a DDE request.
#include <cstring>

#include "log/log.h"
#include "support/app_fixture.h"

namespace {

// Runs a timer for exactly one hour at a rate that binary floating point cannot hold exactly, then
// compares the figure in each output, where a stray cent from rounding would show.
class BilledCost : public TimerApp {};

TEST_F(BilledCost, AnHourAtTheTypedRateIsTheRateEverywhere) {
    const std::string file = Path("job.KBX"), log = Path("job.log");
    automation::AnswerMessageBoxes({IDYES});
    Start(file);
    automation::ClearMessageBoxes();
    Timer.HourlyRate = 16.10;
    Timer.LoggingOn = 1;
    std::strcpy(Timer.LogFileName, log.c_str());
    TrustLogPath(Timer.LogFileName);

    Command(IDC_START);
    automation::AdvanceClock(3600);
    Command(IDC_STOP);
    const std::string logText = ReadBytes(log);
    EXPECT_NE(logText.find("\t01:00:00\t$16.10\t"), std::string::npos) << logText;

    // Forces a fresh paint, so the figures read below are drawn after the Stop.
    InvalidateRect(MainWindow, NULL, TRUE);
    Pump();
    ASSERT_NE(LastPaint(), nullptr);
    std::vector<std::string> painted;
    for (const auto& text : LastPaint()->texts) painted.push_back(text.text);
    // Nothing was added in, so cost and total are equal and the same text must appear twice.
    EXPECT_EQ(std::count(painted.begin(), painted.end(), "$16.10"), 2) << "the cost and the total";

    Command(IDC_COPY);
    EXPECT_EQ(automation::ClipboardData("text/plain").value_or(""), " 16.10");
    EXPECT_EQ(RequestItem(file, "Cost"), " 16.10");
    EXPECT_EQ(RequestItem(file, "Total"), " 16.10");
}

}  // namespace
