// The profile API: a write changes its one line and keeps every other, refuses what
// would break the file, and replaces it whole; bare names are the user's own files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/temp_folder.h"
#include "win16.h"

namespace {

// One write and the whole file text around it. An empty `before` means that no file exists yet, so
// the write has to create it.
struct WriteCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

TEST(ProfileTest, AWriteChangesOneLineAndKeepsTheRest) {
    // The expected texts also fix the layout: a replaced line takes the caller's spelling of the
    // key and loses its spaces, CRLF becomes LF, and a new section follows after one blank line. A
    // header that matches in another case keeps its own spelling.
    const WriteCase cases[] = {
        {"new file", "", "Idle", "Ask", "1", "[Idle]\nAsk=1\n"},
        {"replaced", "[Idle]\nAsk=0\nMinutes=5\n", "Idle", "Ask", "1", "[Idle]\nAsk=1\nMinutes=5\n"},
        {"any case", "[IDLE]\r\n ask = 0\r\n", "Idle", "Ask", "1", "[IDLE]\nAsk=1\n"},
        {"added at the section's end", "[Idle]\nAsk=1\n\n[Other]\nX=y\n", "Idle", "Minutes", "9",
         "[Idle]\nAsk=1\nMinutes=9\n\n[Other]\nX=y\n"},
        {"same key in another section", "[Other]\nAsk=0\n", "Idle", "Ask", "1", "[Other]\nAsk=0\n\n[Idle]\nAsk=1\n"},
        {"comments and garbage kept", "; note\n\x01\xff junk\n[Idle]\nAsk=0\n", "Idle", "Ask", "1",
         "; note\n\x01\xff junk\n[Idle]\nAsk=1\n"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder / "settings.ini";
        if (!c.before.empty()) folder.Write("settings.ini", c.before);
        ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, path.c_str()));
        EXPECT_EQ(folder.Read("settings.ini"), c.after);
        EXPECT_EQ(folder.Count(), 1u) << "a temporary file was left behind";
    }
}

