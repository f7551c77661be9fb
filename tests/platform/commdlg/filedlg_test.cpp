/*
 * Runs GetOpenFileName on scripted answers and checks what it returns, writes to the buffer and
 * records. A test builds an OPENFILENAME with a fixture helper or by hand, queues answers with
 * AnswerFileDialogs, makes the call and then reads the record from FileDialogs. Answers must be
 * queued before the call. The Save As cases go through the same function and differ only in their
 * fields and flags. The current folder is a temporary one during each test, so relative answers
 * are resolved there.
 */
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "win16.h"
#include "win16/automation.h"

namespace {

// The file-type lists as the program passes them: pairs of texts ended by an empty one.
const char kTimerFilter[] = "KBX Files (*.KBX)\0*.KBX\0All Files (*.*)\0*.*\0";
// The last written zero ends "*.*"; the literal's own zero after it is the empty text that closes
// the list.
const char kLogFilter[] = "LOG Files (*.LOG)\0*.LOG\0All Files (*.*)\0*.*\0";

class FileChooserTest : public ::testing::Test {
protected:
    // The current folder changes last, once the temporary one holds job.kbx, the one file that
    // "job.kbx" and "job" can find.
    void SetUp() override {
        automation::ClearFileDialogs();
        folder.Write("job.kbx", "x");
        std::filesystem::current_path(folder.path());
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time its object goes.
    void TearDown() override { std::filesystem::current_path(savedFolder); }

    // The timer file chooser for opening: the custom filter in force, the file must exist.
    OPENFILENAME OpenTimer() {
        // Copies exactly 45 bytes, the whole list: 18 + 6 + 16 + 4 for the four texts with their
        // zeros, and 1 for the closing zero. A longer or shorter list needs another size for
        // custom.
        std::memcpy(custom, kTimerFilter, sizeof custom);
        buffer[0] = '\0';
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrCustomFilter = custom;
        ofn.nMaxCustFilter = sizeof custom;
        // Index 0 selects the custom filter; numbers from 1 would count the pairs of lpstrFilter.
        ofn.nFilterIndex = 0;
        ofn.lpstrFile = buffer;
        // The chooser is told 80 although buffer has 257 bytes, so a path may have 79 characters
        // and its zero.
        ofn.nMaxFile = 80;
        ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
        ofn.lpstrDefExt = "KBX";
        return ofn;
    }

    // The Save As chooser: the list, its first pair, the current name to start with.
    OPENFILENAME SaveTimerAs(const char* current) {
        // The name must fit the 257 bytes of buffer. The structure returned points into the
        // fixture, so it is valid only during the test.
        std::strcpy(buffer, current);
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = kTimerFilter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = 80;
        ofn.lpstrTitle = "Save As";
        ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE;
        ofn.lpstrDefExt = "KBX";
        return ofn;
    }

    TempFolder folder;
    // Initialized when the fixture is built, before SetUp moves away, so it holds the folder to
    // return to.
    std::filesystem::path savedFolder = std::filesystem::current_path();
    char custom[45];
    char buffer[257];
};

TEST_F(FileChooserTest, OpenChooserIsRecordedWithItsCustomFilter) {
    OPENFILENAME ofn = OpenTimer();
    automation::AnswerFileDialogs({"job.kbx"});
    ASSERT_TRUE(GetOpenFileName(&ofn));
    ASSERT_EQ(automation::FileDialogs().size(), 1u);
    const auto& record = automation::FileDialogs()[0];
    EXPECT_EQ(record.title, "Open");
    // The custom buffer holds two pairs, but just the first counts as the custom filter.
    EXPECT_EQ(record.filters, (std::vector<std::string>{"KBX Files (*.KBX)", "*.KBX"}));
    EXPECT_EQ(record.filterIndex, 0u);
    // OFN_PATHMUSTEXIST is 0x0800 and OFN_FILEMUSTEXIST 0x1000, together 0x1800.
    EXPECT_EQ(record.flags, 0x1800u);
    EXPECT_EQ(record.defaultExtension, "KBX");
    EXPECT_EQ(record.initialFile, "");
    EXPECT_EQ(record.answer, folder / "job.kbx");
    EXPECT_TRUE(record.refusals.empty());
}

TEST_F(FileChooserTest, OpenAnswersGoThroughTheChoosersChecks) {
    std::filesystem::create_directory(folder / "sub");
    folder.Write("sub/notes.txt", "x");
    struct Case {
        const char* answer;
        std::string path;     // empty: refused
        const char* refusal;  // a part of the message
    };
    const Case cases[] = {
        {"job.kbx", folder / "job.kbx", ""},
        {"job", folder / "job.kbx", ""},  // the default extension finds job.kbx, whatever its case
        {"sub/notes.txt", folder / "sub/notes.txt", ""},
        {"missing.kbx", "", "File not found"},
        {"missing", "", "File not found"},
        {"nowhere/job.kbx", "", "folder does not exist"},
        {"sub", "", "is a folder"},
    };
    for (const Case& c : cases) {
        // Each case starts with no records, and OpenTimer empties the buffer again, so nothing
        // carries over from the case before.
        automation::ClearFileDialogs();
        OPENFILENAME ofn = OpenTimer();
        automation::AnswerFileDialogs({c.answer});
        const BOOL ok = GetOpenFileName(&ofn);
        EXPECT_EQ(ok, !c.path.empty()) << c.answer;
        const auto& record = automation::FileDialogs().back();
        if (ok) {
            EXPECT_EQ(std::string(buffer), c.path) << c.answer;
            EXPECT_EQ(record.answer, c.path);
        } else {
            EXPECT_STREQ(buffer, "") << c.answer << ": the buffer is kept";
            // One refusal, then the queue is empty and the call ends as a cancel; this is why a
            // refused answer returns false here.
            ASSERT_EQ(record.refusals.size(), 1u) << c.answer;
            EXPECT_NE(record.refusals[0].find(c.refusal), std::string::npos) << record.refusals[0];
        }
    }
}

TEST_F(FileChooserTest, RefusedAnswerKeepsTheChooserOpenForTheNext) {
    OPENFILENAME ofn = OpenTimer();
    // Both answers belong to one call: the first is refused and the second taken, leaving one
    // record with one refusal.
    automation::AnswerFileDialogs({"missing.kbx", "job.kbx"});
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(std::string(buffer), folder / "job.kbx");
    EXPECT_EQ(automation::FileDialogs().size(), 1u);
    EXPECT_EQ(automation::FileDialogs()[0].refusals.size(), 1u);
}

TEST_F(FileChooserTest, SaveAsTakesANewNameWithTheDefaultExtension) {
    OPENFILENAME ofn = SaveTimerAs((folder / "job.kbx").c_str());
    automation::AnswerFileDialogs({"new"});
    ASSERT_TRUE(GetOpenFileName(&ofn));
    const std::string expected = folder / "new.KBX";
    EXPECT_EQ(std::string(buffer), expected);
    // Both offsets count from the start of the path. For "/tmp/x/new.KBX", 14 characters long, the
    // name starts at 7 and the extension, after its dot, at 11.
    EXPECT_EQ(ofn.nFileOffset, expected.rfind('/') + 1);
    EXPECT_EQ(ofn.nFileExtension, expected.size() - 3);
    EXPECT_FALSE(std::filesystem::exists(expected)) << "the chooser writes nothing";

    const auto& record = automation::FileDialogs()[0];
    EXPECT_EQ(record.title, "Save As");
    EXPECT_EQ(record.initialFile, folder / "job.kbx");
    EXPECT_EQ(record.filters, (std::vector<std::string>{"KBX Files (*.KBX)", "*.KBX", "All Files (*.*)", "*.*"}));
    EXPECT_EQ(record.filterIndex, 1u);
}

TEST_F(FileChooserTest, PathThatDoesNotFitTheBufferIsRefusedAndTheBufferKept) {
    const std::string deep = folder / std::string(70, 'd');
    // The folder exists, so length is the only ground for refusal. Its 70 letters, the 8 of
    // "/job.kbx", a slash and the temporary path always pass 79.
    std::filesystem::create_directory(deep);
    OPENFILENAME ofn = SaveTimerAs("current.kbx");
    automation::AnswerFileDialogs({deep + "/job.kbx"});
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_STREQ(buffer, "current.kbx");
    const auto& record = automation::FileDialogs()[0];
    ASSERT_EQ(record.refusals.size(), 1u);
    EXPECT_NE(record.refusals[0].find("too long"), std::string::npos);
    EXPECT_NE(record.refusals[0].find("79"), std::string::npos);
}

TEST_F(FileChooserTest, CancelLeavesTheBufferUntouched) {
    // A queued empty answer and no answer at all must both count as a cancel.
    for (const bool queued : {true, false}) {
        OPENFILENAME ofn = SaveTimerAs("current.kbx");
        if (queued) automation::AnswerFileDialogs({std::nullopt});
        EXPECT_FALSE(GetOpenFileName(&ofn));
        EXPECT_STREQ(buffer, "current.kbx");
        EXPECT_FALSE(automation::FileDialogs().back().answer);
    }
}

TEST_F(FileChooserTest, LogChooserTestsThatTheFileCanBeCreated) {
    OPENFILENAME ofn{};
    ofn.lpstrFilter = kLogFilter;
    buffer[0] = '\0';
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = 80;
    ofn.lpstrTitle = "Set Log File";
    ofn.lpstrDefExt = "LOG";
    // No flags are set, so a missing folder is not refused as such; the first answer fails at the
    // trial creation, which SaveTimerAs turns off with OFN_NOTESTFILECREATE.
    automation::AnswerFileDialogs({"nowhere/kbx", "kbx"});
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(std::string(buffer), folder / "kbx.LOG");
    const auto& record = automation::FileDialogs()[0];
    EXPECT_EQ(record.filters[0], "LOG Files (*.LOG)");
    EXPECT_EQ(record.filterIndex, 0u);
    ASSERT_EQ(record.refusals.size(), 1u);
    EXPECT_NE(record.refusals[0].find("cannot be created"), std::string::npos);
}

}  // namespace
