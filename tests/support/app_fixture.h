// The program's start-up with a test message pump: the same accelerator translation
// as WinMain's loop, run until nothing is pending instead of forever.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/timer_file.h"
#include "core/timer_record.h"
#include "res/kbx.h"
#include "win16/automation.h"

// The text a DDE client gets for this item of the timer file's topic.
std::string RequestItem(std::string topic, const char* item);

class TimerApp : public ::testing::Test {
protected:
    static constexpr LONG kClock = 1'000'000;

    void SetUp() override;
    void TearDown() override;

    // Runs the start-up on the command line; the window is shown and painted after it.
    void Start(const std::string& cmdLine, int cmdShow = SW_SHOWNORMAL);
    // The program's loop, for this long (0: until nothing is pending): keys go through
    // the accelerator table as in WinMain. Stops at the quit message.
    void Pump(int milliseconds = 0);
    // A command as a menu item or a button sends it, delivered through the loop.
    void Command(WPARAM id);

    std::string Path(const std::string& name) const;  // in this test's own folder
    static std::string ReadBytes(const std::string& path);
    static void WriteBytes(const std::string& path, const std::string& bytes);
    static bool Exists(const std::string& path);
    static TimerRecord RecordIn(const std::string& path);  // the first 656 bytes
    static std::string Image(const TimerRecord& record);
    static TimerRecord DefaultRecord();  // as a new timer holds it

    std::vector<std::string> MessageTexts() const;
    const automation::PaintRecord* LastPaint() const;
    bool Quit() const { return quit_; }
    bool Alive() const { return !quit_ && IsWindow(MainWindow); }
    UINT ArmedTickInterval() const;  // 0 when the tick timer is not armed

private:
    std::string folder_;
    bool quit_ = false;
};
