/*
 * Pins the byte layout of the global Timer record and the small functions that work on it. The
 * record goes to and from disk as one 656-byte image, so the first tests fix its field offsets,
 * its byte order and a full trip through ReadTimerFile, BindReadFile and SaveTimerFile. The others
 * check InitTimerRecord, ResetCounters, TickInterval and IsRunning, mostly on edge values. They
 * share the one global Timer, so a test that reads a field first puts it into a known state.
 */
#include "core/timer_record.h"
#include "core/timer_file.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The record's doubles are unaligned: compare copies (+x), never bind references to them.

struct FieldOffset {
    const char* name;
    size_t offset;
};

// The offsets prove that the record is packed: HourlyRate, a double, starts at 4, right behind the
// four-byte Frequency, with no padding. The texts take 80, 300 and 200 bytes, from 76, 156 and 456
// up to 656. Moving or resizing a field would make timer files already on disk read wrongly.
TEST(TimerRecordImage, FieldsStandAtTheirFileOffsets) {
    const FieldOffset fields[] = {
        {"Frequency", offsetof(TimerRecord, Frequency)},
        {"HourlyRate", offsetof(TimerRecord, HourlyRate)},
        {"InitialValue", offsetof(TimerRecord, InitialValue)},
        {"StartTime", offsetof(TimerRecord, StartTime)},
        {"Elapsed", offsetof(TimerRecord, Elapsed)},
        {"AddIn", offsetof(TimerRecord, AddIn)},
        {"Running", offsetof(TimerRecord, Running)},
        {"WindowX", offsetof(TimerRecord, WindowX)},
        {"WindowY", offsetof(TimerRecord, WindowY)},
        {"WindowWidth", offsetof(TimerRecord, WindowWidth)},
        {"WindowHeight", offsetof(TimerRecord, WindowHeight)},
        {"ShowCommand", offsetof(TimerRecord, ShowCommand)},
        {"LoggingOn", offsetof(TimerRecord, LoggingOn)},
        {"AlwaysOnTop", offsetof(TimerRecord, AlwaysOnTop)},
        {"ResetLogOnReset", offsetof(TimerRecord, ResetLogOnReset)},
        {"CopySelection", offsetof(TimerRecord, CopySelection)},
        {"Title", offsetof(TimerRecord, Title)},
        {"LogFileName", offsetof(TimerRecord, LogFileName)},
        {"Task", offsetof(TimerRecord, Task)},
    };
    // Paired with the fields by index, so a change to one array needs the same change at the same
    // place in the other.
    const size_t expected[] = {0, 4, 12, 20, 24, 28, 36, 40, 44, 48, 52, 56, 60, 64, 68, 72, 76, 156, 456};
    for (size_t i = 0; i < std::size(fields); ++i) EXPECT_EQ(fields[i].offset, expected[i]) << fields[i].name;
    EXPECT_EQ(sizeof(TimerRecord), 656u);
}

TEST(TimerRecordImage, IsLittleEndianWithUnalignedDoubles) {
    InitTimerRecord();
    Timer.Frequency = 0x01020304;
    Timer.HourlyRate = 1.5;  // 0x3FF8000000000000
    unsigned char image[TIMER_RECORD_SIZE];
    std::memcpy(image, &Timer, sizeof image);
    // The low byte comes first: 0x01020304 leaves 04 at byte 0 and 01 at byte 3. In the same way
    // 1.5 ends with F8 3F, at bytes 10 and 11 of the image.
    EXPECT_EQ(image[0], 0x04);
    EXPECT_EQ(image[3], 0x01);
    const unsigned char rate[8] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
    EXPECT_EQ(std::memcmp(image + 4, rate, 8), 0);
}

