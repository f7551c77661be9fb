/*
 * Checks how a timer's seconds become a charge, and how seconds and charges become text. The
 * figures meet in one shared record, Timer: a test sets its rate, add-in or start time, then calls
 * functions that read these fields instead of taking them as arguments. Clock tests must set the
 * simulated clock before each start, stop or reading, since elapsed time is the difference between
 * two such settings. Small helpers turn the buffer-filling formatters into strings that can be
 * compared.
 */
#include "core/charges.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "core/timer_record.h"
#include "win16/automation.h"

namespace {

// The record's doubles are unaligned: compare copies (+x), never bind references to them.

class ChargesTest : public ::testing::Test {
protected:
    // Timer outlives a single test, so it is reset here; otherwise a rate or add-in left by one
    // test would change the next one's sums.
    void SetUp() override { InitTimerRecord(); }
    // Gives up the simulated clock, which would otherwise stay set for whatever runs next in the
    // process.
    void TearDown() override { automation::UseRealClock(); }
};

std::string Elapsed(LONG s) {
    char buf[ELAPSED_TEXT_SIZE];
    FormatElapsed(s, buf, sizeof buf);
    return buf;
}

std::string Amount(double v) {
    char buf[MONEY_TEXT_SIZE];
    FormatAmount(buf, sizeof buf, v);
    return buf;
}

// The width is a minimum for the digits, not counting the dollar sign or the plus that addIn puts
// before it.
std::string WindowAmount(double v, int width, BOOL addIn) {
    char buf[MONEY_TEXT_SIZE];
    FormatWindowAmount(buf, sizeof buf, v, width, addIn);
    return buf;
}

std::string LogTotal(double v) {
    char buf[MONEY_TEXT_SIZE];
    FormatLogTotal(buf, sizeof buf, v);
    return buf;
}

struct CostCase {
    double rate;
    LONG seconds;
    double cost;
};

TEST_F(ChargesTest, CostIsRoundedUpToTheCent) {
    // The exact cost in cents is seconds x rate / 36, then the ceiling. 100 an hour for 3725 s is
    // 10347.2 cents, so 103.48; 60 an hour for -65 s is -108.3 cents, and its ceiling is -108.
    const CostCase cases[] = {
        {60, 1, 0.02},
        {10, 1, 0.01},
        {36, 1, 0.01},
        {36, 100, 1.00},
        {45, 3600, 45.00},
        {100, 3725, 103.48},
        {0, 3600, 0.0},
        {60, 0, 0.0},
        {60, -65, -1.08},
        {0.01, 1, 0.01},
        {100, INT_MAX, 59652323.53},
        {1e-300, 1, 0.01},
    };
    for (const CostCase& c : cases) {
        Timer.HourlyRate = c.rate;
        EXPECT_DOUBLE_EQ(TimeCost(c.seconds), c.cost) << c.rate << "/h for " << c.seconds << " s";
    }
}

// A rate is charged as the decimal the user typed, not as its binary double: an hour
// at 16.10 is 1610 cents, though the double of 16.10 is a little above 16.1.
TEST_F(ChargesTest, RateIsChargedAsTyped) {
    // The cost is ceil(seconds x rate in cents / 3600) cents, worked out by hand.
    const CostCase cases[] = {
        {16.10, 3600, 16.10}, {10.05, 3600, 10.05}, {17.10, 3600, 17.10}, {18.10, 3600, 18.10},
        {0.10, 3600, 0.10},   {99.99, 3600, 99.99}, {16.10, 1800, 8.05},  {16.10, 1, 0.01},
        {16.10, 7, 0.04},     {10.05, 1, 0.01},     {10.05, 7, 0.02},     {17.10, 7, 0.04},
        {18.10, 7, 0.04},     {0.10, 1, 0.01},      {0.10, 7, 0.01},      {99.99, 1, 0.03},
        {99.99, 7, 0.20},     {150.125, 36, 1.51},  {2.5e-5, 3600, 0.01}, {1e20, 36, 1e18},
    };
    // Compared exactly, with no tolerance. A ceiling taken over the binary double of 16.10 would
    // see slightly more than 1610 cents and bill 16.11.
    for (const CostCase& c : cases) {
        Timer.HourlyRate = c.rate;
        EXPECT_EQ(TimeCost(c.seconds), c.cost) << c.rate << "/h for " << c.seconds << " s";
    }
}

TEST_F(ChargesTest, NegativeFiguresRoundTowardPlusInfinity) {
    // The ceiling moves negative costs toward zero: -1 s at 60 is -1.67 cents, so -0.01. Two
    // negatives make a positive cost: -7 s at -16.10 is 3.13 cents, so 0.04.
    const CostCase cases[] = {
        {16.10, -3600, -16.10}, {-16.10, 3600, -16.10}, {60, -1, -0.01}, {-60, 1, -0.01},
        {10, -1, 0.0},          {-16.10, -7, 0.04},     {-0.0, 5, 0.0},
    };
    for (const CostCase& c : cases) {
        Timer.HourlyRate = c.rate;
        double cost = TimeCost(c.seconds);
        EXPECT_EQ(cost, c.cost) << c.rate << "/h for " << c.seconds << " s";
        // Needs its own check because -0.0 == 0.0 holds, so the comparison above would accept a
        // minus zero. The ceiling of -0.28 cents, from -1 s at 10, is where one could arise.
        EXPECT_FALSE(cost == 0.0 && std::signbit(cost)) << "no minus zero to print as -0.00";
    }
}

// Every rate typed with cents up to 300.00 bills a whole hour as itself and half an
// hour as its half, rounded up.
TEST_F(ChargesTest, EveryCentRateBillsAnHourAsItself) {
    for (long cents = 1; cents <= 30000; ++cents) {
        Timer.HourlyRate = static_cast<double>(cents) / 100.0;
        // ASSERT ends the test at the first bad rate instead of reporting up to 30000 of them.
        ASSERT_EQ(TimeCost(3600), static_cast<double>(cents) / 100.0) << cents;
        // Integer division of cents + 1 rounds the half up: 3 cents give 2, 1610 give 805.
        ASSERT_EQ(TimeCost(1800), static_cast<double>((cents + 1) / 2) / 100.0) << cents;
    }
}

// Past what the exact cents can hold, the cost is the floating-point product.
TEST_F(ChargesTest, HugeRatesFallBackToFloatingPoint) {
    Timer.HourlyRate = 1e30;
    EXPECT_DOUBLE_EQ(TimeCost(INT_MAX), 1e30 * 2147483647.0 / 36.0 / 100.0);
    Timer.HourlyRate = 1e20;  // still exact: ceil(2147483647e20 / 36) cents
    EXPECT_DOUBLE_EQ(TimeCost(INT_MAX), 2147483647e20 / 36.0 / 100.0);
    Timer.HourlyRate = std::numeric_limits<double>::infinity();
    EXPECT_EQ(TimeCost(1), std::numeric_limits<double>::infinity());
    Timer.HourlyRate = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(TimeCost(1)));
    // No time costs nothing even at the largest rate. Scaling that rate to cents first would
    // overflow to infinity, and infinity times zero is NaN.
    Timer.HourlyRate = std::numeric_limits<double>::max();
    EXPECT_EQ(TimeCost(0), 0.0);
}

