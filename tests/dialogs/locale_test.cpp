// Runs in its own process: the desktop's locale must be in force before the toolkit
// starts, as it is for a user whose desktop speaks German.
#include <unistd.h>

#include <locale.h>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "dialogs/dialogs.h"
#include "log/log.h"
#include "support/program_fixture.h"
#include "support/temp_folder.h"

namespace {

const char* const kLocale = "de_DE.UTF-8";

class GermanDesktopTest : public ProgramTest {
protected:
    // Runs once before the first test's SetUp, so the variable is already in place when
    // ProgramTest::SetUp is called.
    static void SetUpTestSuite() { setenv("LC_ALL", kLocale, 1); }
    void SetUp() override {
        // Asks for the locale without switching the process to it. A machine that lacks it skips
        // the test, and a skip in SetUp keeps the test body from running.
        locale_t probe = newlocale(LC_ALL_MASK, kLocale, locale_t{});
        if (!probe) GTEST_SKIP() << kLocale << " is not installed";
        freelocale(probe);
        ProgramTest::SetUp();
        // A null second argument only queries the current setting, so this confirms that the base
        // set-up really adopted the German locale.
        if (std::string(std::setlocale(LC_TIME, nullptr)) != kLocale) GTEST_SKIP() << "the locale did not take";
    }
};

// The money fields speak the desktop's number format: the comma is the decimal point
// and the point its grouping mark. The record keeps the number itself.
TEST_F(GermanDesktopTest, AmountFieldsTakeTheDecimalComma) {
    struct Case {
        const char* typed;
        const char* kept;
        double stored;
    };
    const Case cases[] = {{"85,50", "85,50", 85.5}, {"1.234,50", "1.234,50", 1234.5}, {"12a,5", "12,5", 12.5}};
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

// The locale the program reads its number format from, for one case: the desktop's
// settings are read afresh at each use. A locale the machine lacks is made in a folder
// of the test's own where localedef can; nullopt when it cannot be had.
class DesktopLocale {
public:
    explicit DesktopLocale(const std::string& name) : name_(name) {
        if (!Installed()) {
            const std::string base = name.substr(0, name.find('.'));
            const std::string command = "localedef -i " + base + " -f UTF-8 " + folder_.path() + "/" + name +
                                        " >/dev/null 2>&1";
            if (std::system(command.c_str()) == 0) {
                setenv("LOCPATH", folder_.path().c_str(), 1);
                madeHere_ = true;
            }
        }
        usable_ = Installed();
        if (usable_) setenv("LC_ALL", name.c_str(), 1);
    }
    ~DesktopLocale() {
        if (madeHere_) unsetenv("LOCPATH");
        setenv("LC_ALL", kLocale, 1);
    }
    bool usable() const { return usable_; }

private:
    bool Installed() const {
        locale_t probe = newlocale(LC_ALL_MASK, name_.c_str(), locale_t{});
        if (probe) freelocale(probe);
        return probe != locale_t{};
    }
    std::string name_;
    TempFolder folder_;
    bool madeHere_ = false;
    bool usable_ = false;
};

// A text that cannot be a grouped number reads its point as the decimal point: a
// pasted English amount never bills a hundred times over. The frequency takes digits
// and the point, in every locale; its point ends the number.
TEST_F(GermanDesktopTest, NumbersAreReadByTheDesktopsFormat) {
    struct Case {
        const char* locale;
        int (*opener)(HWND);
        int field;
        const char* typed;
        const char* shown;
        double stored;
    };
    const Case cases[] = {
        {"en_US.UTF-8", RunRateDialog, IDD_RATE, "85.50", "85.50", 85.5},
        {"en_US.UTF-8", RunRateDialog, IDD_RATE, "1,234.50", "1234.50", 1234.5},
        {"en_US.UTF-8", RunRateDialog, IDD_RATE, "1.234", "1.234", 1.234},
        {"en_US.UTF-8", RunRateDialog, IDD_RATE, "85,50", "8550", 8550.0},
        {"en_US.UTF-8", RunFrequencyDialog, IDD_FREQUENCY, "1.5", "1.5", 1},
        {"de_DE.UTF-8", RunRateDialog, IDD_RATE, "85.50", "85.50", 85.5},
        {"de_DE.UTF-8", RunRateDialog, IDD_RATE, "85,50", "85,50", 85.5},
        {"de_DE.UTF-8", RunRateDialog, IDD_RATE, "1.234,50", "1.234,50", 1234.5},
        {"de_DE.UTF-8", RunRateDialog, IDD_RATE, "1.234", "1.234", 1234.0},
        {"de_DE.UTF-8", RunRateDialog, IDD_RATE, "1.2345", "1.2345", 1.2345},
        {"de_DE.UTF-8", RunRateDialog, IDD_RATE, ".500", ".500", 0.5},
        {"de_DE.UTF-8", RunFrequencyDialog, IDD_FREQUENCY, "1.5", "1.5", 1},
        {"de_DE.UTF-8", RunFrequencyDialog, IDD_FREQUENCY, "1,5", "15", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.locale << ": " << c.typed);
        DesktopLocale locale(c.locale);
        if (!locale.usable()) {
            std::cout << "[  SKIPPED ] " << c.locale << " is not installed and could not be made\n";
            continue;
        }
        Timer.HourlyRate = 45.0;
        Timer.Frequency = 100;
        std::string shown;
        Run(c.opener, [&](HWND dialog) {
            SetDlgItemText(dialog, c.field, "");
            automation::TypeText(GetDlgItem(dialog, c.field), c.typed);
            shown = ItemText(dialog, c.field);
            ClickItem(dialog, IDOK);
        });
        EXPECT_EQ(shown, c.shown);
        if (c.field == IDD_FREQUENCY)
            EXPECT_EQ(Timer.Frequency, static_cast<LONG>(c.stored));
        else
            EXPECT_DOUBLE_EQ(Timer.HourlyRate, c.stored);
    }
}

TEST_F(GermanDesktopTest, OpenThenOkChangesNoAmount) {
    Timer.HourlyRate = 85.5;
    Timer.InitialValue = 1234.5;
    // The dialog writes the amounts as text and reads them back on OK. If the two directions
    // disagreed about the decimal mark, 85,50 could come back as 85.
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
