// The controls of a dialog: edits, check boxes, radio buttons and their texts.
#include <QLineEdit>
#include <QRect>

#include "qt/widget_peer.h"
#include "support/dialog_fixture.h"
#include "user/window.h"

namespace {

// The cast gives null when the control is not a line edit. Callers use the result unchecked, so
// the id must name an edit of the dialog.
QLineEdit* FieldOf(HWND dialog, int id) {
    return qobject_cast<QLineEdit*>(win16::qt::WidgetOf(GetDlgItem(dialog, id)));
}

// Left edge of the caret in the widget's own coordinates, in whole pixels. It includes the field's
// frame and margins, so only the difference between two positions in the same field means
// anything.
int CaretX(QLineEdit* field) { return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().x(); }

// What fits is not known in advance, since it depends on the font, so the first typing gives the
// reference: the paste must keep exactly as much, and narrower letters must give more. Sixty of
// the widest letters are taken to overfill the field; the check that fewer than 60 arrived proves
// it.
TEST_F(DialogTest, TypingAndPastingStopAtTheRightEdgeOfAFieldThatDoesNotScroll) {
    Run("FORM", [&](HWND dialog) {
        const std::string many(60, 'W');
        HWND narrow = GetDlgItem(dialog, kNarrow);
        automation::TypeText(narrow, many);
        const std::string typed = Text(dialog, kNarrow);
        EXPECT_GT(typed.size(), 0u);
        EXPECT_LT(typed.size(), many.size());
        // All that it took shows: the text never scrolled out at the left.
        QLineEdit* field = FieldOf(dialog, kNarrow);
        // After typing, the caret stands behind the last letter. Its distance from position 0
        // equals the width of the whole text only if both ends are visible at once; in a field
        // that had scrolled, the two readings would lie closer together. The tolerance of 1 covers
        // rounding to whole pixels.
        const int end = CaretX(field);
        field->setCursorPosition(0);
        EXPECT_NEAR(end - CaretX(field), field->fontMetrics().horizontalAdvance(field->text()), 1);

        // A paste keeps as much as fits.
        SetDlgItemText(dialog, kNarrow, "");
        // A paste arrives as one insertion of 60 letters, so it has to be shortened rather than
        // refused as a whole.
        automation::PasteText(narrow, many);
        EXPECT_EQ(Text(dialog, kNarrow), typed);
        // Narrower characters: more of them.
        SetDlgItemText(dialog, kNarrow, "");
        automation::TypeText(narrow, std::string(60, 'i'));
        EXPECT_GT(Text(dialog, kNarrow).size(), typed.size());
        // The program's own text is not cut.
        SetDlgItemText(dialog, kNarrow, many.c_str());
        EXPECT_EQ(Text(dialog, kNarrow), many);

        // A field that scrolls takes everything.
        automation::TypeText(GetDlgItem(dialog, kWide), many);
        EXPECT_EQ(Text(dialog, kWide), many);
    });
}

// The limit counts bytes, but a character is never split. With a limit of 5, two of the two-byte
// letters take 4 bytes and the third would make 6, so it is left out whole and the text stays at 4
// bytes.
TEST_F(DialogTest, LimitTextCountsBytesOfWhatTheUserEnters) {
    struct Case {
        const char* what;
        bool paste;
        std::string input;
        std::string kept;
    } cases[] = {
        {"typed", false, "abcdefgh", "abcde"},
        {"pasted", true, "123456789", "12345"},
        {"two-byte letters", false, "\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9"},
    };
    Run("FORM", [&](HWND dialog) {
        HWND wide = GetDlgItem(dialog, kWide);
        // Set once for all cases: the limit has to survive the SetDlgItemText that empties the
        // field before each of them.
        SendMessage(wide, EM_LIMITTEXT, 5, 0);
        for (const Case& c : cases) {
            // The limit applies to the whole text, so anything left from the case before would use
            // up part of the 5 bytes.
            SetDlgItemText(dialog, kWide, "");
            if (c.paste)
                automation::PasteText(wide, c.input);
            else
                automation::TypeText(wide, c.input);
            EXPECT_EQ(Text(dialog, kWide), c.kept) << c.what;
        }
        // The limit is the user's: the program may set a longer text.
        SetDlgItemText(dialog, kWide, "abcdefgh");
        EXPECT_EQ(Text(dialog, kWide), "abcdefgh");
    });
}

// The line break and everything after it are dropped. The second line is not joined to the first,
// which would give "firstsecond".
TEST_F(DialogTest, ASingleLineTakesAPasteUpToItsFirstLineBreak) {
    Run("FORM", [&](HWND dialog) {
        automation::PasteText(GetDlgItem(dialog, kWide), "first\r\nsecond");
        EXPECT_EQ(Text(dialog, kWide), "first");
    });
}

// Notices are counted per change, not per call: the two program writes give one each, even when
// the text stays the same, and the two typed letters give one each, which makes four in all.
TEST_F(DialogTest, EveryChangeOfAnEditsTextIsReported) {
    Run("FORM", [&](HWND dialog) {
        HWND wide = GetDlgItem(dialog, kWide);
        SendMessage(wide, EM_LIMITTEXT, 3, 0);
        // Later counts are relative to this one, so notices sent before this point do not disturb
        // them.
        const int before = Notifications(kWide, EN_CHANGE);
        SetDlgItemText(dialog, kWide, "a");
        EXPECT_EQ(Notifications(kWide, EN_CHANGE), before + 1);
        SetDlgItemText(dialog, kWide, "a");  // the same text, written again
        EXPECT_EQ(Notifications(kWide, EN_CHANGE), before + 2);
        // Puts the caret behind the "a", so that the typed letters are added to it. The expected
        // "abc" also needs SetFocus to leave this position alone: with the "a" selected, typing
        // would replace it.
        SendMessage(wide, EM_SETSEL, 0, MAKELPARAM(1, 1));
        SetFocus(wide);
        automation::TypeText(wide, "bc");
        EXPECT_EQ(Notifications(kWide, EN_CHANGE), before + 4);
        // A key the limit refuses changes nothing and tells nothing.
        automation::TypeText(wide, "d");
        EXPECT_EQ(Text(dialog, kWide), "abc");
        EXPECT_EQ(Notifications(kWide, EN_CHANGE), before + 4);
    });
}

// Follows a notice that causes another one. Typing "a" after "1" reports "1a"; the handler writes
// "1", which reports again from inside the first call; this time the text is all digits and the
// handler returns. The paste works the same way: "1234,5.6" becomes "123456".
TEST_F(DialogTest, AProcedureMayRewriteAnEditFromItsChangeNotice) {
    // Keeps the field to digits, the caret at the end, as a numeric field does.
    int nested = 0, depth = 0;
    // The notification code is in the high word of the last argument. Other controls and codes
    // return before depth is raised, so each increment has its decrement at the end.
    onCommand = [&](HWND dialog, WPARAM id, LPARAM code) {
        if (static_cast<int>(id) != kNarrow || HIWORD(static_cast<uintptr_t>(code)) != EN_CHANGE) return;
        ++depth;
        nested = std::max(nested, depth);
        char text[20];
        GetDlgItemText(dialog, kNarrow, text, sizeof text);
        std::string digits;
        for (const char* p = text; *p; ++p)
            if (*p >= '0' && *p <= '9') digits += *p;
        // This comparison ends the recursion. SetDlgItemText reports a change even when it writes
        // the same text, so an unconditional rewrite would call this handler without end.
        if (digits != text) {
            SetDlgItemText(dialog, kNarrow, digits.c_str());
            const auto end = static_cast<WORD>(digits.size());
            // Equal start and end make a caret instead of a selection. The caret has to be set
            // again because the whole text was replaced, and the next typed character must go to
            // the end.
            SendDlgItemMessage(dialog, kNarrow, EM_SETSEL, 0, MAKELPARAM(end, end));
        }
        --depth;
    };
    Run("FORM", [&](HWND dialog) {
        HWND narrow = GetDlgItem(dialog, kNarrow);
        automation::TypeText(narrow, "1a2");
        EXPECT_EQ(Text(dialog, kNarrow), "12");
        automation::TypeText(narrow, "3");  // goes at the end, where the caret was put
        EXPECT_EQ(Text(dialog, kNarrow), "123");
        automation::PasteText(narrow, "4,5.6");
        EXPECT_EQ(Text(dialog, kNarrow), "123456");
    });
    EXPECT_EQ(nested, 2);  // the rewrite reported itself from inside the first notice
}

// Each case sets a text, selects a range by byte offsets and types X over it. Offsets 1 and 3 in
// "hello" cover "el" and give "hXlo"; an end of 0xFFFF reaches to the end of the text.
TEST_F(DialogTest, SelectionIsInBytesOfTheText) {
    struct Case {
        const char* what;
        // Offsets count the bytes as the program wrote them: the caret behind the accented letter
        // is 3 in UTF-8 and 2 in Windows-1252, though both read back as UTF-8 after the edit. The
        // literals are split before "b" because a hex escape would take that letter as another
        // digit.
        const char* text;
        WORD start, end;
        std::string after;  // after typing X over the selection
    } cases[] = {
        {"a caret", "hello", 2, 2, "heXllo"},
        {"a range", "hello", 1, 3, "hXlo"},
        {"to the end", "hello", 3, 0xFFFF, "helX"},
        {"all", "hello", 0, 0xFFFF, "X"},
        {"past a two-byte letter",
         "a\xC3\xA9"
         "b",
         3, 3, "a\xC3\xA9Xb"},
        {"in Windows-1252",
         "a\xE9"
         "b",
         2, 2, "a\xC3\xA9Xb"},
    };
    Run("FORM", [&](HWND dialog) {
        HWND wide = GetDlgItem(dialog, kWide);
        SetFocus(wide);
        for (const Case& c : cases) {
            SetDlgItemText(dialog, kWide, c.text);
            // The start goes in the low word and the end in the high word of the last argument.
            SendMessage(wide, EM_SETSEL, 0, MAKELPARAM(c.start, c.end));
            automation::TypeText(wide, "X");
            EXPECT_EQ(Text(dialog, kWide), c.after) << c.what;
        }
    });
}

// The size includes the terminating zero, so a buffer of 4 has room for 3 bytes of text. A
// character that would be cut is left out whole: with size 6 there is room for 5 bytes, and only
// one of the two three-byte signs is copied. Text that is not UTF-8 counts one byte a character
// and may be cut anywhere.
TEST_F(DialogTest, TextsAreCutToTheBufferBetweenCharacters) {
    struct Case {
        const char* what;
        std::string text;
        int size;
        std::string got;
    } cases[] = {
        {"fits", "abc", 10, "abc"},
        {"cut", "abcdef", 4, "abc"},
        {"before a two-byte letter", "ab\xC3\xA9", 4, "ab"},
        {"after a two-byte letter", "ab\xC3\xA9z", 5, "ab\xC3\xA9"},
        {"inside a three-byte sign", "\xE2\x82\xAC\xE2\x82\xAC", 6, "\xE2\x82\xAC"},
        {"Windows-1252, a byte a character", "caf\xE9 cr\xE8me", 5, "caf\xE9"},
        {"a buffer of one byte", "abc", 1, ""},
    };
    Run("FORM", [&](HWND dialog) {
        // An edit and a static text must both follow the same rule.
        for (int id : {kWide, kLabel}) {
            for (const Case& c : cases) {
                SetDlgItemText(dialog, id, c.text.c_str());
                // The filler shows a missing terminator: the text would then run on into question
                // marks and the comparison would fail. Sixteen bytes hold the largest size in the
                // table, which is 10.
                std::string buffer(16, '?');
                // The return value is the number of bytes copied, without the terminating zero.
                const int n = GetDlgItemText(dialog, id, buffer.data(), c.size);
                EXPECT_EQ(n, static_cast<int>(c.got.size())) << c.what << " in " << id;
                EXPECT_EQ(std::string(buffer.c_str()), c.got) << c.what << " in " << id;
            }
        }
    });
}

// The byte E9 followed by a space is not valid UTF-8, so the text is shown as Windows-1252, while
// the program still reads back the very bytes it wrote. The first edit by the user turns the whole
// text into UTF-8, not just the character typed.
TEST_F(DialogTest, BytesThatAreNotUtf8AreShownAsWindows1252AndKeptUntilEdited) {
    Run("FORM", [&](HWND dialog) {
        HWND wide = GetDlgItem(dialog, kWide);
        SetDlgItemText(dialog, kWide, "caf\xE9 \x80");
        EXPECT_EQ(FieldOf(dialog, kWide)->text(), QString::fromUtf8("café €"));
        EXPECT_EQ(Text(dialog, kWide), "caf\xE9 \x80");
        // Leaving and coming back changes nothing; typing makes it the user's text.
        SetFocus(GetDlgItem(dialog, IDOK));
        EXPECT_EQ(Text(dialog, kWide), "caf\xE9 \x80");
        SetFocus(wide);
        // Offset 6 is the end of the text, which still counts one byte a character here: four for
        // the word, one for the space and one for the euro sign.
        SendMessage(wide, EM_SETSEL, 0, MAKELPARAM(6, 6));
        automation::TypeText(wide, "!");
        EXPECT_EQ(Text(dialog, kWide), "caf\xC3\xA9 \xE2\x82\xAC!");
    });
}

// The first two controls of this template have the same identifier. Lookup takes the first in
// child order, so the text and its change notice belong to the edit, and the second control keeps
// its own text.
TEST_F(DialogTest, RepeatedIdentifiersReachTheFirstControl) {
    Run("CANCELDEF", [&](HWND dialog) {
        HWND first = GetDlgItem(dialog, kNarrow);
        const std::vector<win16::Window*>& controls = win16::FromHandle(dialog)->Children();
        // Stops the test here if the count differs, since the lines below index the list.
        ASSERT_EQ(controls.size(), 4u);
        EXPECT_EQ(first, controls[0]->Handle());
        SetDlgItemText(dialog, kNarrow, "77");
        EXPECT_EQ(Text(dialog, kNarrow), "77");
        EXPECT_EQ(Notifications(kNarrow, EN_CHANGE), 1);
        EXPECT_EQ(controls[1]->Text(), "Shares the edit's identifier");
    });
}

// The handler records the check state at the moment of each notice. Two clicks and a press of
// Space must give 1, 0, 1; a box that told first and toggled afterwards would give 0, 1, 0. A
// notice from CheckDlgButton would add a fourth entry.
TEST_F(DialogTest, AutomaticCheckBoxTogglesBeforeItTells) {
    std::vector<UINT> checkedWhenTold;
    onCommand = [&](HWND dialog, WPARAM id, LPARAM code) {
        if (static_cast<int>(id) == kLogging && HIWORD(static_cast<uintptr_t>(code)) == BN_CLICKED)
            checkedWhenTold.push_back(IsDlgButtonChecked(dialog, kLogging));
    };
    Run("FORM", [&](HWND dialog) {
        HWND box = GetDlgItem(dialog, kLogging);
        automation::Click(box);
        automation::ProcessEvents();
        automation::Click(box);
        automation::ProcessEvents();
        SetFocus(box);
        automation::PressKey(box, VK_SPACE);
        automation::ProcessEvents();
        // The program's check is set quietly.
        CheckDlgButton(dialog, kLogging, 0);
        EXPECT_EQ(IsDlgButtonChecked(dialog, kLogging), 0u);
    });
    const std::vector<UINT> expected{1, 0, 1};
    EXPECT_EQ(checkedWhenTold, expected);
}

TEST_F(DialogTest, RadioButtonsClearOnlyWithinTheirGroup) {
    Run("RADIOS", [&](HWND dialog) {
        auto click = [&](int id) {
            automation::Click(GetDlgItem(dialog, id));
            automation::ProcessEvents();
        };
        // One digit a button, in the order kSolo1, kSolo2, kPairA, kPairB: "1101" means that only
        // kPairA is clear.
        auto checks = [&] {
            std::string s;
            for (int id : {kSolo1, kSolo2, kPairA, kPairB}) s += IsDlgButtonChecked(dialog, id) ? '1' : '0';
            return s;
        };
        // Each of these two is a group of its own: they never clear one another.
        click(kSolo1);
        click(kSolo2);
        EXPECT_EQ(checks(), "1100");
        click(kSolo2);  // a click on a checked one keeps it checked
        EXPECT_EQ(checks(), "1100");
        // These two share a group.
        click(kPairA);
        click(kPairB);
        EXPECT_EQ(checks(), "1101");
        // An arrow moves within the group and checks what it reaches.
        SetFocus(GetDlgItem(dialog, kPairB));
        // The Up key goes from kPairB to kPairA, which takes both the focus and the check, so
        // "1101" becomes "1110" and the two single buttons stay as they were.
        automation::PressKey(GetFocus(), VK_UP);
        automation::ProcessEvents();
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kPairA));
        EXPECT_EQ(checks(), "1110");
        // Alone in its group, a button keeps the focus.
        SetFocus(GetDlgItem(dialog, kSolo1));
        // If the arrow left the group, the focus would land on another button instead of staying
        // on kSolo1.
        automation::PressKey(GetFocus(), VK_DOWN);
        automation::ProcessEvents();
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kSolo1));
        // The program may clear a radio button without checking another, which leaves its group
        // with none checked.
        CheckDlgButton(dialog, kSolo1, 0);
        EXPECT_EQ(checks(), "0110");
    });
    // The second click changed no state, but it was reported all the same.
    EXPECT_EQ(Notifications(kSolo2, BN_CLICKED), 2);
}

}  // namespace
