// Idle and sleep detection: the question on return, each answer as the record, the
// log, the window, the clipboard and DDE see it afterwards, and the user's setting.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

#include "log/log.h"
#include "core/charges.h"
#include "core/idle_setting.h"
#include "dialogs/clipboard.h"
#include "support/app_fixture.h"

namespace {

// 13:47:00 UTC, on a whole minute, so the question's times read plainly.
constexpr LONG kStart = 1'000'020;

class IdleDetection : public TimerApp {
protected:
    void SetUp() override {
        TimerApp::SetUp();
        setenv("TZ", "UTC0", 1);
        tzset();
        automation::SetIdleSeconds(0);
        automation::SetClock(kStart);
    }
    void TearDown() override {
        automation::UseDesktopIdleTime();
        TimerApp::TearDown();
        unsetenv("TZ");
        tzset();
    }

    std::string Profile() const { return Path("config/kobaltix/kobaltix.ini"); }
    void WriteProfile(const std::string& text) {
        mkdir(Path("config").c_str(), 0700);
        mkdir(Path("config/kobaltix").c_str(), 0700);
        WriteBytes(Profile(), text);
    }

    // A named, logging timer at 36.00 an hour (a cent a second), asking after a minute,
    // started at kStart.
    void StartLoggingTimer(const std::string& profile = "[Idle]\nAsk=1\nMinutes=1\n") {
        WriteProfile(profile);
        automation::AnswerMessageBoxes({IDYES});
        Start(Path("job"));
        automation::ClearMessageBoxes();
        file = Path("job.KBX");
        log = Path("job.log");
        Timer.HourlyRate = 36.0;
        Timer.LoggingOn = 1;
        std::strcpy(Timer.LogFileName, log.c_str());
        TrustLogPath(Timer.LogFileName);
        Command(IDC_START);
    }

    // A tick at each step of the clock up to `until`, the session idle since `awayAt`
    // and back at `backAt` (0: not yet).
    void TicksUntil(LONG until, LONG awayAt, LONG backAt = 0) {
        for (LONG now = GetCalendarTime() + 30; now <= until; now += 30) {
            automation::SetClock(now);
            LONG idle = now < awayAt ? 0 : (backAt && now >= backAt ? now - backAt : now - awayAt);
            automation::SetIdleSeconds(idle);
            SendMessage(MainWindow, WM_TIMER, TICK_TIMER, 0);
            Pump();
        }
    }

    // Takes the question when it opens: its text and last button, then the answer.
    void AnswerQuestion(int button) {
        automation::OnNextDialog([this, button](HWND dialog) {
            char text[128];
            GetDlgItemText(dialog, IDD_AWAYTEXT, text, sizeof text);
            questionText = text;
            GetDlgItemText(dialog, IDD_STOPAT, text, sizeof text);
            stopAtText = text;
            tickArmed = ArmedTickInterval() != 0;
            secondsWhileOpen = CurrentSeconds();
            if (button == IDCANCEL)
                automation::PressKey(dialog, VK_ESCAPE);
            else
                automation::Click(GetDlgItem(dialog, button));
        });
    }

    bool Painted(const std::string& text) const {
        const automation::PaintRecord* paint = LastPaint();
        if (!paint) return false;
        for (const auto& drawn : paint->texts)
            if (drawn.text == text) return true;
        return false;
    }

