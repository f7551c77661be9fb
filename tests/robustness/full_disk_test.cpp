// Saves and log lines on a disk that is full or mounted read-only: the failure is
// reported with the path and the reason, the old file stays whole, and the next save
// once there is room succeeds. Needs root to mount a small tmpfs of its own.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "core/timer_record.h"
#include "log/log.h"
#include "support/app_fixture.h"

namespace {

class FullDisk : public TimerApp {
protected:
    void SetUp() override {
        TimerApp::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "not root: cannot mount a small tmpfs for the full disk";
        disk_ = Path("disk");
        ASSERT_EQ(mkdir(disk_.c_str(), 0755), 0);
        if (mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) {
            if (IsWindow(MainWindow)) DestroyWindow(MainWindow);
            umount2(disk_.c_str(), MNT_DETACH);
        }
        TimerApp::TearDown();
    }

    std::string OnDisk(const std::string& name) const { return disk_ + "/" + name; }

public:  // the cases below name these
    // Takes every free block of the disk.
    void Fill() {
        std::ofstream filler(OnDisk("filler"), std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    void MakeRoom() { unlink(OnDisk("filler").c_str()); }
    void RemountReadOnly() { Remount(MS_RDONLY); }
    void RemountWritable() { Remount(0); }
    void Remount(unsigned long flags) {
        ASSERT_EQ(mount("tmpfs", disk_.c_str(), "tmpfs", MS_REMOUNT | flags, "size=64k,mode=0755"), 0)
            << std::strerror(errno);
    }

protected:
    // A stopped timer with 100 seconds counted, and the program started on it.
    std::string StartStoppedTimer() {
        TimerRecord record = DefaultRecord();
        record.Elapsed = 100;
        record.HourlyRate = 60.0;
        std::snprintf(record.Title, sizeof record.Title, "On a small disk");
        const std::string file = OnDisk("job.KBX");
        WriteBytes(file, Image(record));
        Start(file);
        automation::ClearMessageBoxes();
        return file;
    }

    std::string disk_;
    bool mounted_ = false;
};

// A save that fails for want of room or a writable disk is reported, keeps the old
// file whole, and the next save once the disk takes it writes the record.
TEST_F(FullDisk, FailedSaveKeepsTheOldFileAndTheNextSaveSucceeds) {
    struct Case {
        const char* what;
        const char* reason;
        void (FullDisk::*spoil)();
        void (FullDisk::*mend)();
    };
    const Case cases[] = {
        {"full", "No space left on device", &FullDisk::Fill, &FullDisk::MakeRoom},
        {"read-only", "Read-only file system", &FullDisk::RemountReadOnly, &FullDisk::RemountWritable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = StartStoppedTimer();
        const std::string before = ReadBytes(file);
        (this->*c.spoil)();

        Command(IDC_START);
        ASSERT_EQ(automation::MessageBoxes().size(), 1u);
        EXPECT_EQ(automation::MessageBoxes()[0].text, file + " could not be saved.\n" + c.reason);
        EXPECT_EQ(ReadBytes(file), before);
        EXPECT_TRUE(IsRunning());  // the timer runs on; only the file is behind

        (this->*c.mend)();
        automation::ClearMessageBoxes();
        automation::AdvanceClock(30);
        Command(IDC_STOP);
        EXPECT_TRUE(automation::MessageBoxes().empty());
        const TimerRecord saved = RecordIn(file);
        EXPECT_EQ(ReadBytes(file).size(), 656u);
        EXPECT_EQ(saved.Running, 0);
        EXPECT_EQ(saved.Elapsed, 130);

        DestroyWindow(MainWindow);
        Pump();
        unlink(file.c_str());
    }
}

// The log on a full disk: the line that does not fit is reported with the log's path
// and leaves no part of itself behind; once there is room the next line goes in whole.
TEST_F(FullDisk, LogLineThatDoesNotFitLeavesNoHalfLine) {
    const std::string log = OnDisk("activity.log");
    // Up to a few bytes short of a block, so that the line has to start a new one.
    const std::string lastLine = "Stop\tMon Jan 12 13:48:20\t00:01:40\t$6.00\tDesign\r\n";
    const std::string earlier = std::string(4096 - 10 - lastLine.size() - 1, 'o') + "\n" + lastLine;
    WriteBytes(log, earlier);
    TimerRecord record = DefaultRecord();
    record.LoggingOn = 1;
    std::snprintf(record.LogFileName, LOG_PATH_SIZE, "%s", log.c_str());
    std::snprintf(record.Task, sizeof record.Task, "A task long enough to need more than one block of the disk");
    const std::string file = Path("job.KBX");  // the timer itself is on a disk with room
    WriteBytes(file, Image(record));
    TrustLogPath(log.c_str());
    Start(file);
    automation::ClearMessageBoxes();
    Fill();

    Command(IDC_START);
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(automation::MessageBoxes()[0].text, log);
    EXPECT_EQ(automation::MessageBoxes()[0].caption, "Couldn't Open File");
    EXPECT_EQ(ReadBytes(log), earlier);
    EXPECT_TRUE(IsRunning());

    MakeRoom();
    automation::ClearMessageBoxes();
    Command(IDC_STOP);
    EXPECT_TRUE(automation::MessageBoxes().empty());
    const std::string lines = ReadBytes(log);
    ASSERT_GT(lines.size(), 4096u - 10);
    const std::string line = lines.substr(4096 - 10);
    EXPECT_EQ(line.rfind("Stop\t", 0), 0u) << line;
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
}

}  // namespace
