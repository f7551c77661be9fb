/*
 * Tests the rate and frequency dialogs from the outside. Run opens a dialog and hands its window
 * to a callback, which reads or fills the fields and then closes the dialog with a button or a
 * key. What the dialog did is judged by Run's result, the global Timer record and, for the title,
 * the main window's caption. Field texts are copied out inside the callback, because the fields go
 * away with the dialog.
 */
#include <string>

#include "dialogs/dialogs.h"
#include "support/program_fixture.h"

namespace {

using RateDialogTest = ProgramTest;
using FrequencyDialogTest = ProgramTest;

// The buffer holds 255 characters and the terminator, so a longer caption comes back cut.
std::string Caption(HWND window) {
    char text[256];
    GetWindowText(window, text, sizeof text);
    return text;
}

// Amounts appear with two decimals and no thousands separator: 1234.5 gives 1234.50. As 0.125 is
// exact in binary, it is a true tie and goes to the even digit, 0.12 and not 0.13. Zero is shown
// as 0.00, not as a blank field.
TEST_F(RateDialogTest, OpensWithTheRecordsFigures) {
    struct Case {
        const char* title;
        double rate, initial;
        const char* rateShown;
        const char* initialShown;
    };
    const Case cases[] = {
        {"", 0.0, 0.0, "0.00", "0.00"},
        {"Design", 45.0, 5.5, "45.00", "5.50"},
        {"Review", 0.125, 1234.5, "0.12", "1234.50"},
    };
    for (const Case& c : cases) {
        lstrcpy(Timer.Title, c.title);
        Timer.HourlyRate = c.rate;
        Timer.InitialValue = c.initial;
        std::string title, rate, initial;
        int result = Run(RunRateDialog, [&](HWND dialog) {
            title = ItemText(dialog, IDD_TITLE);
            rate = ItemText(dialog, IDD_RATE);
            initial = ItemText(dialog, IDD_INITIAL);
            ClickItem(dialog, IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(rate, c.rateShown);
        EXPECT_EQ(initial, c.initialShown);
    }
}

TEST_F(RateDialogTest, OkStoresWhatTheFieldsConvertTo) {
    struct Case {
        const char* rate;
        const char* initial;
        double storedRate, storedInitial;
    };
    // Conversion takes the number at the front and drops the rest: 1.2.3 stops at the second point
    // and gives 1.2, and .5. gives 0.5. A text without a digit is stored as 0 and does not keep
    // the dialog from closing with IDOK.
    const Case cases[] = {
        {"12.5", "5", 12.5, 5.0},
        {"1.2.3", ".5.", 1.2, 0.5},
        {"", ".", 0.0, 0.0},
    };
    for (const Case& c : cases) {
        // No case expects 99.0, so an OK that stored nothing would fail.
        Timer.HourlyRate = 99.0;
        Timer.InitialValue = 99.0;
        int result = Run(RunRateDialog, [&](HWND dialog) {
            SetDlgItemText(dialog, IDD_RATE, c.rate);
            SetDlgItemText(dialog, IDD_INITIAL, c.initial);
            ClickItem(dialog, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_DOUBLE_EQ(Timer.HourlyRate, c.storedRate) << c.rate;
        EXPECT_DOUBLE_EQ(Timer.InitialValue, c.storedInitial) << c.initial;
    }
}

TEST_F(RateDialogTest, OkSetsTheTitleAndTheWindowCaptionEvenWhenEmpty) {
    // Record and caption both start as Old, so an update missed in either one shows up.
    lstrcpy(Timer.Title, "Old");
    SetWindowText(MainWindow, "Old");
    Run(RunRateDialog, [&](HWND dialog) {
        SetDlgItemText(dialog, IDD_TITLE, "");
        automation::TypeText(GetDlgItem(dialog, IDD_TITLE), "Design");
        ClickItem(dialog, IDOK);
    });
    EXPECT_STREQ(Timer.Title, "Design");
    EXPECT_EQ(Caption(MainWindow), "Design");

    // This run opens with Design in place, so the empty title has something to overwrite.
    Run(RunRateDialog, [&](HWND dialog) {
        SetDlgItemText(dialog, IDD_TITLE, "");
        ClickItem(dialog, IDOK);
    });
    EXPECT_STREQ(Timer.Title, "");
    EXPECT_EQ(Caption(MainWindow), "");
}

// A field whose text is the one it was shown with keeps the stored value with all its
// decimals; any other text is converted.
TEST_F(RateDialogTest, OkKeepsTheStoredValueOfAnUntouchedField) {
    struct Case {
        const char* rate;  // nullptr: left as shown
        double storedRate;
    };
    // 150.125 is shown as 150.12. Typing 150.12 again therefore keeps 150.125: the final text
    // decides, not whether the field was edited. 150.13 differs from the shown text and is
    // converted.
    const Case cases[] = {{nullptr, 150.125}, {"150.12", 150.125}, {"150.13", 150.13}, {"150.125", 150.125}, {"7", 7.0}};
    for (const Case& c : cases) {
        Timer.HourlyRate = 150.125;
        // Two decimals cannot hold 0.005, so converting the shown text back would change the
        // value.
        Timer.InitialValue = 0.005;
        Run(RunRateDialog, [&](HWND dialog) {
            SetDlgItemText(dialog, IDD_TITLE, "Renamed");
            if (c.rate) {
                SetDlgItemText(dialog, IDD_RATE, "");
                automation::TypeText(GetDlgItem(dialog, IDD_RATE), c.rate);
            }
            ClickItem(dialog, IDOK);
        });
        EXPECT_DOUBLE_EQ(Timer.HourlyRate, c.storedRate) << (c.rate ? c.rate : "untouched");
        EXPECT_DOUBLE_EQ(Timer.InitialValue, 0.005) << "the initial value was not touched";
        EXPECT_STREQ(Timer.Title, "Renamed");
    }
}

// The amounts take no more than eight characters.
TEST_F(RateDialogTest, TypedAmountsStopAtEightCharacters) {
    std::string rate, initial;
    Run(RunRateDialog, [&](HWND dialog) {
        SetDlgItemText(dialog, IDD_RATE, "");
        // The text is typed because an edit control's limit holds for typing, not for text set by
        // the program. The point counts as a character: 1234.5678 has nine and loses its last
        // digit.
        automation::TypeText(GetDlgItem(dialog, IDD_RATE), "1234.5678");
        SetDlgItemText(dialog, IDD_INITIAL, "");
        automation::TypeText(GetDlgItem(dialog, IDD_INITIAL), "12.3456789");
        rate = ItemText(dialog, IDD_RATE);
        initial = ItemText(dialog, IDD_INITIAL);
        ClickItem(dialog, IDCANCEL);
    });
    EXPECT_EQ(rate, "1234.567");
    EXPECT_EQ(initial, "12.34567");
}

TEST_F(RateDialogTest, CancelAndEscapeChangeNothing) {
    lstrcpy(Timer.Title, "Keep");
    Timer.HourlyRate = 45.0;
    // One entry is a button's ID and the other a key code, so the loop body chooses how to send
    // each. The record is set only once, so the second pass also relies on the first having
    // changed nothing.
    const int closers[] = {IDCANCEL, VK_ESCAPE};
    for (int closer : closers) {
        int result = Run(RunRateDialog, [&](HWND dialog) {
            SetDlgItemText(dialog, IDD_TITLE, "Other");
            SetDlgItemText(dialog, IDD_RATE, "7");
            if (closer == IDCANCEL)
                ClickItem(dialog, IDCANCEL);
            else
                automation::PressKey(dialog, VK_ESCAPE);
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_STREQ(Timer.Title, "Keep");
        EXPECT_DOUBLE_EQ(Timer.HourlyRate, 45.0);
    }
}

// The field shows the low 16 bits unsigned; OK keeps the low 16 bits signed.
TEST_F(FrequencyDialogTest, StoresSixteenBitsAndShowsThemBack) {
    struct Case {
        const char* typed;
        LONG stored;
        const char* shownAgain;
    };
    // Values wrap at 65536: 70000 - 65536 = 4464, and 40000 - 65536 = -25536, whose low 16 bits
    // read unsigned are 40000 again. Conversion stops at the point in 1.5, and an empty field
    // gives 0.
    const Case cases[] = {
        {"50", 50, "50"}, {"70000", 4464, "4464"}, {"40000", -25536, "40000"}, {"1.5", 1, "1"},
        {"", 0, "0"},     {"65535", -1, "65535"},
    };
    for (const Case& c : cases) {
        Timer.Frequency = 100;
        int result = Run(RunFrequencyDialog, [&](HWND dialog) {
            SetDlgItemText(dialog, IDD_FREQUENCY, "");
            automation::TypeText(GetDlgItem(dialog, IDD_FREQUENCY), c.typed);
            ClickItem(dialog, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(Timer.Frequency, c.stored) << c.typed;
        std::string shown;
        // A second dialog is opened because the text shown must come from the stored value, not
        // from what was typed.
        Run(RunFrequencyDialog, [&](HWND dialog) {
            shown = ItemText(dialog, IDD_FREQUENCY);
            ClickItem(dialog, IDCANCEL);
        });
        EXPECT_EQ(shown, c.shownAgain) << c.typed;
    }
}

TEST_F(FrequencyDialogTest, ANewTimerShowsOneHundred) {
    std::string shown;
    Run(RunFrequencyDialog, [&](HWND dialog) {
        shown = ItemText(dialog, IDD_FREQUENCY);
        ClickItem(dialog, IDCANCEL);
    });
    EXPECT_EQ(shown, "100");
}

// Return in the field closes the dialog as Cancel does, so the typed 50 is dropped and the
// starting 100 stays.
TEST_F(FrequencyDialogTest, ReturnIsCancel) {
    int result = Run(RunFrequencyDialog, [&](HWND dialog) {
        SetDlgItemText(dialog, IDD_FREQUENCY, "");
        automation::TypeText(GetDlgItem(dialog, IDD_FREQUENCY), "50");
        automation::PressKey(GetDlgItem(dialog, IDD_FREQUENCY), VK_RETURN);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Timer.Frequency, 100);
}

}  // namespace
