// GetOpenFileName: the chooser's checks and the filling of the result, shared by the
// real dialog and the answers a test gives.
#include "commdlg/filedlg.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "driver/observer.h"
#include "kernel/strings.h"
#include "user/modal.h"
#include "win16/commdlg.h"

namespace win16 {
namespace {

// Turns an OPENFILENAME into a FileChooser, obtains a path for it and writes the path back.
// GetOpenFileName checks the structure and has MakeChooser read it; an answer from the driver's
// observer is then taken first, and otherwise RunFileChooser shows the desktop's dialog, with
// CheckChoice as its test of a typed name. FillResult serves both ways, but only the dialog
// changes the filter index. Nothing is kept between calls.
std::string CurrentFolder() {
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? cwd : "/";
}

// Expects a path with a slash: "/a/job.kbx" gives "/a", and "/job.kbx" gives "/" rather than an
// empty text. Without a slash the whole path comes back.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Also true for a folder. When stat fails for any reason, such as a parent folder that may not be
// searched, the file counts as absent.
bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The name with the default extension; where only a file whose extension differs in
// case exists (job.kbx for job.KBX), that file, as a user of the timer files expects.
std::string WithExtension(const std::string& path, const std::string& name, const std::string& extension) {
    const std::string wanted = name + "." + extension;
    const std::string exact = path + "." + extension;
    // An exact match wins, so where job.kbx and job.KBX both exist the folder is not searched.
    if (Exists(exact)) return exact;
    const std::string folder = FolderOf(path);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return exact;
    std::string found = exact;
    while (const dirent* entry = readdir(dir)) {
        // The whole name is compared without case, so "job" also finds JOB.KBX. If several entries
        // match, the first one the folder lists is taken.
        if (strcasecmp(entry->d_name, wanted.c_str()) == 0) {
            found = (folder == "/" ? "" : folder) + "/" + entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

// A list of NUL-terminated texts ended by an empty one, read in (description,
// patterns) pairs; at most limit bytes when limit is given.
void ReadPairs(LPCSTR list, size_t limit, size_t maxPairs, std::vector<std::pair<std::string, std::string>>& out) {
    size_t at = 0;
    // Gives the next text, or nothing at the end of the list. A text whose NUL is not within the
    // limit is dropped: four letters with a limit of 4 give 0 + 4 >= 4.
    const auto next = [&]() -> std::optional<std::string> {
        if (at >= limit) return std::nullopt;
        const size_t length = strnlen(list + at, limit - at);
        if (length == 0 || at + length >= limit) return std::nullopt;
        std::string text(list + at, length);
        at += length + 1;
        return text;
    };
    while (out.size() < maxPairs) {
        const auto description = next();
        const auto patterns = description ? next() : std::nullopt;
        if (!patterns) break;
        out.emplace_back(*description, *patterns);
    }
}

FileChooser MakeChooser(const OPENFILENAME& ofn) {
    FileChooser chooser;
    chooser.title = ofn.lpstrTitle && *ofn.lpstrTitle ? ofn.lpstrTitle : "Open";
    chooser.flags = ofn.Flags;
    chooser.defaultExtension = ofn.lpstrDefExt ? ofn.lpstrDefExt : "";
    chooser.maxFile = ofn.nMaxFile;

    // The custom filter offers one pair, first in the list, and is index 0.
    if (ofn.lpstrCustomFilter && ofn.nMaxCustFilter > 0)
        ReadPairs(ofn.lpstrCustomFilter, ofn.nMaxCustFilter, 1, chooser.filters);
    chooser.custom = !chooser.filters.empty();
    if (ofn.lpstrFilter) ReadPairs(ofn.lpstrFilter, SIZE_MAX, SIZE_MAX, chooser.filters);
    // The caller counts the filters of lpstrFilter from 1. With a custom pair in slot 0 that
    // number is already the slot; without one, 2 becomes slot 1, and 0 stays 0.
    const size_t index = chooser.custom ? ofn.nFilterIndex : (ofn.nFilterIndex ? ofn.nFilterIndex - 1 : 0);
    chooser.filter = index < chooser.filters.size() ? index : 0;

    std::string folder = ofn.lpstrInitialDir && *ofn.lpstrInitialDir ? ofn.lpstrInitialDir : CurrentFolder();
    const std::string initial(ofn.lpstrFile, strnlen(ofn.lpstrFile, ofn.nMaxFile));
    const size_t slash = initial.rfind('/');
    if (slash == std::string::npos) {
        chooser.name = initial;
    } else {
        // A slash at position 0 is kept, so "/job.kbx" gives the folder "/". A relative folder is
        // joined to the initial one: "jobs/a.kbx" under /home opens /home/jobs with the name
        // a.kbx.
        const std::string dir = initial.substr(0, slash ? slash : 1);
        folder = dir.front() == '/' ? dir : folder + "/" + dir;
        chooser.name = initial.substr(slash + 1);
    }
    chooser.folder = folder;
    return chooser;
}

// For "/home/a.kbx" the offsets are 6 for the name and 8 for the extension. A dot in a folder's
// name lies before the name and leaves the extension offset 0.
void FillResult(OPENFILENAME& ofn, const std::string& path) {
    CopyText(path, ofn.lpstrFile, static_cast<int>(ofn.nMaxFile));
    const size_t name = path.rfind('/') + 1;
    const size_t dot = path.rfind('.');
    ofn.nFileOffset = static_cast<WORD>(name);
    ofn.nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= name ? dot + 1 : 0);
}

}  // namespace

// The first failed test supplies the message. The extension is added before the tests of
// existence, access and length, so these judge the path that is returned.
Choice CheckChoice(const FileChooser& chooser, const std::string& typed) {
    if (typed.empty()) return {std::nullopt, "Type a file name."};
    std::string path = typed.front() == '/' ? typed : chooser.folder + "/" + typed;
    std::string name = path.substr(path.rfind('/') + 1);
    if (name.empty() || IsFolder(path)) return {std::nullopt, path + "\nThis is a folder. Choose a file."};
    if (!chooser.defaultExtension.empty() && name.find('.') == std::string::npos)
        path = WithExtension(path, name, chooser.defaultExtension);

    const std::string folder = FolderOf(path);
    const bool exists = Exists(path);
    if ((chooser.flags & OFN_PATHMUSTEXIST) && !IsFolder(folder))
        return {std::nullopt, path + "\nThe folder does not exist. Check the path."};
    if ((chooser.flags & OFN_FILEMUSTEXIST) && !exists)
        return {std::nullopt, path + "\nFile not found. Check the file name."};
    if (!(chooser.flags & OFN_NOTESTFILECREATE) && !exists && access(folder.c_str(), W_OK) != 0)
        return {std::nullopt, path + "\nThe file cannot be created in this folder."};
    // The extra one is the closing NUL: a buffer of 128 takes a path of at most 127 bytes.
    if (path.size() + 1 > chooser.maxFile)
        return {std::nullopt, path + "\nThe path is too long: this program takes at most " +
                                  std::to_string(chooser.maxFile - 1) +
                                  " characters. Choose a shorter name or a folder nearer the top."};
    return {path, {}};
}

// The peer is handed a reference to checks, which is declared first and so destroyed after it.
std::optional<ChosenFile> RunFileChooser(HWND owner, const FileChooser& chooser) {
    struct Checks final : driver::FileChooserEvents {
        explicit Checks(const FileChooser& c) : chooser(c) {}
        Choice Check(const std::string& typed) override { return CheckChoice(chooser, typed); }
        const FileChooser& chooser;
    } checks(chooser);
    const std::unique_ptr<driver::FileChooserPeer> shown = driver::OpenFileChooser(chooser, checks);
    if (!shown) return std::nullopt;
    RunModalLoop(owner, [&] { return shown->Finished(); });
    return shown->Result();
}

}  // namespace win16

BOOL GetOpenFileName(LPOPENFILENAME ofn) {
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
    const win16::FileChooser chooser = win16::MakeChooser(*ofn);

    // The outer optional is empty when no answer was given and the real dialog must run; the inner
    // one is empty when the answer is a cancel.
    if (const auto answered = win16::driver::Observed().AnswerFileChooser(*ofn, chooser)) {
        if (!*answered) return FALSE;
        win16::FillResult(*ofn, **answered);
        return TRUE;
    }

    const auto chosen = win16::RunFileChooser(ofn->hwndOwner, chooser);
    if (!chosen) return FALSE;
    win16::FillResult(*ofn, chosen->path);
    // Reverses the numbering MakeChooser used: slot 1 is reported as 1 with a custom pair and as 2
    // without.
    ofn->nFilterIndex = static_cast<DWORD>(chooser.custom ? chosen->filter : chosen->filter + 1);
    return TRUE;
}
