// What a read of a timer file finds, and what a save may do to the file it found: the
// program's questions about them are in tests/app.
#include "core/timer_file.h"
#include "core/timer_record.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "support/temp_folder.h"

namespace {

class TimerFile : public ::testing::Test {
protected:
    void SetUp() override {
        InitTimerRecord();
        CurrentPath[0] = '\0';
    }
    void TearDown() override {
        DropReadFile();
        UnbindTimerFile();
        CurrentPath[0] = '\0';
    }

    // A new timer's record with this title and a rate, as a file holds it.
    static std::string Image(const char* title) {
        const TimerRecord kept = Timer;
        InitTimerRecord();
        std::strcpy(Timer.Title, title);
        Timer.HourlyRate = 85.5;
        std::string image = RecordImage();
        Timer = kept;
        return image;
    }
    static std::string RecordImage() { return std::string(reinterpret_cast<const char*>(&Timer), sizeof Timer); }

    // Reads the file and makes it the timer's, as the program does once the user agrees.
    void Open(const std::string& path) {
        ASSERT_LE(ReadTimerFile(path.c_str(), OF_READ), TIMER_FILE_SHORT);
        BindReadFile(path.c_str());
        std::snprintf(CurrentPath, sizeof CurrentPath, "%s", path.c_str());
    }

    TempFolder folder;
};

// A file read replaces the whole record; anything else leaves it as it was.
TEST_F(TimerFile, ReadTellsWhatItFound) {
    enum Kind { BYTES, MISSING, PIPE, FOLDER };
    struct Case {
        const char* name;
        Kind kind;
        std::string bytes;
        TimerFileRead found;
        const char* title;   // the record's title afterwards
        const char* reason;  // GetFileErrorText for a file not read
    };
    const Case cases[] = {
        {"a whole record", BYTES, Image("Whole"), TIMER_FILE_WHOLE, "Whole", nullptr},
        {"a short record", BYTES, Image("Short").substr(0, 100), TIMER_FILE_SHORT, "Short", nullptr},
        {"an empty file", BYTES, "", TIMER_FILE_SHORT, "", nullptr},
        {"a long file", BYTES, Image("Long") + "more", TIMER_FILE_WHOLE, "Long", nullptr},
        {"no file", MISSING, "", TIMER_FILE_MISSING, "Before", nullptr},
        {"a pipe", PIPE, "", TIMER_FILE_UNREADABLE, "Before", "It is not a regular file"},
        {"a folder", FOLDER, "", TIMER_FILE_UNREADABLE, "Before", "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / (std::string(c.name) + ".KBX");
        if (c.kind == BYTES) folder.Write(std::string(c.name) + ".KBX", c.bytes);
        if (c.kind == PIPE) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);  // no writer: a read would wait for ever
        } else if (c.kind == FOLDER) {
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        }
        InitTimerRecord();
        std::strcpy(Timer.Title, "Before");
        Timer.Frequency = 7;

        EXPECT_EQ(ReadTimerFile(path.c_str(), OF_READ), c.found);
        EXPECT_STREQ(Timer.Title, c.title);
        if (c.reason) {
            EXPECT_STREQ(GetFileErrorText(), c.reason);
        }
        if (c.found == TIMER_FILE_SHORT) {
            // The part beyond a short file takes the defaults.
            EXPECT_EQ(+Timer.HourlyRate, c.bytes.empty() ? 0.0 : 85.5);
            EXPECT_EQ(Timer.Frequency, 100);
            EXPECT_EQ(Timer.Task[0], '\0');
        }
        DropReadFile();
    }
}

