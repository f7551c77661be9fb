// kbx-dde: a command-line DDE client for the servers on the session bus.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"

namespace {

const char kHelp[] =
    "usage: kbx-dde list [SERVICE]\n"
    "       kbx-dde request SERVICE TOPIC ITEM [--format NAME]\n"
    "       kbx-dde advise SERVICE TOPIC ITEM [--every] [--warm] [--count N] [--format NAME]\n"
    "       kbx-dde execute SERVICE TOPIC COMMAND\n"
    "       kbx-dde poke SERVICE TOPIC ITEM DATA [--format NAME]\n"
    "       kbx-dde --help\n"
    "\n"
    "Talks DDE with the servers on the D-Bus session bus.\n"
    "  list      prints the service and topic of every running server of SERVICE\n"
    "            (default KBX), one pair a line, separated by a tab\n"
    "  request   prints the item's data; text without its zero byte, on a line\n"
    "  advise    holds a hot link: prints the item's value at once, then each new\n"
    "            value when it changes, a line each, until interrupted or N lines;\n"
    "            with --every each update the server sends, changed or not; with\n"
    "            --warm a warm link, which prints the item's name at each update\n"
    "            instead of the data\n"
    "  execute   sends the command to the topic\n"
    "  poke      sends the data to the item\n"
    "  --format  the clipboard format by name, TEXT unless given\n"
    "  --        ends the options, for arguments that begin with --\n"
    "\n"
    "Control characters in names, and in data sent to a terminal, are written as\n"
    "\\xNN; data sent to a pipe or a file is written as the server sent it.\n"
    "\n"
    "Exit status:\n"
    "  0  done\n"
    "  1  the server did not process the command or the data (execute, poke)\n"
    "  2  the command line is wrong\n"
    "  3  there is no session bus\n"
    "  4  no such server or topic\n"
    "  5  the server refused the advise link\n"
    "  6  the server has no data for the item\n"
    "  7  the conversation failed otherwise (a timeout, a server that went away)\n";

// The message goes to stderr, unlike the help, and kUsage comes back so that main can return the
// call directly. It is printed before the call ends, so callers may pass c_str() of a temporary
// string.
int Usage(const char* problem) {
    std::fprintf(stderr, "kbx-dde: %s\nTry 'kbx-dde --help'.\n", problem);
    return kUsage;
}

}  // namespace

// Works in two passes: the loop sorts the arguments into options and plain words, then the first
// word picks the command and the rest are counted. Options may therefore stand anywhere, even
// before the command, and whether one suits the command is checked only after the loop.
int main(int argc, char** argv) {
    std::vector<std::string> words;
    Target target;
    AdviseOptions advise;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // After -- each argument is a word, even a second --: in poke S T I -- --5 the data is
        // --5.
        if (!options) {
            words.push_back(arg);
        } else if (arg == "--") {
            options = false;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return kOk;
        } else if (arg == "--warm") {
            advise.warm = true;
        } else if (arg == "--every") {
            advise.every = true;
        } else if (arg == "--format" || arg == "--count") {
            // The value is the next argument whatever it looks like, so --format --help names a
            // format. Stepping i also keeps the value out of the words.
            if (++i == argc) return Usage((arg + " needs a value").c_str());
            if (arg == "--format") {
                target.format = argv[i];
            } else {
                char* end = nullptr;
                // strtol reports overflow through errno but does not clear it on success, so it is
                // zeroed first.
                errno = 0;
                advise.count = std::strtol(argv[i], &end, 10);
                // An empty value leaves end on its closing zero, so it needs its own test; 5x
                // stops at the x. Refusing 0 keeps a count of 0 free to mean that none was given.
                if (*argv[i] == '\0' || *end != '\0' || errno || advise.count <= 0)
                    return Usage("--count needs a positive number");
            }
        } else if (arg.size() > 2 && arg.rfind("--", 0) == 0) {
            return Usage(("unknown option " + arg).c_str());
        } else {
            words.push_back(arg);
        }
    }
    if (words.empty()) return Usage("no command given");
    // A copy, since the erase below moves the later words down over words[0].
    const std::string command = words[0];
    words.erase(words.begin());
    // SERVICE TOPIC [ITEM]; false when the count of words is not n.
    auto take = [&](size_t n) {
        // Target stays untouched unless the count fits, and the test keeps the indexing in range.
        if (words.size() != n) return false;
        target.service = words[0];
        target.topic = words[1];
        if (n > 2) target.item = words[2];
        return true;
    };
    bool formatAllowed = command == "request" || command == "advise" || command == "poke";
    if (!formatAllowed && target.format != "TEXT") return Usage("--format goes with request, advise and poke");
    if (command != "advise" && (advise.warm || advise.every || advise.count))
        return Usage("--every, --warm and --count go with advise");
    if (command == "list") {
        if (words.size() > 1) return Usage("list takes at most a service");
        return List(words.empty() ? "KBX" : words[0]);
    }
    if (command == "request") return take(3) ? Request(target) : Usage("request takes SERVICE TOPIC ITEM");
    if (command == "advise") return take(3) ? Advise(target, advise) : Usage("advise takes SERVICE TOPIC ITEM");
    if (command == "execute") {
        if (words.size() != 3) return Usage("execute takes SERVICE TOPIC COMMAND");
        // The command comes off the end first, leaving the two words take(2) wants. The count was
        // checked above, so take cannot fail and its result is not looked at; poke does the same
        // with three.
        std::string line = words.back();
        words.pop_back();
        take(2);
        return Execute(target, line);
    }
    if (command == "poke") {
        if (words.size() != 4) return Usage("poke takes SERVICE TOPIC ITEM DATA");
        std::string data = words.back();
        words.pop_back();
        take(3);
        return Poke(target, data);
    }
    return Usage(("unknown command " + command).c_str());
}
