// Shared files: appends of several processes at once, created in place, never lost.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/folder_walk.h"
#include "support/temp_folder.h"
#include "win16.h"

namespace {

BOOL Anywhere(LPCSTR) { return TRUE; }

// The one path a test approves.
std::string approved;
BOOL OnlyApproved(LPCSTR full) { return approved == full; }

// A file whose last line begins with "ok".
BOOL EndsInOk(LPCSTR tail, UINT length) {
    const std::string text(tail, length);
    const size_t last = text.size() < 2 ? 0 : text.rfind('\n', text.size() - 2);
    return text.empty() || text.compare(last == std::string::npos ? 0 : last + 1, 2, "ok") == 0;
}

// A file whose last line is a writer's.
BOOL EndsInWriterLine(LPCSTR tail, UINT length) {
    const std::string text(tail, length);
    const size_t last = text.size() < 2 ? std::string::npos : text.rfind('\n', text.size() - 2);
    return text.empty() || text.compare(last == std::string::npos ? 0 : last + 1, 7, "writer ") == 0;
}

// Processes that all start appending to a missing file at the same moment, each
// checking the file's last line first: each line arrives once and whole, or its writer
// is told it failed.
TEST(SharedFileTest, RacingAppendersLoseNoLine) {
    constexpr int kWriters = 8, kLines = 100;
    for (int round = 0; round < 5; ++round) {
        TempFolder folder;
        const std::string log = folder / "new.log";
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        std::vector<pid_t> writers;
        for (int w = 0; w < kWriters; ++w) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                char go;
                close(start[1]);
                if (read(start[0], &go, 1) != 0) _exit(3);
                int failed = 0;
                for (int i = 0; i < kLines; ++i) {
                    const std::string line = "writer " + std::to_string(w) + " line " + std::to_string(i) + "\r\n";
                    if (AppendSharedFile(log.c_str(), line.data(), static_cast<UINT>(line.size()), Anywhere,
                                         EndsInWriterLine) !=
                        static_cast<int>(line.size()))
                        ++failed;
                }
                _exit(failed == 0 ? 0 : 1);
            }
            writers.push_back(pid);
        }
        close(start[0]);
        close(start[1]);  // every writer goes at once
        for (pid_t pid : writers) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        std::istringstream lines(folder.Read("new.log"));
        std::vector<int> seen(kWriters, 0);
        for (std::string line; std::getline(lines, line);) {
            int w = -1, i = -1;
            ASSERT_EQ(std::sscanf(line.c_str(), "writer %d line %d\r", &w, &i), 2) << line;
            ASSERT_TRUE(w >= 0 && w < kWriters);
            EXPECT_EQ(i, seen[w]++) << line;
        }
        for (int w = 0; w < kWriters; ++w) EXPECT_EQ(seen[w], kLines) << "writer " << w;
    }
}