TEST_F(ChargesTest, AnyPositiveRateChargesAtLeastACentForOneSecond) {
    for (double rate : {0.0001, 0.5, 1.0, 35.99, 1000.0}) {
        Timer.HourlyRate = rate;
        EXPECT_GE(TimeCost(1), 0.01) << rate;
    }
}

TEST_F(ChargesTest, TotalAddsTheUnroundedAddIn) {
    Timer.HourlyRate = 100;
    Timer.AddIn = 2.5;
    // 3725 s at 100 cost 103.48, plus 2.50. Only the time cost is rounded up: with no time, an
    // add-in of 0.001 comes back as it is, not as a cent.
    EXPECT_DOUBLE_EQ(TotalCharge(3725), 105.98);
    Timer.AddIn = 0.001;
    EXPECT_DOUBLE_EQ(TotalCharge(0), 0.001);
}

TEST_F(ChargesTest, ElapsedTextKeepsSignsAndUnboundedHours) {
    struct Case {
        LONG seconds;
        const char* text;
    };
    // Each part carries its own sign, as division truncating toward zero leaves it: -65 is 0
    // hours, -1 minute and -5 seconds. Hours are not wrapped at 24 or held to two digits.
    const Case cases[] = {
        {0, "00:00:00"},   {3725, "01:02:05"},  {360000, "100:00:00"},       {INT_MAX, "596523:14:07"},
        {-65, "00:-1:-5"}, {-3600, "-1:00:00"}, {INT_MIN, "-596523:-14:-8"}, {59, "00:00:59"}};
    for (const Case& c : cases) EXPECT_EQ(Elapsed(c.seconds), c.text) << c.seconds;
}

TEST_F(ChargesTest, FieldWidthFollowsTheTotal) {
    struct Case {
        double total;
        int width;
    };
    // The width steps up at 10, 100 and 1000 and stops at 7. It goes by the unrounded total, so
    // 9.999 still gets 4 although it prints as 10.00.
    const Case cases[] = {{-5, 4},    {0, 4},     {9.999, 4},  {9.99999999, 4}, {10.0, 5},
                          {99.99, 5}, {100.0, 6}, {999.99, 6}, {1000.0, 7},     {12345.67, 7}};
    for (const Case& c : cases) EXPECT_EQ(MoneyFieldWidth(c.total), c.width) << c.total;
}