// Through the file and back: what follows a text's NUL is the user's too.
TEST(TimerRecordImage, RoundTripKeepsEveryByteIncludingGarbageAfterNul) {
    unsigned char image[TIMER_RECORD_SIZE];
    // 37 is odd, so the low byte runs through 256 different values before it repeats, and a
    // shifted or lost stretch shows in the comparison.
    for (size_t i = 0; i < sizeof image; ++i) image[i] = static_cast<unsigned char>(i * 37 + 11);
    image[76 + 3] = 0;                         // Title "xyz" then garbage
    image[456 + 0] = 0;                        // empty Task then garbage
    image[155] = image[455] = image[655] = 0;  // texts end inside their fields, as a read makes them
    const std::string from = testing::TempDir() + "kbx-image-in.KBX", to = testing::TempDir() + "kbx-image-out.KBX";
    std::ofstream(from, std::ios::binary).write(reinterpret_cast<const char*>(image), sizeof image);

    ASSERT_EQ(ReadTimerFile(from.c_str(), OF_READ), TIMER_FILE_WHOLE);
    BindReadFile(from.c_str());
    EXPECT_EQ(std::strlen(Timer.Title), 3u);
    EXPECT_EQ(Timer.Task[0], '\0');
    // Saved as another name, so the input stays as it was.
    std::snprintf(CurrentPath, sizeof CurrentPath, "%s", to.c_str());
    ASSERT_EQ(SaveTimerFile(FALSE), TIMER_FILE_WRITTEN);
    std::ifstream saved(to, std::ios::binary);
    const std::string back((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    // The core writes the record as it is; the window's state is the program's part.
    EXPECT_EQ(back, std::string(reinterpret_cast<const char*>(image), sizeof image));
    // The path is global too, and is emptied so that later tests do not start with the temporary
    // name.
    CurrentPath[0] = '\0';
    std::remove(from.c_str());
    std::remove(to.c_str());
}

TEST(TimerRecordDefaults, NewTimerIsZeroButForFrequency) {
    // Filled with a nonzero pattern first, so that a field InitTimerRecord left alone would show.
    std::memset(&Timer, 0xAB, sizeof Timer);
    InitTimerRecord();
    EXPECT_EQ(Timer.Frequency, 100);
    EXPECT_EQ(TickInterval(), 1000);
    EXPECT_EQ(+Timer.HourlyRate, 0.0);
    EXPECT_EQ(+Timer.InitialValue, 0.0);
    EXPECT_EQ(+Timer.AddIn, 0.0);
    EXPECT_EQ(Timer.Elapsed, 0);
    EXPECT_EQ(Timer.Running, 0);
    EXPECT_EQ(Timer.CopySelection, 0);
    EXPECT_EQ(Timer.ShowCommand, 0);
    EXPECT_EQ(Timer.AlwaysOnTop, 0);
    // Everything past the counters is zero bytes, text fields included.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&Timer);
    for (size_t i = 40; i < TIMER_RECORD_SIZE; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

// Four fields go back to zero: StartTime, Elapsed, AddIn and Running. The rate, the title and the
// window position stand for the settings that must survive.
TEST(TimerRecordDefaults, ResetCountersKeepsSettings) {
    InitTimerRecord();
    Timer.HourlyRate = 45;
    std::strcpy(Timer.Title, "Design");
    Timer.StartTime = 99;
    Timer.Elapsed = 7;
    Timer.AddIn = 2.5;
    Timer.Running = 1;
    Timer.WindowX = 12;
    ResetCounters();
    EXPECT_EQ(Timer.StartTime, 0);
    EXPECT_EQ(Timer.Elapsed, 0);
    EXPECT_EQ(+Timer.AddIn, 0.0);
    EXPECT_EQ(Timer.Running, 0);
    EXPECT_EQ(+Timer.HourlyRate, 45);
    EXPECT_STREQ(Timer.Title, "Design");
    EXPECT_EQ(Timer.WindowX, 12);
}

// The product is cut to a WORD, so it wraps: 6553 gives 65530, but 6554 gives 65540 - 65536 = 4.
// Negative values wrap as well: -1 gives -10, which is 65526.
TEST(TickIntervalTest, TakesLowSixteenBitsOfTenTimesFrequency) {
    struct Case {
        LONG frequency;
        WORD interval;
    };
    const Case cases[] = {{100, 1000},
                          {6553, 65530},
                          {6554, 4},
                          {0, 0},
                          {-1, 65526},
                          {-6554, 65532},
                          {INT32_MAX, static_cast<WORD>(0xFFF6)},
                          {INT32_MIN, 0}};
    InitTimerRecord();
    for (const Case& c : cases) {
        Timer.Frequency = c.frequency;
        EXPECT_EQ(TickInterval(), c.interval) << "Frequency " << c.frequency;
    }
}

// 0x10001 has a 1 in its low sixteen bits, so a comparison cut to a WORD would wrongly take it for
// running.
TEST(RunningFlag, OnlyOneInAllBitsCountsAsRunning) {
    const LONG values[] = {0, 1, 2, -1, 0x10001, 0x100};
    for (LONG v : values) {
        Timer.Running = v;
        EXPECT_EQ(IsRunning(), v == 1) << v;
    }
}

}  // namespace