// A settings file is read again whenever it changed, also in place, at the same length
// and with its old times put back (another program's write): only its change time
// tells, and that is enough.
TEST(ProfileTest, AFileChangedInPlaceIsReadAfresh) {
    TempFolder folder;
    const std::string path = folder / "settings.ini";
    folder.Write("settings.ini", "[Idle]\nAsk=0\n");
    const timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    EXPECT_EQ(GetPrivateProfileInt("Idle", "Ask", 7, path.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileInt("Idle", "Ask", 7, path.c_str()), 0u);
    {
        std::FILE* file = std::fopen(path.c_str(), "r+");
        ASSERT_NE(file, nullptr);
        std::fputs("[Idle]\nAsk=1\n", file);
        std::fclose(file);
    }
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    EXPECT_EQ(GetPrivateProfileInt("Idle", "Ask", 7, path.c_str()), 1u);
    std::remove(path.c_str());
    EXPECT_EQ(GetPrivateProfileInt("Idle", "Ask", 7, path.c_str()), 7u) << "a removed file has no setting";
}

TEST(ProfileTest, WhatWouldBreakTheFileIsRefused) {
    TempFolder folder;
    const std::string path = folder / "settings.ini";
    folder.Write("settings.ini", "[Idle]\nAsk=0\n");
    // The line break would end the value and let the rest be read as a section of its own.
    EXPECT_FALSE(WritePrivateProfileString("Idle", "Ask", "1\n[Evil]\nX=1", path.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("Idle]\n[Evil", "Ask", "1", path.c_str()));
    // Written out, this would be the line "A=b=1", which reads back as key A with the value "b=1".
    EXPECT_FALSE(WritePrivateProfileString("Idle", "A=b", "1", path.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("Idle", "", "1", path.c_str()));
    // On Windows a null value deletes the key; here it is refused and the key stays.
    EXPECT_FALSE(WritePrivateProfileString("Idle", "Ask", NULL, path.c_str()));
    EXPECT_EQ(folder.Read("settings.ini"), "[Idle]\nAsk=0\n");
}

// A file far larger than any settings file is not ours to rewrite: nothing is lost.
TEST(ProfileTest, AHugeFileReadsAsDefaultsAndIsNotRewritten) {
    TempFolder folder;
    const std::string path = folder / "settings.ini";
    // 13 bytes of valid settings come first, then 2,097,152 of filler. The key stands at the very
    // top, so reading only the start of the file would find Ask=1 and fail the next check, which
    // wants the default 7.
    const std::string huge = "[Idle]\nAsk=1\n" + std::string(2 << 20, 'x');
    folder.Write("settings.ini", huge);
    EXPECT_EQ(GetPrivateProfileInt("Idle", "Ask", 7, path.c_str()), 7u);
    EXPECT_FALSE(WritePrivateProfileString("Idle", "Ask", "0", path.c_str()));
    EXPECT_EQ(folder.Read("settings.ini"), huge);
}

// A pipe put where the settings are is no settings file: nothing waits on it, the
// defaults stand and nothing is written there.
TEST(ProfileTest, APipeInPlaceOfTheFileIsNotWaitedOn) {
    TempFolder folder;
    const std::string path = folder / "settings.ini";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(GetPrivateProfileInt("Idle", "Ask", 7, path.c_str()), 7u);
    EXPECT_FALSE(WritePrivateProfileString("Idle", "Ask", "0", path.c_str()));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A variable set for one test, and put back as it was however the test ends.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        const char* saved = std::getenv(name);
        if (saved) saved_ = saved;
        had_ = saved != nullptr;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (had_)
            setenv(name_, saved_.c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::string saved_;
    bool had_ = false;
};

TEST(ProfileTest, ABareNameIsTheUsersOwnFile) {
    TempFolder folder;
    ScopedVariable config("XDG_CONFIG_HOME", (folder / "config").c_str());
    EXPECT_EQ(GetPrivateProfileInt("Idle", "Minutes", 15, "kobaltix.ini"), 15u);
    ASSERT_TRUE(WritePrivateProfileString("Idle", "Minutes", "30", "kobaltix.ini"));
    EXPECT_EQ(GetPrivateProfileInt("Idle", "Minutes", 15, "kobaltix.ini"), 30u);
    struct stat st;
    ASSERT_EQ(stat((folder / "config/kobaltix").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((folder / "config/kobaltix/kobaltix.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The folder rule the profile calls follow is the one other files of the user's take.
TEST(ProfileTest, TheProfilePathFollowsTheUsersFolders) {
    struct Case {
        const char* what;
        const char* config;
        const char* home;
        const char* name;
        UINT size;
        const char* path;  // nullptr: none
    };
    const Case cases[] = {
        {"the config folder", "/c", "/h", "trusted-logs", 64, "/c/kobaltix/trusted-logs"},
        {"home without it", nullptr, "/h", "kobaltix.ini", 64, "/h/.config/kobaltix/kobaltix.ini"},
        {"a relative config folder is no folder", "rel", "/h", "x.ini", 64, "/h/.config/kobaltix/x.ini"},
        {"no folder of the user's", "rel", "", "x.ini", 64, nullptr},
        {"a name with a folder", "/c", "/h", "./x.ini", 64, "./x.ini"},
        {"exactly fits", "/c", "/h", "x", 14, "/c/kobaltix/x"},
        {"one too long", "/c", "/h", "x", 13, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedVariable config("XDG_CONFIG_HOME", c.config);
        ScopedVariable home("HOME", c.home);
        char path[64] = "unchanged";
        const BOOL found = GetPrivateProfilePath(c.name, path, c.size);
        EXPECT_EQ(found, c.path != nullptr);
        if (c.path) {
            EXPECT_STREQ(path, c.path);
        }
    }
}

}  // namespace
