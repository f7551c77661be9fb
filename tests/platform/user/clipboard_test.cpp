/*
 * Copies blocks of global memory to the clipboard and reads back, through the automation calls,
 * what the desktop receives. Copy follows the order the API needs: open, empty, set, close.
 * Ownership is the main rule: a block that SetClipboardData accepts belongs to the clipboard and
 * its handle dies, while a refused one stays with the caller. The clipboard is shared by the whole
 * process, so a hold set by one test is lifted after it.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "win16.h"
#include "win16/automation.h"

namespace {

// `size` may exceed the text but must not be smaller, or the copy would run past the block. The
// remaining bytes are the zeroes of a new block.
HGLOBAL Block(const std::string& bytes, size_t size) {
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(size));
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// The extra byte stays zero and ends the text.
HGLOBAL Text(const std::string& text) { return Block(text, text.size() + 1); }

// Puts the blocks on the clipboard as the program's copy does.
bool Copy(HGLOBAL text, UINT format = 0, HGLOBAL other = nullptr) {
    // On failure nothing has been handed over, so the caller still owns both blocks.
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    SetClipboardData(CF_TEXT, text);
    if (other) SetClipboardData(format, other);
    return CloseClipboard();
}

class ClipboardTest : public ::testing::Test {
protected:
    void TearDown() override { automation::HoldClipboard(false); }
};

TEST_F(ClipboardTest, RegisteredFormatsAreNumberedByName) {
    const UINT link = RegisterClipboardFormat("Link");
    // Registered formats start at 0xC000, above predefined ones such as CF_TEXT.
    EXPECT_GE(link, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat("Link"), link);
    EXPECT_EQ(RegisterClipboardFormat("LINK"), link);
    const UINT other = RegisterClipboardFormat("OwnerLink");
    EXPECT_NE(other, link);
    EXPECT_GE(other, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);

    char name[8];
    EXPECT_EQ(GetClipboardFormatName(link, name, sizeof name), 4);
    // The first spelling is kept, although "LINK" was registered afterwards.
    EXPECT_STREQ(name, "Link");
    EXPECT_EQ(GetClipboardFormatName(other, name, 6), 5);
    EXPECT_STREQ(name, "Owner");
    // A predefined format has no registered name, so the length is 0.
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT, name, sizeof name), 0);
}

TEST_F(ClipboardTest, TextAndLinkReachTheDesktopInOneCopy) {
    const UINT link = RegisterClipboardFormat("Link");
    // The length is given because the text contains zero bytes; without it the string would end
    // after "KBX".
    const std::string linkBytes("KBX\0/WORK/JOB.KBX\0Time\0\0", 24);
    const HGLOBAL text = Text("01:02:05"), linkBlock = Block(linkBytes, 105);
    ASSERT_TRUE(Copy(text, link, linkBlock));

    EXPECT_EQ(automation::ClipboardData("text/plain"), "01:02:05");
    const auto linkData = automation::ClipboardData("Link");
    ASSERT_TRUE(linkData);
    // A registered format arrives as the whole block, 24 bytes of data and 81 zeroes, while text
    // ends at its terminator.
    EXPECT_EQ(linkData->size(), 105u);
    EXPECT_EQ(linkData->substr(0, 24), linkBytes);
    // The clipboard owned the blocks and is done with them.
    EXPECT_EQ(GlobalSize(text), 0u);
    EXPECT_EQ(GlobalSize(linkBlock), 0u);

    // The next copy without a link leaves no stale link behind.
    ASSERT_TRUE(Copy(Text("  0.00")));
    EXPECT_EQ(automation::ClipboardData("text/plain"), "  0.00");
    EXPECT_FALSE(automation::ClipboardData("Link"));
}

TEST_F(ClipboardTest, TextThatIsNotUtf8IsReadAsWindows1252) {
    ASSERT_TRUE(
        Copy(Text("Caf\xE9 \x80"
                  "5")));
    EXPECT_EQ(automation::ClipboardData("text/plain"),
              "Caf\xC3\xA9 \xE2\x82\xAC"
              "5");
}

TEST_F(ClipboardTest, HeldClipboardRefusesAndKeepsItsContent) {
    ASSERT_TRUE(Copy(Text("before")));
    automation::HoldClipboard(true);
    EXPECT_FALSE(OpenClipboard(nullptr));
    const HGLOBAL text = Text("after");
    EXPECT_EQ(SetClipboardData(CF_TEXT, text), nullptr) << "not open: the caller keeps the block";
    // Five letters and the terminator: the refused block is still alive, and the same block is
    // copied once the hold is lifted.
    EXPECT_EQ(GlobalSize(text), 6u);
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(automation::ClipboardData("text/plain"), "before");
    automation::HoldClipboard(false);
    EXPECT_TRUE(Copy(text));
    EXPECT_EQ(automation::ClipboardData("text/plain"), "after");
}

TEST_F(ClipboardTest, OnlyOneOpeningAtATime) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));
    // The clipboard is open here, so it is the format that is refused: 0xBFFF lies just below the
    // registered range.
    EXPECT_EQ(SetClipboardData(0xBFFF, Text("unknown format")), nullptr);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
}

}  // namespace
