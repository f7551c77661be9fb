// OpenFile: files named and tested, never opened.
#include <cerrno>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "win16.h"

namespace {

class FileTest : public ::testing::Test {
protected:
    // Each call fills the same `of`, so the fields a test reads belong to its latest call.
    HFILE Open(const std::string& name, UINT mode) { return OpenFile((folder / name).c_str(), &of, mode); }

    TempFolder folder;
    OFSTRUCT of{};
};

TEST_F(FileTest, ExistTestsWithoutOpening) {
    folder.Write("kbx.log", "x");
    EXPECT_EQ(Open("kbx.log", OF_EXIST), 0);
    EXPECT_STREQ(of.szPathName, (folder / "kbx.log").c_str());

    EXPECT_EQ(Open("none.log", OF_EXIST), HFILE_ERROR);
    std::filesystem::create_directory(folder / "dir");
    // A folder exists but is no file, so it fails just like a missing name.
    EXPECT_EQ(Open("dir", OF_EXIST), HFILE_ERROR);
}

TEST_F(FileTest, FailureFillsTheErrorCode) {
    EXPECT_EQ(Open("missing.kbx", OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, ENOENT);
    // The path is filled in on failure too.
    EXPECT_STREQ(of.szPathName, (folder / "missing.kbx").c_str());
    // Calls OpenFile directly, because Open would put the folder before the empty name.
    EXPECT_EQ(OpenFile("", &of, OF_EXIST), HFILE_ERROR);
    // OpenFile opens nothing: asked to, it fails rather than leave a file open.
    folder.Write("job.kbx", "x");
    // The file exists, so EINVAL rather than ENOENT shows that the mode was refused.
    EXPECT_EQ(Open("job.kbx", OF_READ), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, EINVAL);
}

}  // namespace
