// Starting the desktop's calculator and text editor. The program names them as
// "CALC.EXE" and "NOTEPAD <path>"; they are found on PATH from a short list (or named
// by an environment variable) and started without a shell, the path as one argument.
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/observer.h"
#include "win16/kernel.h"

extern char** environ;

namespace {

constexpr UINT kStarted = 33;
constexpr UINT kFileNotFound = 2;
constexpr UINT kAccessDenied = 5;
constexpr UINT kBadFormat = 11;
constexpr UINT kOutOfResources = 0;

bool IsExecutable(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A name with a slash is taken as it stands; an empty PATH entry is not the current
// folder here, so nothing is picked up from wherever the program was started.
std::optional<std::string> FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return IsExecutable(name) ? std::optional(name) : std::nullopt;
    const char* path = std::getenv("PATH");
    std::string_view folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!folders.empty()) {
        const size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        folders.remove_prefix(colon == std::string_view::npos ? folders.size() : colon + 1);
        if (folder.empty()) continue;
        std::string candidate = std::string(folder) + "/" + name;
        if (IsExecutable(candidate)) return candidate;
    }
    return std::nullopt;
}

struct Program {
    std::string name;  // as argv[0]
    std::string path;  // what is executed
};

// The program the variable names, or else the first of the list that is installed.
std::optional<Program> ChooseProgram(const char* variable, std::initializer_list<const char*> candidates) {
    if (const char* chosen = std::getenv(variable); chosen && *chosen) {
        const auto path = FindProgram(chosen);
        return path ? std::optional(Program{chosen, *path}) : std::nullopt;
    }
    for (const char* name : candidates)
        if (const auto path = FindProgram(name)) return Program{name, *path};
    return std::nullopt;
}

UINT ExecFailure(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return kFileNotFound;
        case EACCES:
        case EPERM:
            return kAccessDenied;
        case ENOEXEC:
            return kBadFormat;
        default:
            return kOutOfResources;
    }
}

// A program that fails within its first moments (a desktop opener that finds no
// viewer for the file) has shown the user nothing: it counts as not started. One still
// running after that, or that ended well, has started.
constexpr int kEndedAtOnce = 3;
constexpr int kFirstMomentsMs = 400;

bool EndedAtOnceWithFailure(pid_t program) {
    for (int waited = 0; waited < kFirstMomentsMs; waited += 10) {
        int status = 0;
        const pid_t ended = waitpid(program, &status, WNOHANG);
        if (ended == program) return !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        if (ended < 0 && errno != EINTR) return false;
        usleep(10 * 1000);
    }
    return false;
}

// Starts the program detached: a short-lived child forks the real one and exits, so
// the desktop program is nobody's zombie; a pipe that closes at exec tells whether
// the exec worked.
UINT Start(const Program& program, const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return kOutOfResources;
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            struct sigaction defaults = {};
            defaults.sa_handler = SIG_DFL;
            for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &defaults, nullptr);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            execve(program.path.c_str(), args.data(), environ);
            const int error = errno;
            [[maybe_unused]] const ssize_t written = write(report[1], &error, sizeof error);
            _exit(127);
        }
        if (grandchild < 0) _exit(1);
        _exit(EndedAtOnceWithFailure(grandchild) ? kEndedAtOnce : 0);
    }
    close(report[1]);
    if (child < 0) {
        close(report[0]);
        return kOutOfResources;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n;
    while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof error)) return ExecFailure(error);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kEndedAtOnce) return kFileNotFound;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return kOutOfResources;
    win16::driver::Observed().ProgramStarted(argv);
    return kStarted;
}

// A path that begins with "-" or "+" would reach the editor as an option or a command,
// and one with a "name:" before its first slash as an address ("https://..."); as
// "./path" it is the same file and nothing else.
std::string AsFileArgument(const std::string& path) {
    const size_t colon = path.find(':');
    const bool address = colon != std::string::npos && colon < path.find('/');
    return path.front() == '-' || path.front() == '+' || address ? "./" + path : path;
}

bool IsProgram(std::string_view word, const char* name, const char* withExtension) {
    const std::string w(word);
    return strcasecmp(w.c_str(), name) == 0 || strcasecmp(w.c_str(), withExtension) == 0;
}

}  // namespace

UINT WinExec(LPCSTR commandLine, UINT) {
    if (!commandLine) return kFileNotFound;
    const std::string_view line = commandLine;
    const size_t blank = line.find(' ');
    const std::string_view word = line.substr(0, blank);
    const std::string argument(blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1));

    if (IsProgram(word, "CALC", "CALC.EXE")) {
        const auto calculator = ChooseProgram(
            "KBX_CALCULATOR", {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"});
        return calculator ? Start(*calculator, {calculator->name}) : kFileNotFound;
    }
    if (IsProgram(word, "NOTEPAD", "NOTEPAD.EXE")) {
        const auto editor = ChooseProgram("KBX_EDITOR", {"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad",
                                                         "pluma", "xed", "leafpad", "featherpad", "xdg-open"});
        if (!editor) return kFileNotFound;
        if (argument.empty()) return Start(*editor, {editor->name});
        return Start(*editor, {editor->name, AsFileArgument(argument)});
    }
    return kFileNotFound;
}
