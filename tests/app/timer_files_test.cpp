// What the user is asked and told before a save touches the file a timer was opened on:
// a file that is not a timer file is replaced only when the user says so, a file is
// written back byte for byte, and a name that has come to mean something else, or a
// pipe, is never read or written. What the core finds and writes: tests/core.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>

#include "dde/registry.h"
#include "support/app_fixture.h"
#include "support/claim_holder.h"

namespace {

class TimerFiles : public TimerApp {
protected:
    static bool TopicServed(std::string path) {
        for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return FindTopicByName(path.c_str()) != nullptr;
    }
    TimerRecord Titled(const char* title) const {
        TimerRecord record = DefaultRecord();
        std::strcpy(record.Title, title);
        record.ShowCommand = SW_SHOWNORMAL;
        record.WindowX = 30;
        record.WindowY = 40;
        record.WindowWidth = 320;
        record.WindowHeight = 260;
        return record;
    }
};

// The question before the first save onto a file of another length, and both answers.
TEST_F(TimerFiles, FileThatIsNotATimerFileIsReplacedOnlyAfterYes) {
    // A record with more after it: its fields are sound, so only the length tells.
    std::string longFile = Image(Titled("Long"));
    while (longFile.size() < 1221) longFile += "user:x:1000:1000::/home/u:/bin/sh\n";
    longFile.resize(1221);
    struct Case {
        const char* name;
        std::string bytes;
        int answer;
    };
    const Case cases[] = {
        {"a text file, No", "remember the milk\r\n\r\n", IDNO},
        {"a long file, No", longFile, IDNO},
        {"a short record, No", Image(Titled("Short")).substr(0, 100), IDNO},
        {"a long file, Yes", longFile, IDYES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const std::string file = Path("x.kbx");
        WriteBytes(file, c.bytes);
        Start(file);
        automation::ClearMessageBoxes();
        automation::AnswerMessageBoxes({c.answer});
        Command(IDC_START);
        ASSERT_FALSE(automation::MessageBoxes().empty());
        const auto& box = automation::MessageBoxes()[0];
        EXPECT_EQ(box.text, file + " is not a timer file (" + std::to_string(c.bytes.size()) +
                                " bytes).\nReplace it with this timer?");
        EXPECT_EQ(box.caption, "Warning");
        EXPECT_EQ(box.style, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION | MB_TASKMODAL));
        EXPECT_EQ(box.owner, MainWindow);
        EXPECT_EQ(automation::MessageBoxes().size(), 1u);
        if (c.answer == IDYES) {
            EXPECT_STREQ(CurrentPath, file.c_str());
            EXPECT_EQ(ReadBytes(file), Image(Timer));
            Command(IDC_STOP);  // asked once only
            EXPECT_EQ(automation::MessageBoxes().size(), 1u);
            EXPECT_EQ(ReadBytes(file), Image(Timer));
        } else {
            EXPECT_EQ(ReadBytes(file), c.bytes);
            EXPECT_STREQ(CurrentPath, "");
            EXPECT_FALSE(TopicServed(file));
            EXPECT_TRUE(IsRunning());
            // Untitled now: the next save asks for a name.
            Command(IDC_STOP);
            ASSERT_EQ(automation::FileDialogs().size(), 1u);
            EXPECT_EQ(automation::FileDialogs()[0].title, "Save As");
            EXPECT_EQ(ReadBytes(file), c.bytes);
        }
    }
}

// Exit on a file that was only looked at: the question's default is No, and the timer,
// untouched, closes without a word more.
TEST_F(TimerFiles, ExitWithReturnAtTheQuestionLeavesTheFile) {
    const std::string file = Path("notes.txt");
    const std::string text = "remember the milk\n";
    WriteBytes(file, text);
    Start(file);
    automation::ClearMessageBoxes();
    Command(IDM_EXIT);  // no answer queued: the default button, as Return gives it
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(automation::MessageBoxes()[0].answer, IDNO);
    EXPECT_TRUE(Quit());
    EXPECT_EQ(ReadBytes(file), text);
}

// A changed timer that may not replace the file asks what an untitled one asks.
TEST_F(TimerFiles, CloseAfterNoAsksAboutTheUntitledTimer) {
    const std::string file = Path("notes.txt");
    WriteBytes(file, "remember the milk\n");
    Start(file);
    Modified = 1;
    automation::ClearMessageBoxes();
    automation::AnswerMessageBoxes({IDNO, IDCANCEL});
    PostMessage(MainWindow, WM_CLOSE, 0, 0);
    Pump();
    ASSERT_EQ(automation::MessageBoxes().size(), 2u);
    EXPECT_EQ(automation::MessageBoxes()[1].text, "Save untitled timer?");
    EXPECT_TRUE(Alive());
    EXPECT_EQ(ReadBytes(file), "remember the milk\n");
}

// A timer that leaves the file it may not replace lets go of it: another copy may open
// it, and Save As onto it asks as for any other existing file.
TEST_F(TimerFiles, TimerThatKeepsNoFileLetsGoOfIt) {
    const std::string file = Path("l700.KBX");
    const std::string text(700, 'x');
    WriteBytes(file, text);
    Start(file);
    EXPECT_FALSE(ClaimHolder(file).Held());
    automation::ClearMessageBoxes();
    automation::AnswerMessageBoxes({IDNO});
    Command(IDC_START);
    EXPECT_STREQ(CurrentPath, "");
    EXPECT_TRUE(ClaimHolder(file).Held());
    automation::ClearMessageBoxes();
    automation::AnswerFileDialogs({file, std::nullopt});
    automation::AnswerMessageBoxes({IDNO});
    Command(IDM_SAVEAS);
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(automation::MessageBoxes()[0].text, file + " already exists.\nReplace it?");
    EXPECT_EQ(ReadBytes(file), text);
    EXPECT_STREQ(CurrentPath, "");
}

// Save As that chose another file's name, then took it back (No to replacing it, then
// Cancel), saves under the old name as the file it was: one that is not a timer file
// still asks before it is replaced.
TEST_F(TimerFiles, SaveAsTakenBackKeepsTheFileAsItWas) {
    const std::string file = Path("notes.txt"), other = Path("other.KBX");
    const std::string text = "remember the milk\n";
    WriteBytes(file, text);
    WriteBytes(other, Image(Titled("Other")));
    Start(file);
    automation::ClearMessageBoxes();
    automation::AnswerFileDialogs({other, std::nullopt});
    automation::AnswerMessageBoxes({IDNO, IDNO});  // do not replace other; do not replace the text
    Command(IDM_SAVEAS);
    ASSERT_EQ(automation::MessageBoxes().size(), 2u);
    EXPECT_EQ(automation::MessageBoxes()[0].text, other + " already exists.\nReplace it?");
    EXPECT_EQ(automation::MessageBoxes()[1].text,
              file + " is not a timer file (" + std::to_string(text.size()) + " bytes).\nReplace it with this timer?");
    EXPECT_EQ(ReadBytes(file), text);
    EXPECT_EQ(ReadBytes(other), Image(Titled("Other")));
}

// Bytes after a text's NUL are kept; only a text with no NUL at all loses its last byte.
TEST_F(TimerFiles, LoadAndSaveOfAForeignRecordIsByteIdentical) {
    TimerRecord record = Titled("Design");
    std::memset(record.Title + 7, 'T', sizeof record.Title - 7);
    std::strcpy(record.LogFileName, "");
    std::memset(record.LogFileName + 1, 'L', sizeof record.LogFileName - 1);
    std::strcpy(record.Task, "review");
    std::memset(record.Task + 7, 'K', sizeof record.Task - 7);
    const std::string image = Image(record);
    WriteBytes(Path("job.KBX"), image);
    Start(Path("job.KBX"));
    EXPECT_STREQ(Timer.Title, "Design");
    Command(IDM_SAVE);
    EXPECT_EQ(ReadBytes(Path("job.KBX")), image);
}

// A pipe in the timer file's place is refused at once, at start-up and by File Open.
TEST_F(TimerFiles, PipeIsRefusedWithoutWaiting) {
    const std::string pipe = Path("pipe.KBX");
    mkfifo(pipe.c_str(), 0600);
    Start(pipe);
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(automation::MessageBoxes()[0].text, pipe + " could not be read.\nIt is not a regular file");
    EXPECT_STREQ(CurrentPath, "");
    EXPECT_FALSE(TopicServed(pipe));

    const std::string job = Path("job.KBX");
    WriteBytes(job, Image(Titled("Job")));
    automation::AnswerFileDialogs({job, pipe});
    Command(IDM_OPEN);
    automation::ClearMessageBoxes();
    Command(IDM_OPEN);
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(automation::MessageBoxes()[0].text, pipe + " could not be read.\nIt is not a regular file");
    EXPECT_STREQ(CurrentPath, job.c_str());
    EXPECT_TRUE(TopicServed(job));
    EXPECT_STREQ(Timer.Title, "Job");
}

// The file is swapped while the timer is open: the save is refused and reported with
// the core's reason (each way of swapping it: tests/core), the timer runs on, and Save
// As to another name still saves.
TEST_F(TimerFiles, SaveOverASwappedFileIsReportedAndSaveAsStillSaves) {
    const std::string job = Path("job.KBX"), bashrc = Path("bashrc");
    const std::string secret = "export PATH=/usr/bin\n";
    WriteBytes(job, Image(Titled("Job")));
    WriteBytes(bashrc, secret);
    Start(job);
    unlink(job.c_str());
    EXPECT_EQ(0, symlink(bashrc.c_str(), job.c_str()));
    automation::ClearMessageBoxes();
    Command(IDC_START);
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(automation::MessageBoxes()[0].text,
              job + " could not be saved.\nThe file has been replaced by a symbolic link");
    EXPECT_EQ(ReadBytes(bashrc), secret);
    EXPECT_TRUE(IsRunning());

    automation::AnswerFileDialogs({Path("saved.KBX")});
    Command(IDM_SAVEAS);
    EXPECT_EQ(RecordIn(Path("saved.KBX")).Running, 1);
}

// The start-up name becomes the timer's, and is served, only with the file read or Yes
// to its creation. (The end of the session during the question: tests/e2e.)
TEST_F(TimerFiles, StartUpNameIsTheTimersOnlyOnceReadOrAgreed) {
    struct Case {
        const char* name;
        bool exists;
        int answer;
        bool named;
    };
    const Case cases[] = {
        {"read", true, 0, true},
        {"missing, Yes", false, IDYES, true},
        {"missing, No", false, IDNO, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const std::string job = Path("job.KBX");
        if (c.exists) WriteBytes(job, Image(Titled("Job")));
        automation::AnswerMessageBoxes({c.answer});
        Start(job);
        EXPECT_STREQ(CurrentPath, c.named ? job.c_str() : "");
        EXPECT_EQ(TopicServed(job), c.named);
        EXPECT_EQ(Exists(job), c.exists);
    }
}

}  // namespace
