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
#include "program_fixture.h"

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

TEST_F(GermanDesktopTest, AmountsUseThePoint) {
    Timer.HourlyRate = 45.0;
    std::string shown;
    Run(RunRateDialog, [&](HWND dialog) {
        shown = ItemText(dialog, IDD_RATE);
        SetDlgItemText(dialog, IDD_RATE, "");
        automation::TypeText(GetDlgItem(dialog, IDD_RATE), "12.5");
        ClickItem(dialog, IDOK);
    });
    EXPECT_EQ(shown, "45.00");
    EXPECT_DOUBLE_EQ(Timer.HourlyRate, 12.5);

    Timer.AddIn = 1.0;
    Run(RunAddInDialog, [&](HWND dialog) {
        SetDlgItemText(dialog, IDD_ADDINAMOUNT, "2.25");
        ClickItem(dialog, IDOK);
    });
    EXPECT_DOUBLE_EQ(Timer.AddIn, 3.25);
}

TEST_F(GermanDesktopTest, TheLogSpeaksItsOwnLanguage) {
    setenv("TZ", "UTC0", 1);
    tzset();
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kbx-locale-" + std::to_string(getpid()) + ".log");
    std::filesystem::remove(path);
    lstrcpy(Timer.LogFileName, path.string().c_str());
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