TEST_F(ChargesTest, MoneyTextsRoundHalfToEvenAndNeverCut) {
    EXPECT_EQ(Amount(0.0), "  0.00");
    EXPECT_EQ(Amount(5.5), "  5.50");
    EXPECT_EQ(Amount(0.125), "  0.12");  // an exact tie goes to the even digit
    EXPECT_EQ(Amount(0.375), "  0.38");
    EXPECT_EQ(Amount(1234.5), "1234.50");
    EXPECT_EQ(Amount(-1.08), " -1.08");
    EXPECT_EQ(Amount(1e300).size(), 301u + 3u);  // whole, however large

    EXPECT_EQ(WindowAmount(103.48, 6, FALSE), "$103.48");
    EXPECT_EQ(WindowAmount(0.0, 6, TRUE), "+$  0.00");
    EXPECT_EQ(WindowAmount(9.999, 4, FALSE), "$10.00");  // longer than its width, printed whole
    EXPECT_EQ(WindowAmount(12345.67, 7, FALSE), "$12345.67");
    EXPECT_EQ(WindowAmount(5.0, 7, TRUE), "+$   5.00");

    EXPECT_EQ(LogTotal(0.0), "0.00");
    EXPECT_EQ(LogTotal(105.98), "105.98");
    EXPECT_EQ(LogTotal(-1.08), "-1.08");
}

// The initial value is added once: a second start with an add-in already present must not
// overwrite it.
TEST_F(ChargesTest, StartPutsInitialValueOnlyIntoAZeroAddIn) {
    Timer.InitialValue = 5.0;
    automation::SetClock(1000);
    StartTiming();
    EXPECT_EQ(+Timer.AddIn, 5.0);
    EXPECT_EQ(Timer.StartTime, 1000);
    EXPECT_EQ(Timer.Running, 1);
    StopTiming();
    Timer.AddIn = 2.5;
    StartTiming();
    EXPECT_EQ(+Timer.AddIn, 2.5);
    StopTiming();
    Timer.AddIn = -0.0;  // minus zero counts as zero
    StartTiming();
    EXPECT_EQ(+Timer.AddIn, 5.0);
}

TEST_F(ChargesTest, StartStopStartAccumulatesOnTheCalendarClock) {
    automation::SetClock(1000);
    StartTiming();
    automation::SetClock(1090);
    StopTiming();
    EXPECT_EQ(Timer.Elapsed, 90);
    EXPECT_EQ(Timer.Running, 0);
    EXPECT_EQ(Timer.StartTime, 1000);  // kept, unused while stopped
    automation::SetClock(1500);
    EXPECT_EQ(CurrentSeconds(), 90);  // a stopped timer does not count
    automation::SetClock(2000);
    StartTiming();
    automation::SetClock(2030);
    // 90 s kept from the first run plus 30 s of the present one; the 910 s between stop and
    // restart are not counted.
    EXPECT_EQ(CurrentSeconds(), 120);
    automation::SetClock(2040);
    StopTiming();
    EXPECT_EQ(Timer.Elapsed, 130);
}

// The clock passes from INT_MAX to INT_MIN between start and reading: 4 s to INT_MAX, 1 to INT_MIN
// and 5 more make 10. Adding those 10 to an Elapsed of INT_MAX wraps to INT_MIN + 9, and stopping
// stores the same figure.
TEST_F(ChargesTest, SecondsWrapInThirtyTwoBits) {
    automation::SetClock(INT_MIN + 5);
    Timer.StartTime = INT_MAX - 4;
    Timer.Elapsed = 0;
    Timer.Running = 1;
    EXPECT_EQ(CurrentSeconds(), 10);
    Timer.Elapsed = INT_MAX;
    EXPECT_EQ(CurrentSeconds(), INT_MIN + 9);
    StopTiming();
    EXPECT_EQ(Timer.Elapsed, INT_MIN + 9);
}

TEST_F(ChargesTest, OnlyRunningOneCountsTheClock) {
    automation::SetClock(5000);
    Timer.StartTime = 1000;
    Timer.Elapsed = 7;
    // Running is compared with 1 over its full width, not tested for nonzero: 0x10001 would pass
    // for 1 if cut to 16 bits.
    for (LONG running : {0, 2, -1, 0x10001}) {
        Timer.Running = running;
        EXPECT_EQ(CurrentSeconds(), 7) << running;
    }
    Timer.Running = 1;
    // 5000 - 1000 on the clock, plus the 7 already elapsed.
    EXPECT_EQ(CurrentSeconds(), 4007);
}

// A start time later than the clock is not clamped to zero; the negative seconds pass through to
// both the text and the cost.
TEST_F(ChargesTest, ClockSetBackGivesNegativeFigures) {
    Timer.HourlyRate = 60;
    automation::SetClock(1000);
    Timer.StartTime = 1065;
    Timer.Running = 1;
    LONG s = CurrentSeconds();
    EXPECT_EQ(s, -65);
    EXPECT_EQ(Elapsed(s), "00:-1:-5");
    EXPECT_DOUBLE_EQ(TimeCost(s), -1.08);
}

}  // namespace