    std::string file, log;
    std::string questionText, stopAtText;
    bool tickArmed = false;
    LONG secondsWhileOpen = -1;
};

// Away from 13:48 (a minute in) to 14:27:10, asked and answered at the tick of 14:27:30,
// 40:30 after the start.
constexpr LONG kAway = kStart + 60, kBack = kStart + 2410, kAnswered = kStart + 2430;
constexpr const char* kStartLine = "Start\tMon Jan 12 13:47:00\t00:00:00\t$0.00\t\r\n";
constexpr const char* kStopLine = "Stop\tMon Jan 12 13:48:00\t00:01:00\t$0.60\t\r\n";

struct AnswerCase {
    const char* name;
    int button;
    LONG running;
    LONG elapsed;
    LONG startTime;
    std::string logText;
    const char* timeNow;  // the Time item and the window right after the answer
};

const AnswerCase kAnswerCases[] = {
    {"Keep", IDD_KEEP, 1, 0, kStart, kStartLine, "00:40:30"},
    {"EscapeKeeps", IDCANCEL, 1, 0, kStart, kStartLine, "00:40:30"},
    {"Discard", IDD_DISCARD, 1, 60, kAnswered,
     std::string(kStartLine) + kStopLine + "Start\tMon Jan 12 14:27:30\t00:01:00\t$0.60\t\r\n", "00:01:00"},
    {"StopAt", IDD_STOPAT, 0, 60, kStart, std::string(kStartLine) + kStopLine, "00:01:00"},
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class IdleAnswer : public IdleDetection, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(IdleAnswer, LeavesOneStoryEverywhere) {
    const AnswerCase& c = GetParam();
    StartLoggingTimer();
    AnswerQuestion(c.button);
    TicksUntil(kAnswered, kAway, kBack);

    EXPECT_EQ(questionText, "You were away from 13:48 to 14:27 (39 minutes).");
    EXPECT_EQ(stopAtText, "Stop at &13:48");
    EXPECT_TRUE(tickArmed) << "the timer stopped while the question was open";
    EXPECT_EQ(secondsWhileOpen, 2430);
    TimerRecord saved = RecordIn(file);
    EXPECT_EQ(saved.Running, c.running);
    EXPECT_EQ(saved.Elapsed, c.elapsed);
    EXPECT_EQ(saved.StartTime, c.startTime);
    EXPECT_EQ(ReadBytes(log), c.logText);
    EXPECT_EQ(RequestItem(file, "Time"), c.timeNow);
    EXPECT_EQ(ArmedTickInterval() != 0, c.running == 1);
    EXPECT_EQ(IsWindowEnabled(StopButton) != 0, c.running == 1);
    Pump();
    EXPECT_TRUE(Painted(c.timeNow)) << "the window shows another time";
    CopyToClipboard(MainWindow);
    EXPECT_EQ(automation::ClipboardData("text/plain").value_or(""), c.elapsed == 0 ? " 24.30" : "  0.60");
}

INSTANTIATE_TEST_SUITE_P(Answers, IdleAnswer, ::testing::ValuesIn(kAnswerCases),
                         [](const ::testing::TestParamInfo<AnswerCase>& param) { return param.param.name; });

// Idle shorter than the setting is work; no question opens.
TEST_F(IdleDetection, ShortIdleOrAskingOffAsksNothing) {
    struct {
        const char* name;
        const char* profile;
        LONG awayAt;
    } cases[] = {
        {"short idle", "[Idle]\nAsk=1\nMinutes=45\n", kAway},
        {"asking off", "[Idle]\nAsk=0\nMinutes=1\n", kAway},
        {"no setting", "", kAway},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        StartLoggingTimer(c.profile);
        automation::OnNextDialog([](HWND) {});
        TicksUntil(kAnswered, c.awayAt, kBack);
        EXPECT_EQ(automation::DropDialogHandlers(), 1) << "a question opened";
        EXPECT_EQ(ReadBytes(log), kStartLine);
    }
}

// The desktop is asked only when the idle time can have reached the setting, at least
// once a minute, and every few seconds while the user is away.
TEST_F(IdleDetection, TheDesktopIsAskedOnlyWhenTheIdleTimeCanHaveReachedTheSetting) {
    StartLoggingTimer("[Idle]\nAsk=1\nMinutes=2\n");
    struct Stretch {
        const char* what;
        LONG ticks;  // a second each
        LONG idle;   // at the first tick
        bool growing;
        int queries;
    } stretches[] = {
        // The first tick begins the watch; then a minute apart.
        {"working", 120, 0, false, 2},
        // 101 s idle at the next question: 19 s later the setting is reached, and from
        // then on the user is away.
        {"leaving", 30, 100, true, 3},
        {"away", 30, 300, true, 6},
    };
    for (const Stretch& s : stretches) {
        automation::TakeIdleQueries();
        for (LONG t = 0; t < s.ticks; ++t) {
            automation::AdvanceClock(1);
            automation::SetIdleSeconds(s.idle + (s.growing ? t : 0));
            SendMessage(MainWindow, WM_TIMER, TICK_TIMER, 0);
        }
        EXPECT_EQ(automation::TakeIdleQueries(), s.queries) << s.what;
    }
}

// A tick an hour late: the machine slept. The question covers the sleep, whatever the
// minutes, and needs no idle time from the desktop.
TEST_F(IdleDetection, ASleepAsksAtTheFirstTickAfterIt) {
    StartLoggingTimer("[Idle]\nAsk=1\nMinutes=999\n");
    automation::SetIdleSeconds(std::nullopt);
    TicksUntil(kStart + 90, 0);
    AnswerQuestion(IDD_DISCARD);
    automation::SetClock(kStart + 90 + 3600);
    SendMessage(MainWindow, WM_TIMER, TICK_TIMER, 0);
    Pump();
    EXPECT_EQ(questionText, "You were away from 13:48 to 14:48 (60 minutes).");
    TimerRecord saved = RecordIn(file);
    EXPECT_EQ(saved.Running, 1);
    EXPECT_EQ(saved.Elapsed, 90);
    EXPECT_EQ(saved.StartTime, kStart + 3690);
    EXPECT_EQ(ReadBytes(log), std::string(kStartLine) + "Stop\tMon Jan 12 13:48:30\t00:01:30\t$0.90\t\r\n" +
                                  "Start\tMon Jan 12 14:48:30\t00:01:30\t$0.90\t\r\n");
}

// A return noticed while another dialog of the timer is open asks once that one is
// closed, about the same away time.
TEST_F(IdleDetection, TheQuestionWaitsForAnotherOpenDialog) {
    StartLoggingTimer();
    automation::OnNextDialog([this](HWND) { TicksUntil(kAnswered, kAway, kBack); });
    AnswerQuestion(IDD_STOPAT);
    Command(IDM_FREQUENCY);
    EXPECT_TRUE(questionText.empty()) << "a question opened over the other dialog";
    automation::AdvanceClock(30);
    SendMessage(MainWindow, WM_TIMER, TICK_TIMER, 0);
    Pump();
    EXPECT_EQ(questionText, "You were away from 13:48 to 14:27 (39 minutes).");
    EXPECT_EQ(ReadBytes(log), std::string(kStartLine) + kStopLine);
}

// A timer loaded running counts the hours it was closed, as it always has: the first
// tick only begins the watch.
TEST_F(IdleDetection, TheFirstTickAfterAStartIsNoSleep) {
    StartLoggingTimer();
    automation::OnNextDialog([](HWND) {});
    automation::SetClock(kStart + 3600);
    SendMessage(MainWindow, WM_TIMER, TICK_TIMER, 0);
    Pump();
    EXPECT_EQ(automation::DropDialogHandlers(), 1) << "a question opened";
}

// Times at the ends of their 32-bit range, from a record or the clock, count as the
// record's arithmetic says (wrapping, never undefined): the ticks, the watch, the
// window and the stop agree, whatever the question asked and was answered.
TEST_F(IdleDetection, TimesAtTheEndsOfTheirRangeCountAsTheRecordSays) {
    enum Field { START_TIME, ELAPSED, CLOCK, IDLE };
    const LONG values[] = {INT32_MIN, INT32_MAX, 0, -1};
    auto plus = [](LONG t, LONG s) { return static_cast<LONG>(static_cast<uint32_t>(t) + static_cast<uint32_t>(s)); };
    for (Field field : {START_TIME, ELAPSED, CLOCK, IDLE}) {
        for (LONG value : values) {
            SCOPED_TRACE(std::to_string(field) + ": " + std::to_string(value));
            TearDown();
            SetUp();
            WriteProfile("[Idle]\nAsk=1\nMinutes=1\n");
            TimerRecord record = DefaultRecord();
            std::strcpy(record.Title, "Limits");
            record.ShowCommand = SW_SHOWNORMAL;
            record.HourlyRate = 36.0;
            record.Running = 1;
            record.StartTime = field == START_TIME ? value : kStart;
            record.Elapsed = field == ELAPSED ? value : 60;
            const std::string path = Path("limits.KBX");
            WriteBytes(path, Image(record));
            LONG now = field == CLOCK ? value : kStart + 100;
            const LONG idle = field == IDLE ? value : 0;
            automation::SetClock(now);
            automation::SetIdleSeconds(idle);
            Start(path);
            for (int tick = 0; tick < 4; ++tick) {
                automation::OnNextDialog([](HWND dialog) { automation::Click(GetDlgItem(dialog, IDD_KEEP)); });
                now = plus(now, tick == 2 ? 7200 : 30);  // the third is a sleep
                automation::SetClock(now);
                SendMessage(MainWindow, WM_TIMER, TICK_TIMER, 0);
                Pump();
                automation::DropDialogHandlers();
            }
            ASSERT_TRUE(IsRunning());
            const LONG expected =
                static_cast<LONG>(static_cast<uint32_t>(now) - static_cast<uint32_t>(record.StartTime) +
                                  static_cast<uint32_t>(record.Elapsed));
            EXPECT_EQ(CurrentSeconds(), expected);
            char text[ELAPSED_TEXT_SIZE];
            FormatElapsed(expected, text, sizeof text);
            EXPECT_TRUE(Painted(text)) << text;
            Command(IDC_STOP);
            EXPECT_EQ(RecordIn(path).Elapsed, expected);
            EXPECT_EQ(RecordIn(path).Running, 0);
        }
    }
}

// Another copy turns asking on while this one runs: the next checks read it, and the
// question comes as if it had been on all along.
TEST_F(IdleDetection, ASettingChangedByAnotherCopyIsReadAtTheNextCheck) {
    StartLoggingTimer("[Idle]\nAsk=0\nMinutes=1\n");
    TicksUntil(kStart + 30, kAway);
    WriteProfile("[Idle]\nAsk=1\nMinutes=1\n");
    AnswerQuestion(IDD_KEEP);
    TicksUntil(kAnswered, kAway, kBack);
    EXPECT_EQ(questionText, "You were away from 13:48 to 14:27 (39 minutes).");
}

// The dialog shows the setting as it is now, and OK writes only what its user changed:
// what another copy wrote meanwhile stays.
TEST_F(IdleDetection, TheDialogShowsTheSettingAfreshAndWritesOnlyWhatChanged) {
    WriteProfile("[Idle]\nAsk=0\nMinutes=15\n");
    Start("");
    WriteProfile("[Idle]\nAsk=1\nMinutes=15\n");
    UINT shownAsk = 2;
    automation::OnNextDialog([&](HWND dialog) {
        shownAsk = IsDlgButtonChecked(dialog, IDD_IDLEASK);
        WriteProfile("[Idle]\nAsk=0\nMinutes=15\n");  // another copy turns it off again
        SetDlgItemText(dialog, IDD_IDLEMINUTES, "");
        automation::TypeText(GetDlgItem(dialog, IDD_IDLEMINUTES), "30");
        automation::Click(GetDlgItem(dialog, IDOK));
    });
    Command(IDM_IDLE);
    EXPECT_EQ(shownAsk, 1u);
    EXPECT_EQ(ReadBytes(Profile()), "[Idle]\nAsk=0\nMinutes=30\n");

    automation::OnNextDialog([](HWND dialog) { automation::Click(GetDlgItem(dialog, IDOK)); });
    WriteProfile("[Idle]\nAsk=1\nMinutes=5\n");
    Command(IDM_IDLE);
    EXPECT_EQ(ReadBytes(Profile()), "[Idle]\nAsk=1\nMinutes=5\n") << "OK without a change writes nothing";
}

// A timer saved running at 18:00 and opened again the next morning was closed for the
// night: with asking on, the first check asks about the time since its last save, as
// about idle time; without, or after a shorter close, the closed time counts.
TEST_F(IdleDetection, ATimerClosedWhileRunningAsksAboutTheTimeItWasClosed) {
    constexpr LONG kStarted = kStart - 3600, kSaved = kStart, kOpened = kStart + 15 * 3600;
    struct Case {
        const char* name;
        const char* profile;
        LONG opened;
        int button;  // 0: no question
        LONG running, elapsed;
    };
    const Case cases[] = {
        {"Keep", "[Idle]\nAsk=1\nMinutes=15\n", kOpened, IDD_KEEP, 1, 0},
        {"Discard", "[Idle]\nAsk=1\nMinutes=15\n", kOpened, IDD_DISCARD, 1, 3600},
        {"StopAt", "[Idle]\nAsk=1\nMinutes=15\n", kOpened, IDD_STOPAT, 0, 3600},
        {"asking off", "[Idle]\nAsk=0\nMinutes=15\n", kOpened, 0, 1, 0},
        {"closed for less than the minutes", "[Idle]\nAsk=1\nMinutes=15\n", kSaved + 10 * 60, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        WriteProfile(c.profile);
        TimerRecord record = DefaultRecord();
        record.Running = 1;
        record.StartTime = kStarted;
        record.HourlyRate = 36.0;
        file = Path("night.KBX");
        WriteBytes(file, Image(record));
        const timespec saved[2] = {{kSaved, 0}, {kSaved, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), saved, 0), 0);
        automation::SetClock(c.opened);
        automation::SetIdleSeconds(0);
        questionText.clear();
        if (c.button) AnswerQuestion(c.button);
        Start(file);
        Pump();
        if (c.button) {
            EXPECT_EQ(questionText, "You were away from 13:47 to 04:47 (900 minutes).");
        } else {
            EXPECT_EQ(automation::DropDialogHandlers(), 0);
            EXPECT_EQ(questionText, "");
        }
        EXPECT_EQ(Timer.Running, c.running);
        EXPECT_EQ(Timer.Elapsed, c.elapsed);
        EXPECT_EQ(CurrentSeconds(), c.button == IDD_KEEP || !c.button ? c.opened - kStarted : 3600);
    }
}

struct ProfileCase {
    const char* name;
    std::string text;
    WORD ask;
    WORD minutes;
};

TEST_F(IdleDetection, AMissingOrDamagedSettingReadsAsTheDefaults) {
    const ProfileCase cases[] = {
        {"missing", "", 0, 15},
        {"written", "[Idle]\nAsk=1\nMinutes=7\n", 1, 7},
        {"other case and CR LF", "[idle]\r\n ask = 1 \r\nMINUTES=7\r\n", 1, 7},
        {"another section", "[Other]\nAsk=1\nMinutes=7\n", 0, 15},
        {"not numbers", "[Idle]\nAsk=yes\nMinutes=12abc\n", 0, 15},
        {"out of range", "[Idle]\nAsk=2\nMinutes=0\n", 0, 15},
        {"too many minutes", "[Idle]\nAsk=1\nMinutes=1000\n", 1, 15},
        {"huge number", "[Idle]\nAsk=1\nMinutes=99999999999999999999\n", 1, 15},
        {"binary", std::string("\0\xff[Idle\n\x01=\x02\n", 12), 0, 15},
    };
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text.empty())
            std::remove(Profile().c_str());
        else
            WriteProfile(c.text);
        LoadIdleSetting();
        EXPECT_EQ(IdleAsk, c.ask);
        EXPECT_EQ(IdleMinutes, c.minutes);
    }
}

