/*
 * Checks text copying and decoding, string resources, the executable's path, comparison,
 * formatting and global memory by their return values and the bytes they leave. CopyText,
 * LoadString and wsprintf are held to one rule for long text: the limit includes the terminator,
 * and the cut falls between characters, never inside one. Most tests run a table of cases through
 * a single call. Only the LoadString test needs a setup, a resource table installed for the
 * program before the test and taken off after it.
 */
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "kernel/module.h"
#include "kernel/strings.h"
#include "win16.h"

namespace {

TEST(CopyText, CutsOnlyBetweenCharacters) {
    struct Case {
        const char* text;
        int size;
        const char* expected;
    };
    // The size counts the terminator: 3 leaves two bytes of text, so "a" fits but the two bytes of
    // é after it do not, and é is dropped whole. With 4 both fit.
    const Case cases[] = {
        {"abc", 10, "abc"},
        {"abc", 3, "ab"},
        {"a\xC3\xA9", 3, "a"},  // é takes two bytes
        {"a\xC3\xA9", 4, "a\xC3\xA9"},
        {"\xE2\x82\xAC"
         "x",
         3, ""},  // the euro sign takes three
        {"\xF0\x9F\x98\x80!", 5, "\xF0\x9F\x98\x80"},
        {"Caf\xE9s", 5, "Caf\xE9"},  // Windows-1252: one byte each
        {"\xC3", 2, "\xC3"},         // a lone lead byte is a character of its own
        {"abc", 1, ""},
    };
    for (const Case& c : cases) {
        char buffer[16];
        // Filled with '#', the buffer holds no zero byte, so the comparison succeeds only if
        // CopyText wrote the terminator itself.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(win16::CopyText(c.text, buffer, c.size), static_cast<int>(std::strlen(c.expected))) << c.text;
        EXPECT_STREQ(buffer, c.expected) << c.text;
    }
    // Size 0 has no room even for a terminator, so not a single byte may change.
    char untouched = '#';
    EXPECT_EQ(win16::CopyText("abc", &untouched, 0), 0);
    EXPECT_EQ(untouched, '#');
}

TEST(AnsiToUtf8, DecodesOnlyTextThatIsNotUtf8) {
    EXPECT_EQ(win16::AnsiToUtf8("Caf\xC3\xA9"), "Caf\xC3\xA9");
    // \xE9 before a space is not valid UTF-8, so the whole text is read as Windows-1252: E9
    // becomes C3 A9 and 80 becomes E2 82 AC. The literals are split because a hex escape would
    // take the digit 5 as part of itself.
    EXPECT_EQ(win16::AnsiToUtf8("Caf\xE9 \x80"
                                "5"),
              "Caf\xC3\xA9 \xE2\x82\xAC"
              "5");
}

class LoadStringTest : public ::testing::Test {
protected:
    void SetUp() override { SetResourceTable(win16::ProgramInstance(), &table); }
    // Takes the table off again, so that no later test finds these strings.
    void TearDown() override { SetResourceTable(win16::ProgramInstance(), nullptr); }

    // The ids are not in ascending order: 300 comes last, where a search that relied on sorted ids
    // could miss it.
    static constexpr StringResource strings[] = {{117, ""},
                                                 {119, "Reset "},
                                                 {20000, "2.02"},
                                                 {20001, "Kobaltix"},
                                                 {300,
                                                  "Gr\xC3\xBC\xC3\x9F"
                                                  "e"}};
    // The 5 has to match the number of entries in `strings`.
    ResourceTable table{nullptr, 0, nullptr, 0, nullptr, 0, strings, 5, nullptr, 0, nullptr};
};

TEST_F(LoadStringTest, CopiesCutsAndCounts) {
    struct Case {
        UINT id;
        int size;
        const char* expected;
    };
    // An unknown id such as 999 gives an empty text and 0, the same as the empty string 117. For
    // 300, size 4 leaves three bytes, which would split ü, so only "Gr" is copied; size 5 takes ü
    // whole.
    const Case cases[] = {
        {119, 80, "Reset "}, {117, 12, ""},  {20000, 8, "2.02"},     {20001, 30, "Kobaltix"},
        {20001, 4, "Kob"},   {300, 4, "Gr"}, {300, 5, "Gr\xC3\xBC"}, {999, 80, ""},
    };
    for (const Case& c : cases) {
        char buffer[80];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(LoadString(win16::ProgramInstance(), c.id, buffer, c.size), static_cast<int>(std::strlen(c.expected)))
            << c.id << " in " << c.size;
        EXPECT_STREQ(buffer, c.expected) << c.id << " in " << c.size;
    }
}

TEST(GetModuleFileName, GivesTheExecutableCutToTheBuffer) {
    char expected[PATH_MAX] = {};
    // readlink adds no terminator; the zeroed array and the byte held back supply it.
    ASSERT_GT(readlink("/proc/self/exe", expected, sizeof expected - 1), 0);
    char buffer[PATH_MAX];
    EXPECT_EQ(GetModuleFileName(win16::ProgramInstance(), buffer, sizeof buffer), static_cast<int>(strlen(expected)));
    EXPECT_STREQ(buffer, expected);
    // A null instance also means the program. Size 6 gives five characters and the terminator, and
    // the result counts only the characters.
    EXPECT_EQ(GetModuleFileName(nullptr, buffer, 6), 5);
    EXPECT_EQ(std::string(buffer), std::string(expected, 5));
}

TEST(Lstrcmpi, IgnoresCaseOfTheCodePagesLetters) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // The accented pairs differ in bytes, C3 89 against C3 A9, or C9 against E9 in Windows-1252,
    // and still have to compare equal.
    const Case cases[] = {
        {"Link", "LINK", 0},
        {"c:/work/job.kbx", "C:/WORK/JOB.KBX", 0},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", 0},  // Été
        {"\xC9t\xE9", "\xE9T\xC9", 0},                  // the same in Windows-1252
        {"abc", "abd", -1},
        {"abc", "ab", 1},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        const int result = lstrcmpi(c.a, c.b);
        // Only the sign of the result is promised, so it is reduced to -1, 0 or 1: a result of 5
        // gives 1 - 0 = 1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
    }
}

