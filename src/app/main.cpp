// The command line: the options, then the timer file, taken whole.
#include <cstdio>
#include <cstring>

#include "res/kbx.h"

// Searches KbxResources directly, because --version is answered before StartProgram hands that
// table to SetResourceTable. An id the table lacks gives an empty text.
static LPCSTR TableString(UINT id) {
    for (int i = 0; i < KbxResources.stringCount; ++i)
        if (KbxResources.strings[i].id == id) return KbxResources.strings[i].text;
    return "";
}

static void PrintUsage(void) {
    std::printf(
        "Usage: kobaltix [--help] [--version] [--] [FILE]\n"
        "A billing timer: one window, one timer, bound to the timer file FILE.\n"
        "The rest of the command line is the file name, blanks included; a name\n"
        "without a dot gets .KBX. Without FILE the timer starts untitled.\n"
        "\n"
        "  --help     print this text and exit\n"
        "  --version  print the version and exit\n"
        "  --         end of options: what follows is the file name\n");
}

int main(int argc, char** argv) {
    int first = 1;
    if (first < argc && std::strcmp(argv[first], "--help") == 0) {
        PrintUsage();
        return 0;
    }
    if (first < argc && std::strcmp(argv[first], "--version") == 0) {
        std::printf("%s %s\n", TableString(IDS_PRODUCT), TableString(IDS_VERSION));
        return 0;
    }
    // Options count only as the first argument. With "kobaltix -- --help", first goes from 1 to 2,
    // so --help is passed on as the file name instead of printing the usage.
    if (first < argc && std::strcmp(argv[first], "--") == 0) ++first;
    return RunWinMain(argc, argv, first);
}
