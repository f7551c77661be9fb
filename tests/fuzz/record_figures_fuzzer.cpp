// Any bytes as a timer file, read by the start-up probe in this process with no window
// and no bus: the record holds what the file gave, and every figure of it keeps its
// promises at any clock: the elapsed text spells the seconds, the cost charges every
// started cent and no more, each money text fits its buffer, and a run that starts and
// stops counts exactly the seconds between.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/charges.h"
#include "core/timer_file.h"
#include "core/timer_record.h"
#include "fuzz_support.h"
#include "record_image.h"
#include "win16/automation.h"

namespace {

void CheckElapsedText(LONG seconds) {
    char text[ELAPSED_TEXT_SIZE];
    FormatElapsed(seconds, text, sizeof text);
    const int needed = std::snprintf(nullptr, 0, "%02ld:%02ld:%02ld", static_cast<long>(seconds / 3600),
                                     static_cast<long>(seconds / 60 % 60), static_cast<long>(seconds % 60));
    Check(needed < ELAPSED_TEXT_SIZE, "the elapsed text does not fit: " + std::to_string(seconds));
    if (seconds < 0) return;
    long hours, minutes, rest;
    Check(std::sscanf(text, "%ld:%ld:%ld", &hours, &minutes, &rest) == 3, std::string("elapsed text ") + text);
    Check(minutes < 60 && rest < 60 && hours * 3600 + minutes * 60 + rest == seconds,
          std::string("elapsed text ") + text + " is not " + std::to_string(seconds) + " seconds");
}

// Whole cents, at least the exact product and less than a cent above it; the bounds
// allow the rounding of a double, nothing more.
void CheckCost(LONG seconds) {
    const double cost = TimeCost(seconds);
    if (!std::isfinite(Timer.HourlyRate) || !std::isfinite(cost)) return;
    const long double exact = static_cast<long double>(seconds) * Timer.HourlyRate / 3600;
    const long double slack = 1e-9L * std::fabs(exact) + 1e-9L;
    const std::string what = std::to_string(seconds) + " s at " + std::to_string(Timer.HourlyRate);
    Check(cost >= exact - slack, "the cost of " + what + " is below what it costs");
    Check(cost < exact + 0.01L + slack, "the cost of " + what + " charges a cent more than started");
    const long double cents = static_cast<long double>(cost) * 100;
    Check(std::fabs(cents - std::round(cents)) <= 1e-6L * std::fmax(1.0L, std::fabs(cents)),
          "the cost of " + what + " is not whole cents");
}

void CheckMoneyTexts(LONG seconds) {
    const double cost = TimeCost(seconds);
    const double total = TotalCharge(seconds);
    const int width = MoneyFieldWidth(total);
    Check(width >= 4 && width <= 7, "money field width " + std::to_string(width));
    for (double amount : {cost, Timer.AddIn, total}) {
        char text[MONEY_TEXT_SIZE];
        FormatWindowAmount(text, sizeof text, amount, width, TRUE);
        Check(std::snprintf(nullptr, 0, "+$%*.2lf", width, amount) < MONEY_TEXT_SIZE, "a window amount is cut");
        Check(std::snprintf(nullptr, 0, "%6.2f", amount) < MONEY_TEXT_SIZE, "a served amount is cut");
        Check(std::snprintf(nullptr, 0, "%3.2lf", amount) < MONEY_TEXT_SIZE, "a logged amount is cut");
        FormatAmount(text, sizeof text, amount);
        FormatLogTotal(text, sizeof text, amount);
    }
}

void CheckFigures(LONG seconds) {
    CheckElapsedText(seconds);
    CheckCost(seconds);
    CheckMoneyTexts(seconds);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = ScratchFolder() + "/fuzzed.KBX";
    UseScratchDesktop();
    // The file, then what drives the clock: when the probe reads, and a run's length.
    FuzzedDataProvider in(data, size);
    const std::string file = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, TIMER_RECORD_SIZE + 44));
    const LONG now = in.ConsumeIntegral<LONG>();
    const LONG run = in.ConsumeIntegral<LONG>();
    const LONG other = in.ConsumeIntegral<LONG>();

    const std::string expected = ExpectedImage(file);
    WriteFileBytes(path, file);
    automation::SetClock(now);
    automation::ClearMessageBoxes();
    automation::AnswerMessageBoxes({IDOK});
    BOOL read;
    Check(ProbeTimerFile(path.c_str(), &read) && read, "the probe did not take an existing file");
    Check(Image(Timer) == expected, "the record differs from the file");
    const size_t reports = file.size() < TIMER_RECORD_SIZE ? 1 : 0;
    Check(automation::MessageBoxes().size() == reports, "a short file is reported once, a whole one never");
    automation::AnswerMessageBoxes({});

    CheckFigures(CurrentSeconds());
    CheckFigures(Timer.Elapsed);
    CheckFigures(other);

    // A run from now for run seconds adds them to what was counted, modulo the clock's
    // 32 bits, whether or not the file said it was running.
    if (IsRunning()) StopTiming();
    const uint32_t before = static_cast<uint32_t>(Timer.Elapsed);
    StartTiming();
    automation::SetClock(static_cast<LONG>(static_cast<uint32_t>(now) + static_cast<uint32_t>(run)));
    const uint32_t counted = before + static_cast<uint32_t>(run);
    Check(static_cast<uint32_t>(CurrentSeconds()) == counted, "a running timer miscounts");
    StopTiming();
    Check(static_cast<uint32_t>(Timer.Elapsed) == counted && !IsRunning(), "a stopped run miscounts");
    CheckFigures(Timer.Elapsed);
    return 0;
}