TEST_F(IdleDetection, TheDialogWritesTheSettingAndKeepsTheRest) {
    WriteProfile("; mine\n[Other]\nKey=value\n");
    Start("");
    automation::OnNextDialog([](HWND dialog) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDD_IDLEASK)));
        automation::Click(GetDlgItem(dialog, IDD_IDLEASK));
        automation::TypeText(GetDlgItem(dialog, IDD_IDLEMINUTES), "4x5.");
        char text[8];
        GetDlgItemText(dialog, IDD_IDLEMINUTES, text, sizeof text);
        EXPECT_STREQ(text, "45");
        automation::Click(GetDlgItem(dialog, IDOK));
    });
    Command(IDM_IDLE);
    EXPECT_EQ(ReadBytes(Profile()), "; mine\n[Other]\nKey=value\n\n[Idle]\nAsk=1\nMinutes=45\n");
    struct stat st;
    ASSERT_EQ(stat(Profile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(IdleAsk, 1);
    EXPECT_EQ(IdleMinutes, 45);
    EXPECT_EQ(Modified, 0) << "the setting is the user's, not the timer's";
}

// No minutes, or none at all, keeps the dialog open with a message; nothing is written.
TEST_F(IdleDetection, MinutesOutOfRangeAreRefused) {
    Start("");
    automation::OnNextDialog([](HWND dialog) {
        SetDlgItemText(dialog, IDD_IDLEMINUTES, "0");
        automation::Click(GetDlgItem(dialog, IDOK));
        EXPECT_EQ(automation::ActiveModal(), dialog);
        automation::Click(GetDlgItem(dialog, IDCANCEL));
    });
    Command(IDM_IDLE);
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_EQ(MessageTexts()[0], "Enter the minutes as a number from 1 to 999.");
    EXPECT_FALSE(Exists(Profile()));
}

// Offscreen there is no desktop to ask: the check box is disabled, a line says why,
// and OK keeps the stored choice to ask.
TEST_F(IdleDetection, NoIdleSourceDisablesTheCheckBox) {
    automation::UseDesktopIdleTime();
    ASSERT_EQ(GetIdleSeconds(), -1);
    WriteProfile("[Idle]\nAsk=1\nMinutes=20\n");
    Start("");
    std::string line;
    automation::OnNextDialog([&line](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDD_IDLEASK)));
        char text[80];
        GetDlgItemText(dialog, IDD_IDLENOSOURCE, text, sizeof text);
        line = text;
        automation::Click(GetDlgItem(dialog, IDOK));
    });
    Command(IDM_IDLE);
    EXPECT_EQ(line, "Idle time cannot be read on this desktop.");
    EXPECT_EQ(ReadBytes(Profile()), "[Idle]\nAsk=1\nMinutes=20\n");
}

}  // namespace
