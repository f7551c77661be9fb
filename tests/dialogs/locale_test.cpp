// Runs in its own process: the desktop's locale must be in force before the toolkit
// starts, as it is for a user whose desktop speaks German.
#include <unistd.h>

#include <locale.h>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dialogs/dialogs.h"
#include "log/log.h"
#include "support/program_fixture.h"

namespace {

const char* const kLocale = "de_DE.UTF-8";

class GermanDesktopTest : public ProgramTest {
protected:
    static void SetUpTestSuite() { setenv("LC_ALL", kLocale, 1); }
    void SetUp() override {
        locale_t probe = newlocale(LC_ALL_MASK, kLocale, locale_t{});
        if (!probe) GTEST_SKIP() << kLocale << " is not installed";
        freelocale(probe);
        ProgramTest::SetUp();
        if (std::string(std::setlocale(LC_TIME, nullptr)) != kLocale) GTEST_SKIP() << "the locale did not take";
    }
};

// The money fields speak the desktop's number format: the comma is the decimal point
// and the point, its grouping mark, goes. The record keeps the number itself.
TEST_F(GermanDesktopTest, AmountFieldsTakeTheDecimalComma) {
    struct Case {
        const char* typed;
        const char* kept;
        double stored;
    };
    const Case cases[] = {{"85,50", "85,50", 85.5}, {"1.234,50", "1234,50", 1234.5}, {"12.5", "125", 125.0}};
    for (const Case& c : cases) {
        Timer.HourlyRate = 45.0;
        std::string shown, kept;
        Run(RunRateDialog, [&](HWND dialog) {
            shown = ItemText(dialog, IDD_RATE);
            SetDlgItemText(dialog, IDD_RATE, "");
            automation::TypeText(GetDlgItem(dialog, IDD_RATE), c.typed);
            kept = ItemText(dialog, IDD_RATE);
            ClickItem(dialog, IDOK);
        });
        EXPECT_EQ(shown, "45,00");
        EXPECT_EQ(kept, c.kept) << c.typed;
        EXPECT_DOUBLE_EQ(Timer.HourlyRate, c.stored) << c.typed;
    }

    std::string addInShown;
    Timer.AddIn = 1.0;
    Run(RunAddInDialog, [&](HWND dialog) {
        addInShown = ItemText(dialog, IDD_ADDINAMOUNT);
        SetDlgItemText(dialog, IDD_ADDINAMOUNT, "");
        automation::TypeText(GetDlgItem(dialog, IDD_ADDINAMOUNT), "-2,25");
        ClickItem(dialog, IDOK);
    });
    EXPECT_EQ(addInShown, "0,00");
    EXPECT_DOUBLE_EQ(Timer.AddIn, -1.25);
}

TEST_F(GermanDesktopTest, OpenThenOkChangesNoAmount) {
    Timer.HourlyRate = 85.5;
    Timer.InitialValue = 1234.5;
    Run(RunRateDialog, [&](HWND dialog) { ClickItem(dialog, IDOK); });
    EXPECT_DOUBLE_EQ(Timer.HourlyRate, 85.5);
    EXPECT_DOUBLE_EQ(Timer.InitialValue, 1234.5);
}

TEST_F(GermanDesktopTest, TheLogSpeaksItsOwnLanguage) {
    setenv("TZ", "UTC0", 1);
    tzset();
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kbx-locale-" + std::to_string(getpid()) + ".log");
    std::filesystem::remove(path);
    lstrcpy(Timer.LogFileName, path.string().c_str());
    TrustLogPath(Timer.LogFileName);
    Timer.LoggingOn = 1;
    Timer.Elapsed = 3600;
    Timer.HourlyRate = 45.5;
    automation::SetClock(1646143509);  // Tuesday 1 March 2022, 14:05:09 UTC
    LogEvent("Stop");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    std::filesystem::remove(path);
    EXPECT_EQ(contents.str(), "Stop\tTue Mar 01 14:05:09\t01:00:00\t$45.50\t\r\n");
}

}  // namespace
