// A foreign timer file's log path is asked about where a timer is loaded: at start-up
// and at File Open, before any line is written.
#include <cstring>
#include <string>

#include "support/app_fixture.h"

namespace {

class LoadedLogPath : public TimerApp {
protected:
    std::string Foreign(const std::string& name, const std::string& log) {
        TimerRecord record = DefaultRecord();
        std::strcpy(record.Title, "Foreign");
        std::strcpy(record.LogFileName, log.c_str());
        record.LoggingOn = 1;
        record.ResetLogOnReset = 1;
        const std::string file = Path(name);
        WriteBytes(file, Image(record));
        return file;
    }
    size_t Questions() const {
        size_t asked = 0;
        for (const std::string& text : MessageTexts())
            if (text.starts_with("This timer appends its activity log to\n" + victim_ + "\n")) ++asked;
        return asked;
    }
    void SetUp() override {
        TimerApp::SetUp();
        victim_ = Path("victim");
        WriteBytes(victim_, "precious\n");
    }
    std::string victim_;
};

TEST_F(LoadedLogPath, NoAtStartUpKeepsTheFileAndTheSavedRecordLogsNothing) {
    const std::string file = Foreign("job.KBX", victim_);
    Start(file);  // the question takes its default button, No
    EXPECT_EQ(Questions(), 1u);
    Command(IDC_START);
    Command(IDC_STOP);
    automation::AnswerMessageBoxes({IDOK});
    Command(IDM_RESET);
    EXPECT_EQ(ReadBytes(victim_), "precious\n");
    PostMessage(MainWindow, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_EQ(RecordIn(file).LoggingOn, 0);
    EXPECT_EQ(RecordIn(file).ResetLogOnReset, 0);
}

TEST_F(LoadedLogPath, FileOpenAsksBeforeTheFirstLine) {
    const std::string first = Foreign("first.KBX", "");
    const std::string second = Foreign("second.KBX", victim_);
    Start(first);
    automation::ClearMessageBoxes();
    automation::AnswerFileDialogs({second});
    automation::AnswerMessageBoxes({IDYES});
    Command(IDM_OPEN);
    EXPECT_EQ(Questions(), 1u);
    Command(IDC_START);
    EXPECT_EQ(ReadBytes(victim_), "precious\n");  // Yes, but it is no log
    const std::string log = Path("job.log");
    WriteBytes(log, "");
    const std::string third = Foreign("third.KBX", log);
    automation::AnswerFileDialogs({third});
    automation::AnswerMessageBoxes({IDYES});
    Command(IDM_OPEN);
    Command(IDC_START);
    EXPECT_TRUE(ReadBytes(log).starts_with("Start\t"));

    // Asked once: the same file opened again goes straight on.
    automation::ClearMessageBoxes();
    automation::AnswerFileDialogs({third});
    Command(IDM_OPEN);
    EXPECT_TRUE(MessageTexts().empty());
}

}  // namespace
