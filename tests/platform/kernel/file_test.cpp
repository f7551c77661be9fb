#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/file_size_limit.h"
#include "support/temp_folder.h"
#include "win16.h"

namespace {

// Runs check() as an ordinary user: in this process when it is not root's, else in a
// child that has become nobody and owns the folder and what is in it. 1 or 0 for what
// check() returned; -1 when there is no one to become.
int AsUnprivilegedUser(const std::string& folder, const std::function<bool()>& check) {
    if (geteuid() != 0) return check() ? 1 : 0;
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) return -1;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return -1;
    if (chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(3);
        _exit(check() ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        ADD_FAILURE() << "the unprivileged child did not finish its check";
        return 0;
    }
    return WEXITSTATUS(status);
}

mode_t Permissions(const std::string& path) {
    struct stat st;
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

class FileTest : public ::testing::Test {
protected:
    HFILE Open(const std::string& name, UINT mode) { return OpenFile((folder / name).c_str(), &of, mode); }
    static UINT Write(HFILE file, const std::string& text) {
        return _lwrite(file, text.data(), static_cast<UINT>(text.size()));
    }

    TempFolder folder;
    OFSTRUCT of{};
    const std::string record = std::string(656, 'N');
};

TEST_F(FileTest, CreateReplacesTheFileWholeAtClose) {
    folder.Write("job.kbx", std::string(656, 'O'));
    const HFILE file = Open("job.kbx", OF_CREATE | OF_SHARE_EXCLUSIVE);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(Write(file, record), 656u);
    // Until the close the old file stands as it was.
    EXPECT_EQ(folder.Read("job.kbx"), std::string(656, 'O'));
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(folder.Read("job.kbx"), record);
    EXPECT_EQ(folder.Count(), 1u);
}

TEST_F(FileTest, FailedWriteKeepsTheOldFileAndIsReportedAtClose) {
    const std::string old(656, 'O');
    folder.Write("job.kbx", old);
    const HFILE file = Open("job.kbx", OF_CREATE | OF_SHARE_EXCLUSIVE);
    ASSERT_NE(file, HFILE_ERROR);
    {
        FileSizeLimit full(100);
        EXPECT_EQ(Write(file, record), static_cast<UINT>(HFILE_ERROR));
    }
    // Once failed, always failed: a later write that would fit does not patch it up.
    EXPECT_EQ(Write(file, "x"), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_lclose(file), HFILE_ERROR);
    EXPECT_STREQ(GetFileErrorText(), std::strerror(EFBIG));
    EXPECT_EQ(folder.Read("job.kbx"), old);
    EXPECT_EQ(folder.Count(), 1u) << "the temporary file is left behind";
}

TEST_F(FileTest, ReplacedFileKeepsItsPermissionsAndNewFilesFollowTheUmask) {
    folder.Write("shared.kbx", "old");
    chmod((folder / "shared.kbx").c_str(), 0640);
    HFILE file = Open("shared.kbx", OF_CREATE);
    ASSERT_NE(file, HFILE_ERROR);
    Write(file, record);
    ASSERT_EQ(_lclose(file), 0);
    EXPECT_EQ(Permissions(folder / "shared.kbx"), 0640u);

    const mode_t saved = umask(027);
    file = Open("new.kbx", OF_CREATE);
    umask(saved);
    ASSERT_NE(file, HFILE_ERROR);
    ASSERT_EQ(_lclose(file), 0);
    EXPECT_EQ(Permissions(folder / "new.kbx"), 0640u);
}

TEST_F(FileTest, CreateThroughALinkReplacesTheFileItPointsTo) {
    folder.Write("real.kbx", "old");
    std::filesystem::create_symlink(folder / "real.kbx", folder / "link.kbx");
    const HFILE file = Open("link.kbx", OF_CREATE);
    Write(file, record);
    ASSERT_EQ(_lclose(file), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.kbx"));
    EXPECT_EQ(folder.Read("real.kbx"), record);
}

TEST_F(FileTest, CreateIsRefusedWhereNoFileCanBeWritten) {
    std::filesystem::create_directory(folder / "dir.kbx");
    EXPECT_EQ(Open("dir.kbx", OF_CREATE), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, EISDIR);
    EXPECT_EQ(Open("missing/job.kbx", OF_CREATE), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, ENOENT);
    EXPECT_STREQ(GetFileErrorText(), std::strerror(ENOENT));
}

// The user's own file, write-protected, in the user's own folder. The superuser may write
// any file, so as root the open runs in a child that has become nobody.
TEST_F(FileTest, CreateDoesNotGetRoundAWriteProtectedFile) {
    folder.Write("locked.kbx", "old");
    chmod((folder / "locked.kbx").c_str(), 0444);
    const int refused = AsUnprivilegedUser(folder.path(), [&] { return Open("locked.kbx", OF_CREATE) == HFILE_ERROR; });
    if (refused < 0) GTEST_SKIP() << "running as root, and there is no user nobody to become";
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(folder.Read("locked.kbx"), "old");
}

TEST_F(FileTest, ExclusiveOpenKeepsOtherExclusiveOpenersOut) {
    folder.Write("job.kbx", record);
    const HFILE first = Open("job.kbx", OF_READ | OF_SHARE_EXCLUSIVE);
    ASSERT_NE(first, HFILE_ERROR);

    EXPECT_EQ(Open("job.kbx", OF_READ | OF_SHARE_EXCLUSIVE), HFILE_ERROR);
    EXPECT_NE(of.nErrCode, 0);
    EXPECT_STREQ(GetFileErrorText(), "The file is in use by another program");
    EXPECT_EQ(Open("job.kbx", OF_CREATE | OF_SHARE_EXCLUSIVE), HFILE_ERROR);
    EXPECT_EQ(Open("job.kbx", OF_WRITE | OF_SHARE_EXCLUSIVE), HFILE_ERROR);
    EXPECT_EQ(folder.Count(), 1u);

    // The lock is advisory: an opener that asks no sharing mode still reads.
    const HFILE reader = Open("job.kbx", OF_READ);
    EXPECT_NE(reader, HFILE_ERROR);
    _lclose(reader);

    ASSERT_EQ(_lclose(first), 0);
    const HFILE second = Open("job.kbx", OF_READ | OF_SHARE_EXCLUSIVE);
    EXPECT_NE(second, HFILE_ERROR);
    _lclose(second);
}

TEST_F(FileTest, WriteAppendsInPlaceAfterSeekingToTheEnd) {
    folder.Write("kbx.log", "Start\r\n");
    const HFILE file = Open("kbx.log", OF_WRITE | OF_SHARE_EXCLUSIVE);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_llseek(file, 0, 2), 7);
    EXPECT_EQ(Write(file, "Stop\r\n"), 6u);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(folder.Read("kbx.log"), "Start\r\nStop\r\n");

    // Writing never creates the file.
    EXPECT_EQ(Open("none.log", OF_WRITE), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, ENOENT);
    EXPECT_FALSE(std::filesystem::exists(folder / "none.log"));
}

TEST_F(FileTest, FailedAppendLeavesNoHalfLine) {
    folder.Write("kbx.log", "Start\r\n");
    const HFILE file = Open("kbx.log", OF_WRITE);
    _llseek(file, 0, 2);
    {
        FileSizeLimit full(10);
        EXPECT_EQ(Write(file, "Stop\r\n"), static_cast<UINT>(HFILE_ERROR));
    }
    EXPECT_EQ(_lclose(file), HFILE_ERROR);
    EXPECT_EQ(folder.Read("kbx.log"), "Start\r\n");
}

TEST_F(FileTest, ExistTestsWithoutOpening) {
    folder.Write("kbx.log", "x");
    const HFILE found = Open("kbx.log", OF_EXIST);
    EXPECT_NE(found, HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, (folder / "kbx.log").c_str());
    EXPECT_EQ(_lclose(found), HFILE_ERROR) << "nothing stays open";

    EXPECT_EQ(Open("none.log", OF_EXIST), HFILE_ERROR);
    std::filesystem::create_directory(folder / "dir");
    EXPECT_EQ(Open("dir", OF_EXIST), HFILE_ERROR);
}

TEST_F(FileTest, ReadReturnsWhatThereIsAndSeekTakesThreeOrigins) {
    folder.Write("short.kbx", std::string(100, 'S'));
    const HFILE file = Open("short.kbx", OF_READ);
    char buffer[656];
    EXPECT_EQ(_lread(file, buffer, sizeof buffer), 100u);
    struct Case {
        LONG offset;
        int origin;
        LONG expected;
    };
    for (const Case& c :
         {Case{10, 0, 10}, Case{5, 1, 15}, Case{-20, 2, 80}, Case{0, 3, HFILE_ERROR}, Case{-200, 0, HFILE_ERROR}})
        EXPECT_EQ(_llseek(file, c.offset, c.origin), c.expected) << c.offset << " from " << c.origin;
    EXPECT_EQ(_lread(file, buffer, sizeof buffer), 20u);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(_lclose(file), HFILE_ERROR);
    EXPECT_EQ(_lread(file, buffer, 1), static_cast<UINT>(HFILE_ERROR));
}

TEST_F(FileTest, OpenFailureFillsTheErrorCode) {
    EXPECT_EQ(Open("missing.kbx", OF_READ), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, ENOENT);
    EXPECT_STREQ(of.szPathName, (folder / "missing.kbx").c_str());
    EXPECT_EQ(OpenFile("", &of, OF_READ), HFILE_ERROR);
}

}  // namespace
