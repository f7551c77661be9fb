/*
 * Checks what CopyToClipboard puts on the clipboard and how the copy set-up dialog chooses the
 * figure. Timer.CopySelection joins the two halves: the dialog stores it, and the copy uses it to
 * pick time, cost, add-in or total. A copy offers the figure as plain text and, when CurrentPath
 * names a file, a DDE link made of service, topic and item. The tests fill the global record and
 * path first, then read the clipboard through the automation calls.
 */
#include <optional>
#include <string>

#include "dialogs/clipboard.h"
#include "dialogs/dialogs.h"
#include "support/program_fixture.h"

namespace {

class ClipboardTest : public ProgramTest {
protected:
    // The figures expected below come from these values: 3725 seconds are 01:02:05, and at 100 an
    // hour they cost 103.4722, which is shown as 103.48 because a part of a cent counts up. With
    // the add-in of 2.50 the total is 105.98.
    void SetUp() override {
        ProgramTest::SetUp();
        Timer.Elapsed = 3725;
        Timer.HourlyRate = 100.0;
        Timer.AddIn = 2.5;
    }
    // Builds the expected link: three strings, each ended by a zero byte, and one more zero to
    // close the list. The zeros are appended as single characters because a literal holding them
    // would be cut at the first one when converted to a string.
    static std::string Link(const std::string& topic, const std::string& item) {
        return std::string("KBX") + '\0' + topic + '\0' + item + '\0' + '\0';
    }
};

TEST_F(ClipboardTest, CopiesTheChosenFigureWithItsLink) {
    struct Case {
        LONG selection;
        const char* text;
        const char* item;
    };
    const Case cases[] = {
        {0, "105.98", "Total"},
        {COPY_TIME, "01:02:05", "Time"},
        {COPY_COST, "103.48", "Cost"},
        {COPY_ADDIN, "  2.50", "AddIn"},
        {COPY_TOTAL, "105.98", "Total"},
        // Values this program never writes count as never configured.
        {1, "105.98", "Total"},
        {7, "105.98", "Total"},
        {-4, "105.98", "Total"},
    };
    lstrcpy(CurrentPath, "/home/ann/work/job.kbx");
    for (const Case& c : cases) {
        Timer.CopySelection = c.selection;
        CopyToClipboard(MainWindow);
        EXPECT_EQ(automation::ClipboardData("text/plain"), c.text) << c.selection;
        EXPECT_EQ(automation::ClipboardData("Link"), Link("/HOME/ANN/WORK/JOB.KBX", c.item)) << c.selection;
    }
}

TEST_F(ClipboardTest, TheTopicUpperCasesOnlyTheLettersAToZ) {
    // The accented letters are the bytes C3 A9 in UTF-8 and must pass unchanged; a conversion that
    // touched them would name a different file to the link's server.
    lstrcpy(CurrentPath, "/tmp/\xc3\xa9t\xc3\xa9 1_b.kbx");
    CopyToClipboard(MainWindow);
    EXPECT_EQ(automation::ClipboardData("Link"), Link("/TMP/\xc3\xa9T\xc3\xa9 1_B.KBX", "Total"));
}

TEST_F(ClipboardTest, ALongPathTravelsWholeInTheLink) {
    std::string path = "/" + std::string(250, 'd') + "/a.kbx";
    // Leaves one byte of PATH_SIZE for the zero that lstrcpy writes at the end.
    path.resize(PATH_SIZE - 1);
    lstrcpy(CurrentPath, path.c_str());
    Timer.CopySelection = COPY_ADDIN;
    CopyToClipboard(MainWindow);
    std::string topic = path;
    for (char& ch : topic)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    EXPECT_EQ(automation::ClipboardData("Link"), Link(topic, "AddIn"));
}

TEST_F(ClipboardTest, AnUntitledTimerCopiesTextAlone) {
    lstrcpy(CurrentPath, "/tmp/job.kbx");
    CopyToClipboard(MainWindow);
    // Proves that a link was there before the second copy; otherwise its absence at the end would
    // say nothing about the old one being removed.
    ASSERT_TRUE(automation::ClipboardData("Link").has_value());

    InitTimerRecord();
    CurrentPath[0] = '\0';
    CopyToClipboard(MainWindow);
    EXPECT_EQ(automation::ClipboardData("text/plain"), "  0.00");
    EXPECT_EQ(automation::ClipboardData("Link"), std::nullopt);
}

TEST_F(ClipboardTest, AmountsOfFourDigitsCarryNoLeadingBlank) {
    Timer.Elapsed = 0;
    // Amounts are padded to six characters, as in "  2.50"; 1234.50 already has seven and so gets
    // no blank.
    Timer.AddIn = 1234.5;
    CopyToClipboard(MainWindow);
    EXPECT_EQ(automation::ClipboardData("text/plain"), "1234.50");
}

TEST_F(ClipboardTest, TheFigureIsTakenAtTheMomentOfTheCopy) {
    automation::SetClock(100000);
    Timer.Elapsed = 0;
    // The stored elapsed time is zero and the clock stands 65 seconds after the start, so 00:01:05
    // can only come from working out the running time during the copy.
    Timer.StartTime = 100000 - 65;
    Timer.Running = 1;
    Timer.CopySelection = COPY_TIME;
    CopyToClipboard(MainWindow);
    EXPECT_EQ(automation::ClipboardData("text/plain"), "00:01:05");
}

TEST_F(ClipboardTest, AClipboardHeldElsewhereKeepsItsContent) {
    lstrcpy(CurrentPath, "/tmp/job.kbx");
    CopyToClipboard(MainWindow);
    automation::HoldClipboard(true);
    // Both changes would show if the held clipboard were written after all: the total would be
    // 153.48 and the link would be gone.
    Timer.AddIn = 50.0;
    CurrentPath[0] = '\0';
    CopyToClipboard(MainWindow);
    automation::HoldClipboard(false);
    EXPECT_EQ(automation::ClipboardData("text/plain"), "105.98");
    EXPECT_EQ(automation::ClipboardData("Link"), Link("/TMP/JOB.KBX", "Total"));
    EXPECT_TRUE(automation::MessageBoxes().empty());
}

using CopySetupTest = ProgramTest;

// Lists the IDs of the checked buttons, each followed by a blank, so that two buttons checked at
// once show up as two numbers. The expected strings use 4 for time, 8 for cost, 16 for add-in and
// 32 for total.
std::string CheckedChoices(HWND dialog) {
    std::string checked;
    for (int id : {IDD_COPYTIME, IDD_COPYCOST, IDD_COPYADDIN, IDD_COPYTOTAL})
        if (IsDlgButtonChecked(dialog, id)) checked += std::to_string(id) + " ";
    return checked;
}

TEST_F(CopySetupTest, NeverConfiguredBecomesTotalAtOnceEvenOnCancel) {
    const LONG unconfigured[] = {0, 1, 2, 7};
    for (LONG selection : unconfigured) {
        Timer.CopySelection = selection;
        std::string checked;
        LONG whileOpen = -1;
        int result = Run(RunCopySetupDialog, [&](HWND dialog) {
            checked = CheckedChoices(dialog);
            // Read while the dialog is still open, which shows that the record changes on opening
            // and not through the button that closes it.
            whileOpen = Timer.CopySelection;
            ClickItem(dialog, IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL) << selection;
        EXPECT_EQ(checked, "32 ") << selection;
        EXPECT_EQ(whileOpen, COPY_TOTAL) << selection;
        EXPECT_EQ(Timer.CopySelection, COPY_TOTAL) << selection;
    }
}

TEST_F(CopySetupTest, OneChoiceIsCheckedAndOkStoresIt) {
    Timer.CopySelection = COPY_TIME;
    std::string opened, afterCost, afterAddIn;
    int result = Run(RunCopySetupDialog, [&](HWND dialog) {
        opened = CheckedChoices(dialog);
        ClickItem(dialog, IDD_COPYCOST);
        afterCost = CheckedChoices(dialog);
        ClickItem(dialog, IDD_COPYADDIN);
        afterAddIn = CheckedChoices(dialog);
        ClickItem(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(opened, "4 ");
    EXPECT_EQ(afterCost, "8 ");
    EXPECT_EQ(afterAddIn, "16 ");
    EXPECT_EQ(Timer.CopySelection, COPY_ADDIN);
}

TEST_F(CopySetupTest, CancelKeepsThePreviousChoice) {
    Timer.CopySelection = COPY_TIME;
    Run(RunCopySetupDialog, [&](HWND dialog) {
        ClickItem(dialog, IDD_COPYCOST);
        ClickItem(dialog, IDCANCEL);
    });
    EXPECT_EQ(Timer.CopySelection, COPY_TIME);
}

}  // namespace
