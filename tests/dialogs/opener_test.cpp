/*
 * Checks what the functions that open the dialogs do when the template cannot be found. The tests
 * swap the program's resource table for one without dialogs, call the openers directly, and look
 * at the return value, the recorded message boxes and the timer record. No Run is needed there,
 * since no dialog appears to be worked; the last test uses it to show that a dialog that does open
 * reports nothing.
 */
#include <cstring>
#include <string>

#include "dialogs/dialogs.h"
#include "log/log.h"
#include "support/program_fixture.h"

namespace {

using OpenerTest = ProgramTest;

// The program's strings and icon, but not one dialog template.
const ResourceTable NoDialogs = {nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr};

TEST_F(OpenerTest, AMissingTemplateIsReportedByNameAndGivesMinusOne) {
    struct Case {
        const char* name;
        int (*opener)(HWND);
    };
    const Case cases[] = {
        {"CHG_ADDN", RunAddInDialog},     {"CHG_TASK", RunTaskDialog},      {"EDIT", RunRateDialog},
        {"SETTINGS", RunFrequencyDialog}, {"COPYSTUP", RunCopySetupDialog}, {"LOGGING", RunLoggingDialog},
        {"SHAREABOUT", RunAboutBox},
    };
    SetResourceTable(ProgramInstance, &NoDialogs);
    for (const Case& c : cases) {
        // Drops the previous case's box, so the count of one below belongs to this opener.
        automation::ClearMessageBoxes();
        EXPECT_EQ(c.opener(MainWindow), -1) << c.name;
        // Has to stop the test on failure, because the next line takes the first element.
        ASSERT_EQ(automation::MessageBoxes().size(), 1u) << c.name;
        const automation::MessageBoxRecord& box = automation::MessageBoxes()[0];
        EXPECT_EQ(box.owner, MainWindow);
        EXPECT_EQ(box.text, c.name);
        EXPECT_EQ(box.caption, " Cannot Create Dialog Box");
        EXPECT_EQ(box.style, static_cast<UINT>(MB_OK | MB_SYSTEMMODAL));
    }
}

TEST_F(OpenerTest, AMissingTemplateChangesNothing) {
    InitTimerRecord();
    TimerRecord before = Timer;
    SetResourceTable(ProgramInstance, &NoDialogs);
    RunFrequencyDialog(MainWindow);
    RunCopySetupDialog(MainWindow);
    // The copy set-up dialog stores its default in an unconfigured record as soon as it opens; the
    // byte comparison shows that a missing template leaves the record untouched.
    EXPECT_EQ(std::memcmp(&before, &Timer, sizeof Timer), 0);
}

TEST_F(OpenerTest, ADialogThatOpensReportsNothing) {
    EXPECT_EQ(Run(RunTaskDialog, [](HWND dialog) { ClickItem(dialog, IDOK); }), IDOK);
    EXPECT_EQ(Run(RunTaskDialog, [](HWND dialog) { ClickItem(dialog, IDCANCEL); }), IDCANCEL);
    EXPECT_TRUE(automation::MessageBoxes().empty());
}

}  // namespace