// Only a file of a record's length, or an empty one, is a timer file; any other is
// written only once the save is told it may replace it, and from then on as any other.
TEST_F(TimerFile, SaveReplacesAFileOfAnotherLengthOnlyWhenTold) {
    const std::string longFile = Image("Long") + std::string(565, '\n');
    struct Case {
        const char* name;
        std::string bytes;
        bool foreign;
    };
    const Case cases[] = {
        {"a text file", "remember the milk\r\n\r\n", true},
        {"a long file", longFile, true},
        {"a short record", Image("Short").substr(0, 100), true},
        {"an empty file", "", false},
        {"a whole record", Image("Whole"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("job.KBX", c.bytes);
        Open(folder / "job.KBX");
        std::strcpy(Timer.Task, "saved");

        if (c.foreign) {
            EXPECT_EQ(ForeignLength, static_cast<LONG>(c.bytes.size()));
            EXPECT_EQ(SaveTimerFile(FALSE), TIMER_FILE_FOREIGN);
            EXPECT_EQ(folder.Read("job.KBX"), c.bytes);
            EXPECT_EQ(SaveTimerFile(TRUE), TIMER_FILE_WRITTEN);
            EXPECT_EQ(ForeignLength, 0);
        } else {
            EXPECT_EQ(ForeignLength, 0);
        }
        EXPECT_EQ(SaveTimerFile(FALSE), TIMER_FILE_WRITTEN);
        EXPECT_EQ(folder.Read("job.KBX"), RecordImage());
    }
}

// A file declined after its read leaves the timer bound to the file it had; a missing
// one agreed to is created at the first save.
TEST_F(TimerFile, ReadFileIsTheTimersOnlyOnceBound) {
    folder.Write("mine.KBX", Image("Mine"));
    folder.Write("other.KBX", "remember the milk\n");
    Open(folder / "mine.KBX");
    EXPECT_EQ(ReadTimerFile((folder / "other.KBX").c_str(), OF_READ), TIMER_FILE_SHORT);
    DropReadFile();
    EXPECT_EQ(ForeignLength, 0) << "the declined file's length is not the timer's";
    EXPECT_EQ(SaveTimerFile(FALSE), TIMER_FILE_WRITTEN);
    EXPECT_EQ(folder.Read("mine.KBX"), RecordImage());
    EXPECT_EQ(folder.Read("other.KBX"), "remember the milk\n");

    const std::string created = folder / "new.KBX";
    EXPECT_EQ(ReadTimerFile(created.c_str(), OF_READ), TIMER_FILE_MISSING);
    BindReadFile(created.c_str());
    std::snprintf(CurrentPath, sizeof CurrentPath, "%s", created.c_str());
    EXPECT_EQ(SaveTimerFile(FALSE), TIMER_FILE_WRITTEN);
    EXPECT_EQ(folder.Read("new.KBX"), RecordImage());
}

// The file is swapped while the timer has it: the save is refused, says why, and
// leaves alone whatever the name means now.
TEST_F(TimerFile, SaveOverASwappedFileIsRefused) {
    struct Case {
        const char* name;
        bool link;
        const char* reason;
    };
    const Case cases[] = {
        {"a symbolic link", true, "The file has been replaced by a symbolic link"},
        {"another file", false, "The file has been replaced by another one since it was opened"},
    };
    const std::string secret = "export PATH=/usr/bin\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("job.KBX", Image("Job"));
        folder.Write("bashrc", secret);
        Open(folder / "job.KBX");
        unlink((folder / "job.KBX").c_str());
        if (c.link)
            ASSERT_EQ(symlink((folder / "bashrc").c_str(), (folder / "job.KBX").c_str()), 0);
        else
            folder.Write("job.KBX", secret);

        EXPECT_EQ(SaveTimerFile(FALSE), TIMER_FILE_FAILED);
        EXPECT_STREQ(GetFileErrorText(), c.reason);
        EXPECT_EQ(folder.Read("bashrc"), secret);
        EXPECT_EQ(folder.Read("job.KBX"), secret);
        unlink((folder / "job.KBX").c_str());
    }
}

// A timer that let go of its file binds the name anew at its next save: the program
// asks before a Save As onto an existing file, and the file is not asked about again.
TEST_F(TimerFile, UnboundTimerBindsItsNameAnew) {
    folder.Write("job.KBX", "remember the milk\n");
    Open(folder / "job.KBX");
    EXPECT_EQ(SaveTimerFile(FALSE), TIMER_FILE_FOREIGN);
    UnbindTimerFile();
    CurrentPath[0] = '\0';
    EXPECT_EQ(SaveTimerFile(FALSE), TIMER_FILE_WRITTEN) << "an untitled timer writes nothing";
    EXPECT_EQ(folder.Read("job.KBX"), "remember the milk\n");

    std::snprintf(CurrentPath, sizeof CurrentPath, "%s", (folder / "job.KBX").c_str());
    EXPECT_EQ(SaveTimerFile(FALSE), TIMER_FILE_WRITTEN);
    EXPECT_EQ(folder.Read("job.KBX"), RecordImage());
}

}  // namespace
