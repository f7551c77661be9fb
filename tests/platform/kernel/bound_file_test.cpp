// Bound files: what a read refuses, what a write keeps of the file, and that a name
// that has come to mean something else is never written through.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "kernel/descriptor.h"
#include "kernel/file.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"
#include "win16.h"

namespace {

struct stat Stat(const std::string& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st;
}

// Runs the body in a child process as the user nobody; its result is the child's.
bool AsNobody(const std::function<bool()>& body) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) return false;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(2);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class BoundFileTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (bound) UnbindFile(bound);
    }
    void Bind(const std::string& name) {
        bound = BindFile((folder / name).c_str());
        ASSERT_NE(bound, nullptr) << GetFileErrorText();
    }
    BOOL WriteRecord() { return WriteBoundFile(bound, record.data(), static_cast<UINT>(record.size()), 0); }

    TempFolder folder;
    HBOUNDFILE bound = nullptr;
    const std::string old = std::string(700, 'O');
    const std::string record = std::string(656, 'N');
};

// While another copy holds the file with its share mode, a read or a write that asks
// the same is refused and changes nothing; one that asks none goes ahead.
TEST_F(BoundFileTest, ExclusiveShareModeKeepsOutWhileAnotherCopyHoldsTheFile) {
    folder.Write("job.kbx", old);
    Bind("job.kbx");
    char buffer[700];
    UINT read = 0;
    {
        const win16::Descriptor fd(open((folder / "job.kbx").c_str(), O_RDONLY | O_CLOEXEC));
        win16::UserLock held;
        ASSERT_EQ(win16::TakeShareLock(fd.get(), OF_SHARE_EXCLUSIVE, &held), 0);
        EXPECT_EQ(ReadBoundFile(bound, buffer, sizeof buffer, &read, OF_SHARE_EXCLUSIVE), HFILE_ERROR);
        EXPECT_STREQ(GetFileErrorText(), "The file is in use by another program");
        EXPECT_FALSE(WriteBoundFile(bound, record.data(), static_cast<UINT>(record.size()), OF_SHARE_EXCLUSIVE));
        EXPECT_EQ(folder.Read("job.kbx"), old);
        EXPECT_EQ(folder.Count(), 1u);
        EXPECT_EQ(ReadBoundFile(bound, buffer, sizeof buffer, &read, OF_READ), 700);
    }
    EXPECT_TRUE(WriteBoundFile(bound, record.data(), static_cast<UINT>(record.size()), OF_SHARE_EXCLUSIVE));
    EXPECT_EQ(folder.Read("job.kbx"), record);
}