TEST(Lstr, CopyAndLength) {
    char buffer[32];
    lstrcpy(buffer, "Reset Design");
    EXPECT_STREQ(buffer, "Reset Design");
    EXPECT_EQ(lstrlen(buffer), 12);
    EXPECT_EQ(lstrlen(nullptr), 0);
}

TEST(Wsprintf, FormatsAsWindowsDoes) {
    char buffer[1100];
    // The wsprintf call is an argument of check, so it has filled the buffer before the body
    // compares it.
    const auto check = [&](int count, const char* expected) {
        EXPECT_EQ(count, static_cast<int>(std::strlen(expected)));
        EXPECT_STREQ(buffer, expected);
    };
    check(wsprintf(buffer, "Version %s", "2.02"), "Version 2.02");
    // A variadic call does not convert arguments to the type the format names, hence the casts to
    // LONG. -70000 and 4000000000 would not survive a cut to 16 bits.
    check(wsprintf(buffer, "%d|%i|%ld|%u|%lu", -5, 7, static_cast<LONG>(-70000), 65535u, 4000000000u),
          "-5|7|-70000|65535|4000000000");
    check(wsprintf(buffer, "%5d|%-5d|%05d|%x|%X|%#x", 42, 42, 42, 255, 255, 255), "   42|42   |00042|ff|FF|0xff");
    // %.3s stops after three bytes, and a null string prints as "(null)" instead of being read.
    check(wsprintf(buffer, "%c%c 100%% %.3s %s", 'o', 'k', "abcdef", static_cast<const char*>(nullptr)),
          "ok 100% abc (null)");
    check(wsprintf(buffer, "%02ld:%02ld:%02ld", static_cast<LONG>(1), static_cast<LONG>(2), static_cast<LONG>(5)),
          "01:02:05");
    // An unknown conversion and a lone % at the end are copied as they stand.
    check(wsprintf(buffer, "%q and %"), "%q and %");
}

TEST(Wsprintf, WritesAtMost1024BytesAndNeverHalfACharacter) {
    // Larger than the 1024 bytes allowed, so a text that runs past the limit shows up in the count
    // rather than beyond the array.
    char buffer[1100];
    const std::string longText(2000, 'x');
    EXPECT_EQ(wsprintf(buffer, "%s", longText.c_str()), 1023);
    EXPECT_EQ(std::strlen(buffer), 1023u);

    std::string accented;  // é straddles the limit
    for (int i = 0; i < 600; ++i) accented += "\xC3\xA9";
    // "a" and 511 é make 1 + 1022 = 1023 bytes, an exact fit. Without the "a", 511 é fill 1022,
    // and a further one would need two bytes where one is left.
    EXPECT_EQ(wsprintf(buffer, "a%s", accented.c_str()), 1023);
    EXPECT_EQ(wsprintf(buffer, "%s", accented.c_str()), 1022);
    EXPECT_TRUE(win16::IsValidUtf8(buffer));
}

TEST(GlobalMemory, BlocksAreZeroedCountedAndFreedOnce) {
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 105);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 105u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 105; ++i) ASSERT_EQ(bytes[i], 0) << i;
    // A second lock gives the same address and raises the count to 2. Unlocking returns TRUE at 2
    // to 1 and FALSE at 1 to 0, so FALSE here is no failure.
    EXPECT_EQ(GlobalLock(block), bytes);
    EXPECT_TRUE(GlobalUnlock(block));   // still locked once
    EXPECT_FALSE(GlobalUnlock(block));  // now unlocked
    // Null means freed; on failure the handle itself comes back, as with the second free of this
    // block below.
    EXPECT_EQ(GlobalFree(block), nullptr);

    // A freed handle stays dead, also after new blocks were made.
    const HGLOBAL next = GlobalAlloc(GMEM_MOVEABLE, 105);
    EXPECT_NE(next, block);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalFree(block), block);
    GlobalFree(next);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0), nullptr);
}

}  // namespace
