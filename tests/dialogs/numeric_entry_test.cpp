/*
 * Checks the character filter of the numeric fields in the rate, frequency and add-in dialogs. One
 * table-driven test types or pastes text into a cleared field, reads what is left, then types one
 * more digit to find the caret. Two further tests set the text directly to see when the filter
 * leaves a text alone and how far it looks. Each dialog is cancelled, so the results are read from
 * the fields and not from the record.
 */
#include <string>

#include "dialogs/dialogs.h"
#include "support/program_fixture.h"

namespace {

using NumericEntryTest = ProgramTest;

// Typing brings the characters in one by one, while a paste brings the whole text at once; the
// filter has to cope with both.
enum class Entry { Typed, Pasted };

struct FilterCase {
    const char* dialog;
    int (*opener)(HWND);
    int field;
    Entry entry;
    const char* input;
    const char* shown;
};

// What the field holds after the input; one more digit typed afterwards lands at the
// end, which shows that the caret was left there.
TEST_F(NumericEntryTest, FieldsKeepOnlyTheirCharactersWithTheCaretAtTheEnd) {
    // Digits and the decimal point stay, commas, blanks, letters and currency signs go. A minus
    // survives in the add-in field alone, and there at any place: "1-2ab" becomes "1-2", while
    // "-5" in the rate field becomes "5".
    const FilterCase cases[] = {
        {"rate", RunRateDialog, IDD_RATE, Entry::Typed, "12a", "12"},
        {"rate", RunRateDialog, IDD_RATE, Entry::Typed, "1x2", "12"},
        {"rate", RunRateDialog, IDD_RATE, Entry::Pasted, "1,234.50", "1234.50"},
        {"rate", RunRateDialog, IDD_RATE, Entry::Typed, "-5", "5"},
        {"initial value", RunRateDialog, IDD_INITIAL, Entry::Typed, "-5", "5"},
        {"initial value", RunRateDialog, IDD_INITIAL, Entry::Pasted, "$1,5", "15"},
        {"frequency", RunFrequencyDialog, IDD_FREQUENCY, Entry::Typed, "-5", "5"},
        {"frequency", RunFrequencyDialog, IDD_FREQUENCY, Entry::Typed, "1.5e", "1.5"},
        {"add-in", RunAddInDialog, IDD_ADDINAMOUNT, Entry::Typed, "-5", "-5"},
        {"add-in", RunAddInDialog, IDD_ADDINAMOUNT, Entry::Typed, "1-2ab", "1-2"},
        {"add-in", RunAddInDialog, IDD_ADDINAMOUNT, Entry::Pasted, "-1,2 $", "-12"},
    };
    for (const FilterCase& c : cases) {
        std::string shown, afterMore;
        Run(c.opener, [&](HWND dialog) {
            HWND field = GetDlgItem(dialog, c.field);
            // Clears the value the dialog opened with, which would otherwise mix with the input.
            SetDlgItemText(dialog, c.field, "");
            if (c.entry == Entry::Typed)
                automation::TypeText(field, c.input);
            else
                automation::PasteText(field, c.input);
            shown = ItemText(dialog, c.field);
            automation::TypeText(field, "9");
            afterMore = ItemText(dialog, c.field);
            ClickItem(dialog, IDCANCEL);
        });
        EXPECT_EQ(shown, c.shown) << c.dialog << " after " << c.input;
        EXPECT_EQ(afterMore, std::string(c.shown) + "9") << c.dialog << " after " << c.input;
    }
}

TEST_F(NumericEntryTest, ACleanTextIsLeftAsItStands) {
    std::string shown;
    Run(RunAddInDialog, [&](HWND dialog) {
        SetDlgItemText(dialog, IDD_ADDINAMOUNT, "12.5");
        shown = ItemText(dialog, IDD_ADDINAMOUNT);
        ClickItem(dialog, IDCANCEL);
    });
    EXPECT_EQ(shown, "12.5");
}

// Only the first 19 characters are looked at; when one of them goes, what stood
// behind them goes with the write-back.
TEST_F(NumericEntryTest, OnlyTheFirstNineteenCharactersAreExamined) {
    std::string clean, dirty;
    Run(RunAddInDialog, [&](HWND dialog) {
        // The x is character 20, just past the examined part, and the 19 digits before it are
        // fine, so nothing is written back and the x stays.
        SetDlgItemText(dialog, IDD_ADDINAMOUNT, "1234567890123456789x1");
        clean = ItemText(dialog, IDD_ADDINAMOUNT);
        // Here the x comes first and is removed. The 18 digits left of the first 19 characters are
        // written back, and the 0123 behind them is lost.
        SetDlgItemText(dialog, IDD_ADDINAMOUNT, "x2345678901234567890123");
        dirty = ItemText(dialog, IDD_ADDINAMOUNT);
        ClickItem(dialog, IDCANCEL);
    });
    EXPECT_EQ(clean, "1234567890123456789x1");
    EXPECT_EQ(dirty, "234567890123456789");
}

}  // namespace
