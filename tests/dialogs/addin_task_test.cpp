/*
 * Drives the Add In and task dialogs through their own controls and compares what they show with
 * what they leave in Timer. A test seeds the Timer field it cares about, then Run opens the dialog
 * and hands its window to a lambda that reads, types and clicks. The lambda has to end with OK or
 * Cancel, whose id Run returns. Text read inside the lambda goes into locals, so the expectations
 * come after the dialog is done.
 */
#include <string>

#include "dialogs/dialogs.h"
#include "support/program_fixture.h"

namespace {

using AddInDialogTest = ProgramTest;
using TaskDialogTest = ProgramTest;

TEST_F(AddInDialogTest, OpensWithZeroAClearBoxAndTheAddInLabel) {
    Timer.AddIn = 5.0;
    std::string amount, label;
    UINT replace = 1;
    Run(RunAddInDialog, [&](HWND dialog) {
        amount = ItemText(dialog, IDD_ADDINAMOUNT);
        label = ItemText(dialog, IDD_ADDINLABEL);
        replace = IsDlgButtonChecked(dialog, IDD_REPLACE);
        ClickItem(dialog, IDCANCEL);
    });
    EXPECT_EQ(amount, "0.00");
    EXPECT_EQ(label, "Add In");
    EXPECT_EQ(replace, 0u);
}

TEST_F(AddInDialogTest, OkAddsOrReplaces) {
    struct Case {
        const char* amount;  // nullptr: the field as it opened
        bool replace;
        double addIn;
    };
    // With 5.0 on the timer, "2.50" adds up to 7.5 or, with the box set, replaces it by 2.5. An
    // empty field and a lone point count as zero, and "1-2" counts as 1, giving 6.0.
    const Case cases[] = {
        {nullptr, false, 5.0}, {"2.50", false, 7.5}, {"2.50", true, 2.5}, {"-1", false, 4.0},
        {"", true, 0.0},       {"", false, 5.0},     {"1-2", false, 6.0}, {".", true, 0.0},
    };
    for (const Case& c : cases) {
        // Without this reset one case would feed the next: "-1" would start from the 2.5 left by
        // the replacing case and give 1.5, not 4.0.
        Timer.AddIn = 5.0;
        int result = Run(RunAddInDialog, [&](HWND dialog) {
            if (c.amount) {
                SetDlgItemText(dialog, IDD_ADDINAMOUNT, "");
                automation::TypeText(GetDlgItem(dialog, IDD_ADDINAMOUNT), c.amount);
            }
            if (c.replace) ClickItem(dialog, IDD_REPLACE);
            ClickItem(dialog, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_DOUBLE_EQ(Timer.AddIn, c.addIn) << (c.amount ? c.amount : "(untouched)") << " replace " << c.replace;
    }
}

TEST_F(AddInDialogTest, TheLabelNamesWhatOkWillDo) {
    std::string labels[3];
    Run(RunAddInDialog, [&](HWND dialog) {
        labels[0] = ItemText(dialog, IDD_ADDINLABEL);
        ClickItem(dialog, IDD_REPLACE);
        labels[1] = ItemText(dialog, IDD_ADDINLABEL);
        ClickItem(dialog, IDD_REPLACE);
        labels[2] = ItemText(dialog, IDD_ADDINLABEL);
        ClickItem(dialog, IDCANCEL);
    });
    EXPECT_EQ(labels[0], "Add In");
    EXPECT_EQ(labels[1], "Replace");
    EXPECT_EQ(labels[2], "Add In");
}

TEST_F(AddInDialogTest, CancelLeavesTheAmount) {
    Timer.AddIn = 5.0;
    int result = Run(RunAddInDialog, [&](HWND dialog) {
        // Both the amount and the box are changed, so an OK here would store 3; the 5.0 that
        // remains is Cancel's doing.
        SetDlgItemText(dialog, IDD_ADDINAMOUNT, "3");
        ClickItem(dialog, IDD_REPLACE);
        ClickItem(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_DOUBLE_EQ(Timer.AddIn, 5.0);
}

TEST_F(TaskDialogTest, OpensWithTheTaskAndStoresTheEditedText) {
    lstrcpy(Timer.Task, "Design review");
    std::string shown;
    int result = Run(RunTaskDialog, [&](HWND dialog) {
        shown = ItemText(dialog, IDD_TASK);
        SetDlgItemText(dialog, IDD_TASK, "");
        automation::TypeText(GetDlgItem(dialog, IDD_TASK), "Code review");
        ClickItem(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shown, "Design review");
    EXPECT_STREQ(Timer.Task, "Code review");
}

// Pasted, as a user gives a long text: the field scrolls to take more than it shows.
TEST_F(TaskDialogTest, ALongerTextIsCutAt199Characters) {
    // Each piece ends in the length so far (0, 30, 61 and so on), so text kept from the wrong
    // place would not match. The loop stops at 315 characters, well past the cut.
    std::string text;
    while (text.size() < 300) text += "header, footer and the rest " + std::to_string(text.size()) + " ";
    Run(RunTaskDialog, [&](HWND dialog) {
        SetDlgItemText(dialog, IDD_TASK, "");
        automation::PasteText(GetDlgItem(dialog, IDD_TASK), text);
        ClickItem(dialog, IDOK);
    });
    EXPECT_EQ(std::string(Timer.Task), text.substr(0, 199));
}

TEST_F(TaskDialogTest, CancelLeavesTheTask) {
    lstrcpy(Timer.Task, "Keep");
    int result = Run(RunTaskDialog, [&](HWND dialog) {
        SetDlgItemText(dialog, IDD_TASK, "Other");
        ClickItem(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_STREQ(Timer.Task, "Keep");
}

}  // namespace