// Pipes and devices are refused at once: a read never waits for a writer.
TEST_F(BoundFileTest, ReadTakesOnlyARegularFile) {
    folder.Write("job.kbx", old);
    mkfifo((folder / "pipe.kbx").c_str(), 0600);
    std::filesystem::create_directory(folder / "dir.kbx");
    struct Case {
        std::string path;
        LONG length;
        int error;
        const char* reason;
    };
    const Case cases[] = {
        {folder / "job.kbx", 700, 0, ""},
        {folder / "pipe.kbx", HFILE_ERROR, EINVAL, "It is not a regular file"},
        {"/dev/zero", HFILE_ERROR, EINVAL, "It is not a regular file"},
        {folder / "dir.kbx", HFILE_ERROR, EISDIR, "Is a directory"},
        {folder / "missing.kbx", HFILE_ERROR, ENOENT, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HBOUNDFILE file = BindFile(c.path.c_str());
        ASSERT_NE(file, nullptr);
        char buffer[656] = {};
        UINT read = 99;
        EXPECT_EQ(ReadBoundFile(file, buffer, sizeof buffer, &read, OF_SHARE_EXCLUSIVE), c.length);
        if (c.length == HFILE_ERROR) {
            EXPECT_EQ(errno, c.error);
            EXPECT_STREQ(GetFileErrorText(), c.reason);
            EXPECT_EQ(read, 0u);
        } else {
            EXPECT_EQ(std::string(buffer, read), old.substr(0, 656));
        }
        UnbindFile(file);
    }
    EXPECT_EQ(BindFile((folder / "no-folder/job.kbx").c_str()), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

// A rename would make a new file: it is used only where the new file is the same in
// owner, group, mode and links; otherwise the bytes go in place.
TEST_F(BoundFileTest, WriteKeepsOwnerGroupModeAndLinks) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user is needed: run as root";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    struct Case {
        const char* name;
        std::function<void(const TempFolder&)> setUp;
        bool asNobody;
        bool sameInode;  // written in place
        uid_t owner;
        mode_t mode;
        nlink_t links;
    };
    const Case cases[] = {
        {"own file, replaced whole",
         [](const TempFolder& f) { chmod((f / "job.kbx").c_str(), 0640); }, false, false, 0, 0640, 1},
        {"set-group-id file of another group",
         [](const TempFolder& f) {
             EXPECT_EQ(0, chown((f / "job.kbx").c_str(), 0, 65534));
             chmod((f / "job.kbx").c_str(), 02660);
         },
         false, false, 0, 02660, 1},
        {"second hard link",
         [](const TempFolder& f) { EXPECT_EQ(0, link((f / "job.kbx").c_str(), (f / "other-name.kbx").c_str())); }, false, true, 0,
         0644, 2},
        {"root saving a user's file",
         [&](const TempFolder& f) {
             EXPECT_EQ(0, chown((f / "job.kbx").c_str(), nobody->pw_uid, nobody->pw_gid));
             chmod((f / "job.kbx").c_str(), 0600);
         },
         false, true, nobody->pw_uid, 0600, 1},
        {"user's file in a folder the user cannot write",
         [&](const TempFolder& f) {
             EXPECT_EQ(0, chown((f / "job.kbx").c_str(), nobody->pw_uid, nobody->pw_gid));
             chmod(f.path().c_str(), 0755);
         },
         true, true, nobody->pw_uid, 0644, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder f;
        f.Write("job.kbx", old);
        chmod((f / "job.kbx").c_str(), 0644);
        c.setUp(f);
        const struct stat before = Stat(f / "job.kbx");
        const std::string path = f / "job.kbx";
        auto save = [&] {
            HBOUNDFILE file = BindFile(path.c_str());
            const bool saved = file && WriteBoundFile(file, record.data(), 656, OF_SHARE_EXCLUSIVE);
            if (file) UnbindFile(file);
            return saved;
        };
        EXPECT_TRUE(c.asNobody ? AsNobody(save) : save()) << GetFileErrorText();
        const struct stat after = Stat(path);
        EXPECT_EQ(f.Read("job.kbx"), record);
        EXPECT_EQ(after.st_ino == before.st_ino, c.sameInode);
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(after.st_nlink, c.links);
        if (c.links == 2) {
            EXPECT_EQ(f.Read("other-name.kbx"), record);
        }
        EXPECT_EQ(f.Count(), c.links) << "a temporary file is left";
    }
}

// Another user who watches the folder and tries to open every file that appears in it,
// from the moment it appears, until stopped: how many appeared and how many opened.
class Watcher {
public:
    explicit Watcher(const std::string& folder) {
        const passwd* nobody = getpwnam("nobody");
        int ready[2], stop[2];
        if (!nobody || pipe(ready) != 0 || pipe(stop) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(stop[1]);
            if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(2);
            const int watch = inotify_init1(IN_NONBLOCK);
            if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0) _exit(3);
            [[maybe_unused]] ssize_t n = write(ready[1], "r", 1);
            unsigned created = 0, opened = 0;
            alignas(inotify_event) char events[4096];
            pollfd fds[2] = {{watch, POLLIN, 0}, {stop[0], POLLIN, 0}};
            for (bool stopping = false;;) {
                const ssize_t got = read(watch, events, sizeof events);
                if (got <= 0) {
                    if (stopping) break;
                    poll(fds, 2, -1);
                    stopping = fds[1].revents != 0;
                    continue;
                }
                for (ssize_t at = 0; at < got;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                    if (!event->len) continue;
                    ++created;
                    const int fd = open((folder + "/" + event->name).c_str(), O_RDONLY | O_NONBLOCK);
                    if (fd >= 0) {
                        ++opened;
                        close(fd);
                    }
                }
            }
            std::printf("%u %u\n", created, opened);
            std::fflush(stdout);
            _exit(0);
        }
        close(ready[1]);
        close(stop[0]);
        stop_ = stop[1];
        fcntl(stop_, F_SETFL, O_NONBLOCK);
        char c;
        ready_ = read(ready[0], &c, 1) == 1;
        close(ready[0]);
    }
    bool Ready() const { return ready_; }
    // Ends the watch; its figures come from the child's standard output, redirected.
    std::pair<unsigned, unsigned> Stop(const std::string& out) {
        close(stop_);
        int status = 0;
        waitpid(pid_, &status, 0);
        unsigned created = 0, opened = 0;
        if (FILE* f = std::fopen(out.c_str(), "r")) {
            if (std::fscanf(f, "%u %u", &created, &opened) != 2) created = opened = 0;
            std::fclose(f);
        }
        return {created, opened};
    }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
    bool ready_ = false;
};

// A private timer stays private while it is saved: its temporary file is open to no
// one else from its first byte, in a folder anyone may read.
TEST_F(BoundFileTest, TemporaryFileOfAPrivateTimerCannotBeOpenedByAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user is needed: run as root";
    chmod(folder.path().c_str(), 0755);
    folder.Write("job.kbx", old);
    chmod((folder / "job.kbx").c_str(), 0600);
    TempFolder outFolder;
    const std::string out = outFolder / "watch";
    fflush(stdout);
    const int saved = dup(1);
    const int redirected = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    dup2(redirected, 1);
    Watcher watcher(folder.path());
    dup2(saved, 1);
    close(saved);
    close(redirected);
    ASSERT_TRUE(watcher.Ready());
    Bind("job.kbx");
    constexpr unsigned kSaves = 3000;
    for (unsigned i = 0; i < kSaves; ++i) ASSERT_TRUE(WriteRecord()) << GetFileErrorText();
    const auto [created, opened] = watcher.Stop(out);
    EXPECT_GE(created, kSaves) << "the watcher saw every temporary file";
    EXPECT_EQ(opened, 0u);
    EXPECT_EQ(Stat(folder / "job.kbx").st_mode & 07777, 0600u);
}

std::string Shell(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

bool HaveAclTools() {
    return Shell("for t in setfacl getfacl setfattr getfattr; do command -v $t >/dev/null || echo $t; done").empty();
}

// The ACL and every extended attribute survive saves, whether the file is replaced or
// written in place, and the group bits (which hold the ACL's mask) widen no access.
TEST_F(BoundFileTest, AclAndExtendedAttributesSurviveSaves) {
    if (!HaveAclTools()) GTEST_SKIP() << "setfacl, getfacl, setfattr and getfattr are needed (packages acl, attr)";
    struct Case {
        const char* name;
        bool secondLink;  // written in place
        bool asNobody;    // the user's own file and folder, saved by the user
    };
    for (const Case c : {Case{"replaced", false, false}, Case{"in place", true, false},
                         Case{"replaced by a user", false, true}}) {
        SCOPED_TRACE(c.name);
        if (c.asNobody && geteuid() != 0) continue;  // a second user needs root
        TempFolder f;
        const std::string path = f / "job.kbx";
        f.Write("job.kbx", old);
        chmod(path.c_str(), 0644);
        if (c.secondLink) link(path.c_str(), (f / "other-name.kbx").c_str());
        if (c.asNobody) {
            chown(f.path().c_str(), 65534, 65534);
            chown(path.c_str(), 65534, 65534);
        }
        ASSERT_EQ(Shell("setfacl -m u:65534:rw,g::r,m::rw '" + path + "'"), "");
        ASSERT_EQ(Shell("setfattr -n user.xdg.comment -v 'Billed monthly' '" + path + "'"), "");
        ASSERT_EQ(Shell("setfattr -n user.kbx.binary -v 0x00ff00 '" + path + "'"), "");
        const std::string acl = Shell("getfacl -cpn '" + path + "'");
        const std::string attributes = Shell("getfattr --absolute-names -d -m '^user\\.' -e hex '" + path + "'");
        ASSERT_NE(acl.find("user:65534:rw-"), std::string::npos) << acl;
        // Held open, the old file's inode cannot be reused by a save's new file.
        const int held = open(path.c_str(), O_RDONLY);
        ASSERT_GE(held, 0);
        const struct stat before = Stat(path);
        auto saves = [&] {
            HBOUNDFILE file = BindFile(path.c_str());
            bool saved = file != nullptr;
            for (int i = 0; saved && i < 3; ++i) saved = WriteBoundFile(file, record.data(), 656, OF_SHARE_EXCLUSIVE);
            if (file) UnbindFile(file);
            return saved;
        };
        EXPECT_TRUE(c.asNobody ? AsNobody(saves) : saves());
        const struct stat after = Stat(path);
        EXPECT_EQ(f.Read("job.kbx"), record);
        EXPECT_EQ(after.st_ino == before.st_ino, c.secondLink);
        EXPECT_EQ(Shell("getfacl -cpn '" + path + "'"), acl);
        EXPECT_EQ(Shell("getfattr --absolute-names -d -m '^user\\.' -e hex '" + path + "'"), attributes);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(f.Count(), c.secondLink ? 2u : 1u) << "a temporary file is left";
        close(held);
    }
    // A file without an ACL gets none from the folder's default ACL at a save.
    TempFolder f;
    f.Write("job.kbx", old);
    chmod((f / "job.kbx").c_str(), 0640);
    ASSERT_EQ(Shell("setfacl -d -m u:65534:rwx '" + f.path() + "'"), "");
    HBOUNDFILE file = BindFile((f / "job.kbx").c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(WriteBoundFile(file, record.data(), 656, 0));
    UnbindFile(file);
    EXPECT_EQ(Shell("getfacl -cpn '" + (f / "job.kbx") + "'"), "user::rw-\ngroup::r--\nother::---\n\n");
}

// An attribute the user may not set on a new file keeps the file where it is: the save
// goes in place and the attribute stays.
TEST_F(BoundFileTest, AttributeThatCannotBeCarriedOverIsKeptByAWriteInPlace) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user is needed: run as root";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    chown(folder.path().c_str(), nobody->pw_uid, nobody->pw_gid);
    const std::string path = folder / "job.kbx";
    folder.Write("job.kbx", old);
    chown(path.c_str(), nobody->pw_uid, nobody->pw_gid);
    const char label[] = "billing_t";
    if (setxattr(path.c_str(), "security.kbx", label, sizeof label, 0) != 0)
        GTEST_SKIP() << "this file system keeps no security attribute: " << std::strerror(errno);
    const struct stat before = Stat(path);
    EXPECT_TRUE(AsNobody([&] {
        HBOUNDFILE file = BindFile(path.c_str());
        const bool saved = file && WriteBoundFile(file, record.data(), 656, OF_SHARE_EXCLUSIVE);
        if (!saved) std::fprintf(stderr, "%s\n", GetFileErrorText());
        if (file) UnbindFile(file);
        return saved;
    }));
    EXPECT_EQ(folder.Read("job.kbx"), record);
    EXPECT_EQ(Stat(path).st_ino, before.st_ino);
    char kept[32] = {};
    EXPECT_EQ(getxattr(path.c_str(), "security.kbx", kept, sizeof kept), static_cast<ssize_t>(sizeof label));
    EXPECT_STREQ(kept, label);
    EXPECT_EQ(folder.Count(), 1u) << "a temporary file is left";
}

// Bound to a file, a write goes to that file or nowhere, whatever the name means now.
TEST_F(BoundFileTest, NameThatIsNoLongerTheFileIsNotWrittenThrough) {
    struct Case {
        const char* name;
        bool boundToAFile;
        std::function<void(const TempFolder&)> swap;
        BOOL written;
        const char* reason;
    };
    const Case cases[] = {
        {"replaced by a link to another file", true,
         [](const TempFolder& f) {
             unlink((f / "job.kbx").c_str());
             EXPECT_EQ(0, symlink((f / "bashrc").c_str(), (f / "job.kbx").c_str()));
         },
         FALSE, "The file has been replaced by a symbolic link"},
        {"replaced by another file", true,
         [](const TempFolder& f) {
             unlink((f / "job.kbx").c_str());
             EXPECT_EQ(0, link((f / "bashrc").c_str(), (f / "job.kbx").c_str()));
         },
         FALSE,
         "The file has been replaced by another one since it was opened"},
        {"removed", true, [](const TempFolder& f) { unlink((f / "job.kbx").c_str()); }, TRUE, ""},
        {"absent, then a link took the name", false,
         [](const TempFolder& f) { EXPECT_EQ(0, symlink((f / "bashrc").c_str(), (f / "job.kbx").c_str())); }, FALSE,
         "Another file has taken its name since it was opened"},
        {"absent, then another file took the name", false,
         [](const TempFolder& f) { EXPECT_EQ(0, link((f / "bashrc").c_str(), (f / "job.kbx").c_str())); }, FALSE,
         "Another file has taken its name since it was opened"},
        {"absent, still absent", false, [](const TempFolder&) {}, TRUE, ""},
    };
    const std::string secret = "export PATH=/usr/bin\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder f;
        f.Write("bashrc", secret);
        if (c.boundToAFile) f.Write("job.kbx", old);
        HBOUNDFILE file = BindFile((f / "job.kbx").c_str());
        ASSERT_NE(file, nullptr);
        c.swap(f);
        EXPECT_EQ(WriteBoundFile(file, record.data(), 656, 0), c.written);
        if (c.written) {
            EXPECT_EQ(f.Read("job.kbx"), record);
            // Written, it is the bound file from then on.
            EXPECT_EQ(WriteBoundFile(file, old.data(), 656, 0), TRUE);
            EXPECT_EQ(f.Read("job.kbx"), old.substr(0, 656));
        } else {
            EXPECT_STREQ(GetFileErrorText(), c.reason);
        }
        EXPECT_EQ(f.Read("bashrc"), secret);
        UnbindFile(file);
    }
}

// The folder is held: one renamed away, with a new one put in its place, still gets
// the write, and the new folder is left alone.
TEST_F(BoundFileTest, WriteGoesToTheFolderItWasBoundIn) {
    std::filesystem::create_directory(folder / "share");
    folder.Write("share/job.kbx", old);
    Bind("share/job.kbx");
    std::filesystem::rename(folder / "share", folder / "moved");
    std::filesystem::create_directory(folder / "share");
    folder.Write("share/job.kbx", "planted");
    EXPECT_TRUE(WriteRecord()) << GetFileErrorText();
    EXPECT_EQ(folder.Read("moved/job.kbx"), record);
    EXPECT_EQ(folder.Read("share/job.kbx"), "planted");
}

// A link named when binding is followed then, once: its file is the one written.
TEST_F(BoundFileTest, LinkAtBindingIsResolvedOnce) {
    folder.Write("real.kbx", old);
    std::filesystem::create_symlink(folder / "real.kbx", folder / "link.kbx");
    Bind("link.kbx");
    EXPECT_TRUE(WriteRecord()) << GetFileErrorText();
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.kbx"));
    EXPECT_EQ(folder.Read("real.kbx"), record);
}

// A killed write leaves its temporary file; the next removes it and nothing else.
TEST_F(BoundFileTest, NextWriteRemovesATemporaryFileLeftByAKilledOne) {
    folder.Write("job.kbx", old);
    folder.Write(".job.kbx.kbx-Ab3dE9", std::string(300, 'N'));
    const char* kept[] = {".job.kbx.kbx-Ab3dE9x", ".job.kbx.kbx-big000", ".job.kbx.kbx-link00", ".job.kbx.orig00"};
    folder.Write(kept[0], "x");
    folder.Write(kept[1], std::string(1000, 'B'));  // longer than any write of ours
    EXPECT_EQ(0, symlink((folder / "job.kbx").c_str(), (folder / kept[2]).c_str()));
    folder.Write(kept[3], "x");
    Bind("job.kbx");
    EXPECT_TRUE(WriteRecord());
    EXPECT_FALSE(std::filesystem::exists(folder / ".job.kbx.kbx-Ab3dE9"));
    for (const char* name : kept) EXPECT_TRUE(std::filesystem::is_symlink(folder / name) || std::filesystem::exists(folder / name)) << name;
}

// A write in place that does not fit is reported.
TEST_F(BoundFileTest, FailedWriteInPlaceIsReported) {
    folder.Write("job.kbx", old);
    EXPECT_EQ(0, link((folder / "job.kbx").c_str(), (folder / "other.kbx").c_str()));
    Bind("job.kbx");
    {
        FileSizeLimit full(100);
        EXPECT_FALSE(WriteRecord());
    }
    EXPECT_STREQ(GetFileErrorText(), std::strerror(EFBIG));
}

}  // namespace