// A new file is made where it is named, with the user's usual permissions: no file
// renamed into place, no temporary file left.
TEST(SharedFileTest, ANewFileIsCreatedInPlace) {
    TempFolder folder;
    const std::string log = folder / "a.log";
    const mode_t mask = umask(022);
    EXPECT_EQ(AppendSharedFile(log.c_str(), "one\n", 4, Anywhere, nullptr), 4);
    umask(mask);
    EXPECT_EQ(folder.Read("a.log"), "one\n");
    struct stat st;
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(SharedFileTest, FullPathsResolveTheFoldersOnly) {
    TempFolder folder;
    std::filesystem::create_directories(folder / "real");
    std::filesystem::create_directory_symlink(folder / "real", folder / "alias");
    // The target is never created, so the link dangles: neither resolving its folder nor reading
    // the link may depend on it.
    std::filesystem::create_symlink(folder / "real/target", folder / "real/link");
    char full[4096];
    struct Case {
        std::string path, full;
    };
    // x.log exists in none of these cases; only its folder has to.
    const Case cases[] = {
        {folder / "alias/x.log", folder / "real/x.log"},
        {folder / "real/../real/./x.log", folder / "real/x.log"},
        {folder / "alias/link", folder / "real/link"},  // the last component stays
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(GetFullFilePath(c.path.c_str(), full, sizeof full)) << c.path;
        EXPECT_EQ(std::string(full), c.full);
    }
    // With the folder itself missing there is nothing to resolve, so the call fails.
    EXPECT_FALSE(GetFullFilePath((folder / "missing/x.log").c_str(), full, sizeof full));
    EXPECT_FALSE(GetFullFilePath("", full, sizeof full));
    ASSERT_TRUE(GetFileLinkTarget((folder / "alias/link").c_str(), full, sizeof full));
    EXPECT_EQ(std::string(full), folder / "real/target");
    // A folder that is no link has no target.
    EXPECT_FALSE(GetFileLinkTarget((folder / "real").c_str(), full, sizeof full));
}

// Both walks open real folders and refuse one that is a link, wherever it stands.
TEST(SharedFileTest, FoldersAreWalkedWithoutFollowingALink) {
    TempFolder folder;
    std::filesystem::create_directories(folder / "real/inner");
    std::filesystem::create_directory_symlink(folder / "real", folder / "alias");
    for (const win16::FolderWalk walk : {win16::FolderWalk::Kernel, win16::FolderWalk::Components}) {
        SCOPED_TRACE(walk == win16::FolderWalk::Kernel ? "kernel" : "components");
        EXPECT_TRUE(win16::OpenFolderWithoutLinks(folder / "real/inner", walk));
        EXPECT_TRUE(win16::OpenFolderWithoutLinks("/", walk));
        for (const std::string& path : {folder / "alias", folder / "alias/inner"}) {
            errno = 0;
            EXPECT_FALSE(win16::OpenFolderWithoutLinks(path, walk)) << path;
            EXPECT_NE(errno, 0);
        }
        EXPECT_FALSE(win16::OpenFolderWithoutLinks("relative/folder", walk));
    }
}

// What the filters say goes: an unapproved path or link target is not reached, a file
// that is refused keeps every byte, and an accepted one is written or removed.
TEST(SharedFileTest, OnlyAnApprovedPathAndAnAcceptedFileAreTouched) {
    TempFolder folder;
    folder.Write("log", "ok 1\n");
    folder.Write("other", "not a log\n");
    folder.Write("other-log", "ok 2\n");
    std::filesystem::create_symlink(folder / "other-log", folder / "link");
    approved = folder / "log";
    EXPECT_EQ(AppendSharedFile((folder / "log").c_str(), "ok 3\n", 5, OnlyApproved, EndsInOk), 5);
    EXPECT_EQ(AppendSharedFile((folder / "other").c_str(), "ok 4\n", 5, OnlyApproved, EndsInOk), HFILE_ERROR);
    approved = folder / "other";
    EXPECT_EQ(AppendSharedFile((folder / "other").c_str(), "ok 4\n", 5, OnlyApproved, EndsInOk), HFILE_REFUSED);
    EXPECT_EQ(RemoveSharedFile((folder / "other").c_str(), OnlyApproved, EndsInOk), HFILE_REFUSED);
    approved = folder / "link";  // the link, but not where it leads
    EXPECT_EQ(AppendSharedFile((folder / "link").c_str(), "ok 5\n", 5, OnlyApproved, EndsInOk), HFILE_ERROR);
    EXPECT_EQ(RemoveSharedFile((folder / "link").c_str(), OnlyApproved, EndsInOk), FALSE);
    EXPECT_EQ(folder.Read("log"), "ok 1\nok 3\n");
    EXPECT_EQ(folder.Read("other"), "not a log\n");
    EXPECT_EQ(folder.Read("other-log"), "ok 2\n");
    approved = folder / "log";
    EXPECT_EQ(RemoveSharedFile((folder / "log").c_str(), OnlyApproved, EndsInOk), TRUE);
    EXPECT_FALSE(std::filesystem::exists(folder / "log"));
}

// Only the last line counts, and one longer than the tail is no line at all.
TEST(SharedFileTest, TheContentFilterSeesTheLastLinesFromALineStart) {
    TempFolder folder;
    approved = folder / "log";
    struct Case {
        std::string content;
        int result;
    };
    const Case cases[] = {
        {"", 3},
        {std::string(10000, 'x') + "\nok\n", 3},
        {"ok\n" + std::string(10000, 'x') + "\n", HFILE_REFUSED},
        {"ok" + std::string(SHARED_FILE_TAIL + 10, 'k') + "\n", HFILE_REFUSED},
    };
    for (const Case& c : cases) {
        folder.Write("log", c.content);
        EXPECT_EQ(AppendSharedFile((folder / "log").c_str(), "ok\n", 3, OnlyApproved, EndsInOk), c.result)
            << c.content.substr(0, 20);
    }
}

TEST(SharedFileTest, APrivateFileIsTheUsersAloneAndReplacedWhole) {
    TempFolder folder;
    const std::string path = folder / "config/app/list";
    // Neither config nor config/app exists yet; the first write makes both.
    ASSERT_TRUE(WritePrivateFile(path.c_str(), "first\n", 6));
    ASSERT_TRUE(WritePrivateFile(path.c_str(), "second\n", 7));
    EXPECT_EQ(folder.Read("config/app/list"), "second\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((folder / "config").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // One entry after two writes: replacing the file left no temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "config/app"), {}), 1);
}

}  // namespace
