#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/claim_holder.h"
#include "support/temp_folder.h"
#include "win16.h"

namespace {

// The task handle carries a process id as its value and is not dereferenced. A null handle gives
// 0, which is what a free file's holder is compared with.
long Pid(HTASK task) { return static_cast<long>(reinterpret_cast<uintptr_t>(task)); }

class ClaimTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
        folder.Write("job.kbx", std::string(656, 'J'));
    }
    void TearDown() override {
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("XDG_CACHE_HOME");
    }

    TempFolder runtime, cache, folder;
};

// Every name of the file is the same file; another file is another claim.
TEST_F(ClaimTest, AnotherCopysClaimRefusesEveryNameOfTheFile) {
    // The symbolic link has an inode of its own and must be followed to reach the file; the hard
    // link shares the file's inode.
    ASSERT_EQ(symlink((folder / "job.kbx").c_str(), (folder / "link.kbx").c_str()), 0);
    ASSERT_EQ(link((folder / "job.kbx").c_str(), (folder / "hard.kbx").c_str()), 0);
    folder.Write("other.kbx", "");
    ClaimHolder other(folder / "job.kbx");
    ASSERT_TRUE(other.Held()) << other.Answer();
    const struct {
        const char* name;
        bool refused;
    } cases[] = {{"job.kbx", true}, {"link.kbx", true}, {"hard.kbx", true}, {"other.kbx", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting with a task that is not null shows that ClaimFile also clears the holder when
        // the claim succeeds.
        HTASK holder = GetCurrentTask();
        HCLAIM claim = ClaimFile((folder / c.name).c_str(), &holder);
        EXPECT_EQ(claim == nullptr, c.refused);
        EXPECT_EQ(Pid(holder), c.refused ? other.Pid() : 0);
        ReleaseFileClaim(claim);
    }
}

TEST_F(ClaimTest, ClaimEndsWithTheCopyAndWithItsRelease) {
    {
        ClaimHolder killed(folder / "job.kbx");
        ASSERT_TRUE(killed.Held());
        // A killed copy has no chance to release anything, so its claim must end with the process.
        killed.Kill();
    }
    HTASK holder;
    HCLAIM claim = ClaimFile((folder / "job.kbx").c_str(), &holder);
    ASSERT_NE(claim, nullptr);
    // Claiming again gives the same handle and is not counted: the single release below is enough
    // for another copy to get the file.
    EXPECT_EQ(ClaimFile((folder / "job.kbx").c_str(), &holder), claim);  // this copy's own
    EXPECT_EQ(ClaimHolder(folder / "job.kbx").Answer(), "refused " + std::to_string(getpid()) + "\n");
    ReleaseFileClaim(claim);
    EXPECT_TRUE(std::filesystem::is_empty(runtime / "kobaltix"));  // a release leaves no lock file behind
    EXPECT_TRUE(ClaimHolder(folder / "job.kbx").Held());
}

// A file deleted while claimed gives its inode number to the next new file, which is
// another file all the same.
TEST_F(ClaimTest, ClaimOfADeletedFileLeavesTheNextFileOfItsNumberFree) {
    ClaimHolder other(folder / "job.kbx");
    ASSERT_TRUE(other.Held());
    struct stat st;
    // The number has to be read before the unlink, while the name still leads to the file.
    ASSERT_EQ(stat((folder / "job.kbx").c_str(), &st), 0);
    ASSERT_EQ(unlink((folder / "job.kbx").c_str()), 0);
    std::string reused;
    for (int i = 0; i < 50 && reused.empty(); ++i) {
        const std::string name = "new" + std::to_string(i) + ".kbx";
        folder.Write(name, "");
        struct stat created;
        if (stat((folder / name).c_str(), &created) == 0 && created.st_ino == st.st_ino) reused = name;
    }
    if (reused.empty()) GTEST_SKIP() << "the file system gave the number to no new file";
    HTASK holder;
    HCLAIM claim = ClaimFile((folder / reused).c_str(), &holder);
    // The other copy is still running with its claim on the deleted file, so a comparison by inode
    // number alone would refuse this one.
    EXPECT_NE(claim, nullptr);
    ReleaseFileClaim(claim);
}

TEST_F(ClaimTest, NothingToClaimWhereThereIsNoRegularFile) {
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so the call
    // must also return without one.
    for (const char* name : {"missing.kbx", "fifo", ""}) {
        SCOPED_TRACE(name);
        HTASK holder = GetCurrentTask();
        EXPECT_EQ(ClaimFile((folder / name).c_str(), &holder), nullptr);
        // A null claim with a null holder means there was nothing to claim; a file held by another
        // copy would name that copy.
        EXPECT_EQ(holder, nullptr);
    }
}

// A save writes a new file in place of the old one: the claim goes with it, so another
// copy cannot take the saved file.
TEST_F(ClaimTest, ClaimFollowsTheFileThroughAReplacingSave) {
    HTASK holder;
    HCLAIM claim = ClaimFile((folder / "job.kbx").c_str(), &holder);
    ASSERT_NE(claim, nullptr);
    const HBOUNDFILE file = BindFile((folder / "job.kbx").c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(WriteBoundFile(file, std::string(656, 'S').data(), 656, OF_SHARE_EXCLUSIVE));
    UnbindFile(file);
    EXPECT_EQ(folder.Read("job.kbx"), std::string(656, 'S'));
    // The other copy finds the new file under this name, so it is refused only if the claim has
    // moved there.
    EXPECT_FALSE(ClaimHolder(folder / "job.kbx").Held());
    EXPECT_EQ(ClaimFile((folder / "job.kbx").c_str(), &holder), claim);
    ReleaseFileClaim(claim);
    EXPECT_TRUE(ClaimHolder(folder / "job.kbx").Held());
}

// The locks live in a folder of the user's own: the runtime folder, else the cache
// folder under the home, made where it is missing; never a name in /tmp.
TEST_F(ClaimTest, LocksLiveInAFolderOfTheUsersOwn) {
    TempFolder home;
    const char* savedHome = std::getenv("HOME");
    const std::string homeBefore = savedHome ? savedHome : "";
    struct Case {
        const char* name;
        const char* runtime;
        const char* cacheHome;
        std::string folder;
    };
    const Case cases[] = {
        {"runtime folder", runtime.path().c_str(), cache.path().c_str(), runtime / "kobaltix"},
        {"no runtime folder", nullptr, cache.path().c_str(), cache / "kobaltix"},
        {"a relative runtime folder", "run", cache.path().c_str(), cache / "kobaltix"},
        {"neither", nullptr, nullptr, home / ".cache/kobaltix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.runtime ? setenv("XDG_RUNTIME_DIR", c.runtime, 1) : unsetenv("XDG_RUNTIME_DIR");
        c.cacheHome ? setenv("XDG_CACHE_HOME", c.cacheHome, 1) : unsetenv("XDG_CACHE_HOME");
        setenv("HOME", home.path().c_str(), 1);
        HTASK holder;
        HCLAIM claim = ClaimFile((folder / "job.kbx").c_str(), &holder);
        ASSERT_NE(claim, nullptr);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(c.folder), {}), 1) << "the claim's lock file";
        struct stat st;
        ASSERT_EQ(stat(c.folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_FALSE(ClaimHolder(folder / "job.kbx").Held());
        ReleaseFileClaim(claim);
    }
    if (savedHome) setenv("HOME", homeBefore.c_str(), 1);
}

// A lock folder another user made first (or one others may enter) is passed over;
// where none can be used, saves still work and the copies rule gives way, said once.
TEST_F(ClaimTest, LockFolderThatIsNotTheUsersAloneIsPassedOver) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user is needed: run as root";
    ASSERT_EQ(mkdir((runtime / "kobaltix").c_str(), 0700), 0);
    ASSERT_EQ(chown((runtime / "kobaltix").c_str(), 65534, 65534), 0);
    HTASK holder;
    HCLAIM claim = ClaimFile((folder / "job.kbx").c_str(), &holder);
    ASSERT_NE(claim, nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(runtime / "kobaltix"));
    EXPECT_FALSE(std::filesystem::is_empty(cache / "kobaltix"));
    ReleaseFileClaim(claim);

    TempFolder planted;
    setenv("XDG_CACHE_HOME", planted.path().c_str(), 1);
    ASSERT_EQ(mkdir((planted / "kobaltix").c_str(), 0777), 0);
    ASSERT_EQ(chmod((planted / "kobaltix").c_str(), 0777), 0);
    TempFolder errors;
    fflush(stderr);
    const int saved = dup(2);
    const int redirected = open((errors / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(redirected, 2);
    close(redirected);
    HCLAIM none = ClaimFile((folder / "job.kbx").c_str(), &holder);
    const HBOUNDFILE file = BindFile((folder / "job.kbx").c_str());
    const BOOL written = file && WriteBoundFile(file, std::string(656, 'S').data(), 656, OF_SHARE_EXCLUSIVE);
    char buffer[656];
    UINT read = 0;
    const LONG length = file ? ReadBoundFile(file, buffer, sizeof buffer, &read, OF_SHARE_EXCLUSIVE) : HFILE_ERROR;
    if (file) UnbindFile(file);
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(holder, nullptr);
    EXPECT_TRUE(written) << GetFileErrorText();
    EXPECT_EQ(length, 656);
    EXPECT_EQ(folder.Read("job.kbx"), std::string(656, 'S'));
    const std::string said = errors.Read("stderr");
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("no private folder for locks (" + (runtime / "kobaltix") + ", " + (planted / "kobaltix") + ")"),
              std::string::npos)
        << said;
}

// Anyone who can read a file can lock it; the program's share modes do not see that.
TEST_F(ClaimTest, ForeignLockOnTheFileHoldsUpNoReadOrWrite) {
    const int fd = open((folder / "job.kbx").c_str(), O_RDONLY);
    // The lock lasts until the descriptor is closed, which happens only after both the read and
    // the write.
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    const HBOUNDFILE file = BindFile((folder / "job.kbx").c_str());
    ASSERT_NE(file, nullptr);
    char buffer[656];
    UINT read = 0;
    EXPECT_NE(ReadBoundFile(file, buffer, sizeof buffer, &read, OF_SHARE_EXCLUSIVE), HFILE_ERROR) << GetFileErrorText();
    EXPECT_TRUE(WriteBoundFile(file, std::string(656, 'W').data(), 656, OF_SHARE_EXCLUSIVE)) << GetFileErrorText();
    UnbindFile(file);
    close(fd);
    EXPECT_EQ(folder.Read("job.kbx"), std::string(656, 'W'));
}

// The folder part of a relative name, or of one with "..", is resolved as the shell
// resolves it, on the real folders; the last name stays as written. A folder that is
// not there keeps its ".." steps. A full name without ".." stays as the user gave it.
TEST(OpenFileParse, ResolvesTheFolderAsTheShellDoes) {
    TempFolder f;
    std::filesystem::create_directories(f / "other/sub");
    ASSERT_EQ(symlink("other/sub", (f / "ldir").c_str()), 0);
    ASSERT_EQ(symlink("x.kbx", (f / "other/link.kbx").c_str()), 0);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(f.path().c_str()), 0);
    const struct {
        std::string path;
        std::string full;
    } cases[] = {
        {"job.kbx", f / "job.kbx"},
        {"./other/../job.kbx", f / "job.kbx"},
        {"ldir/../x.kbx", f / "other/x.kbx"},
        {"ldir/./../link.kbx", f / "other/link.kbx"},
        {"ldir/..", f / "other"},
        {"ldir/", f / "other/sub"},
        {"missing/../job.kbx", f / "missing/../job.kbx"},
        {"/x//y/./z/../job.kbx", "/x/y/z/../job.kbx"},
        {"/../job.kbx", "/job.kbx"},
        {"/job.kbx", "/job.kbx"},
        {f / "ldir/x.kbx", f / "ldir/x.kbx"},  // a full name is the user's
        {f / "ldir//./x.kbx", f / "ldir/x.kbx"},
        {f / "ldir/../x.kbx", f / "other/x.kbx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        OFSTRUCT of;
        EXPECT_EQ(OpenFile(c.path.c_str(), &of, OF_PARSE), 0);
        EXPECT_EQ(std::string(of.szPathName), c.full);
    }
    EXPECT_EQ(chdir(cwd), 0);
}

}  // namespace
