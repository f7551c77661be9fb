// The profile API: the user's settings in INI files, read afresh whenever the file
// changed (a program may check a setting at every tick) and replaced whole at every
// write. The desktop's own [intl] section is the user's
// locale: the program reads the decimal separator there, as it reads the rest of the
// desktop's number format.
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/descriptor.h"
#include "win16/kernel.h"

namespace {

// More than any settings file of ours; a larger file is no settings file, and a write
// refuses it rather than drop what lies beyond.
constexpr std::size_t kMaxProfileSize = 1 << 20;

std::string ProfilePath(LPCSTR fileName) {
    if (std::string_view(fileName).find('/') != std::string_view::npos) return fileName;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/kobaltix/" + fileName;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/kobaltix/" + fileName;
    return {};
}

// The file's bytes, at most limit of them; nullopt when it cannot be read or is no
// regular file. A missing file is empty: the first write makes it. A pipe put in its
// place is not waited on.
std::optional<std::string> ReadFileText(const std::string& path, std::size_t limit) {
    win16::Descriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return errno == ENOENT ? std::optional<std::string>(std::string()) : std::nullopt;
    struct stat st {};
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string text;
    text.resize(std::min(static_cast<std::size_t>(st.st_size) + 1, limit));
    std::size_t got = 0;
    while (got < limit) {
        if (got == text.size()) text.resize(std::min(text.size() * 2, limit));  // it grew meanwhile
        const ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return text;
}

// The file's lines, each without its line end; nullopt when it is unreadable or too
// large to be ours: it is then neither read nor written.
std::optional<std::vector<std::string>> ReadFileLines(const std::string& path) {
    const std::optional<std::string> text = ReadFileText(path, kMaxProfileSize + 1);
    if (!text || text->size() > kMaxProfileSize) return std::nullopt;
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text->size()) {
        std::size_t end = text->find('\n', begin);
        if (end == std::string::npos) end = text->size();
        std::string line = text->substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        begin = end + 1;
    }
    return lines;
}

// The last file read, with what tells that it changed: a new file (a write replaces it),
// another length or another change time. File times are coarse, so a file changed
// shortly before it was read may change again unseen: it is kept only once it had been
// left alone for a while when it was read.
struct ReadProfile {
    std::string path;
    struct stat identity {};
    bool settled = false;
    std::optional<std::vector<std::string>> lines;
};
constexpr time_t kSettledSeconds = 2;
ReadProfile& LastRead() {
    static ReadProfile last;
    return last;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
    struct stat now {};
    if (stat(path.c_str(), &now) != 0 || !S_ISREG(now.st_mode)) return ReadFileLines(path);
    ReadProfile& last = LastRead();
    if (last.settled && last.path == path && SameFile(last.identity, now)) return last.lines;
    const time_t readAt = std::time(nullptr);
    last.lines = ReadFileLines(path);
    last.path = path;
    last.identity = now;
    last.settled = readAt - std::max(now.st_mtim.tv_sec, now.st_ctim.tv_sec) >= kSettledSeconds;
    return last.lines;
}

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names compare without regard to case, as the program's other names do.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// The section a line opens, if it is a section line.
std::optional<std::string_view> SectionOf(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

bool IsKeyLine(std::string_view line, std::string_view key) {
    const std::size_t equals = line.find('=');
    return equals != std::string_view::npos && SameName(Trim(line.substr(0, equals)), key);
}

// Where the key's line is (its index), or where the section ends (-1 - index past its
// last line); nullopt when the section is missing.
std::optional<long> FindKey(const std::vector<std::string>& lines, std::string_view section, std::string_view key) {
    std::optional<long> end;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (std::optional<std::string_view> name = SectionOf(lines[i])) {
            if (end) return end;  // the section ended; the first one counts
            if (SameName(*name, section)) end = -1 - static_cast<long>(i + 1);
        } else if (end) {
            if (IsKeyLine(lines[i], key)) return static_cast<long>(i);
            if (!Trim(lines[i]).empty()) end = -1 - static_cast<long>(i + 1);
        }
    }
    return end;
}

bool Plain(LPCSTR text, std::string_view forbidden) {
    return text && std::string_view(text).find_first_of(forbidden) == std::string_view::npos;
}

}  // namespace

BOOL GetPrivateProfilePath(LPCSTR fileName, LPSTR path, UINT size) {
    if (!fileName || !path) return FALSE;
    const std::string full = ProfilePath(fileName);
    if (full.empty() || full.size() >= size) return FALSE;
    full.copy(path, full.size());
    path[full.size()] = '\0';
    return TRUE;
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName) {
    const UINT fallback = static_cast<UINT>(defaultValue);
    if (!section || !key || !fileName) return fallback;
    const std::string path = ProfilePath(fileName);
    if (path.empty()) return fallback;
    const std::optional<std::vector<std::string>> lines = ReadLines(path);
    if (!lines) return fallback;
    const std::optional<long> at = FindKey(*lines, section, key);
    if (!at || *at < 0) return fallback;
    const std::string& line = (*lines)[static_cast<std::size_t>(*at)];
    const std::string_view value = Trim(std::string_view(line).substr(line.find('=') + 1));
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size()) return fallback;
    return static_cast<UINT>(number);
}

// A name or value that would break a line or the file's structure is refused.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    if (!Plain(section, "]\r\n") || !Plain(key, "=[\r\n") || !Plain(value, "\r\n") || !fileName) return FALSE;
    if (Trim(section).empty() || Trim(key).empty()) return FALSE;
    const std::string path = ProfilePath(fileName);
    if (path.empty()) return FALSE;
    std::optional<std::vector<std::string>> lines = ReadLines(path);
    if (!lines) return FALSE;
    const std::string entry = std::string(key) + "=" + value;
    const std::optional<long> at = FindKey(*lines, section, key);
    if (!at) {
        if (!lines->empty() && !Trim(lines->back()).empty()) lines->emplace_back();
        const std::string name = section;
        lines->push_back("[" + name + "]");
        lines->push_back(entry);
    } else if (*at >= 0) {
        (*lines)[static_cast<std::size_t>(*at)] = entry;
    } else {
        lines->insert(lines->begin() + (-1 - *at), entry);
    }
    std::string text;
    for (const std::string& line : *lines) text += line + "\n";
    LastRead().path.clear();
    return WritePrivateFile(path.c_str(), text.data(), static_cast<UINT>(text.size()));
}

namespace win16 {
namespace {

// The user's own number format, whatever the process has set for its conversions.
std::string UserNumberSymbol(nl_item item) {
    locale_t user = newlocale(LC_NUMERIC_MASK, "", locale_t{});
    if (!user) return {};
    std::string symbol = nl_langinfo_l(item, user);
    freelocale(user);
    return symbol;
}

std::string IntlEntry(LPCSTR key) {
    if (lstrcmpi(key, "sDecimal") == 0) return UserNumberSymbol(RADIXCHAR);
    if (lstrcmpi(key, "sThousand") == 0) return UserNumberSymbol(THOUSEP);
    return {};
}

}  // namespace
}  // namespace win16

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::string value;
    if (section && key && lstrcmpi(section, "intl") == 0) value = win16::IntlEntry(key);
    if (value.empty()) value = defaultText ? defaultText : "";
    const size_t length = std::min(value.size(), static_cast<size_t>(size - 1));
    value.copy(buffer, length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}
