// The file chooser as GetOpenFileName asks for it. The API side (commdlg/filedlg.cpp)
// makes the chooser's description, checks each name the user confirms and runs the
// modal loop; the toolkit shows the chooser and asks for the checks through
// FileChooserEvents.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "win16/types.h"

namespace win16::driver {

struct FileChooser {
    std::string title;
    std::string folder;                                        // where it starts
    std::string name;                                          // the name it starts with
    std::vector<std::pair<std::string, std::string>> filters;  // (description, patterns)
    size_t filter = 0;                                         // the one in force
    bool custom = false;  // filters[0] is the custom filter, index 0 of nFilterIndex
    DWORD flags = 0;
    std::string defaultExtension;
    size_t maxFile = 0;  // the result's buffer, NUL included
};

struct Choice {
    std::optional<std::string> path;  // the full path chosen, or
    std::string refusal;              // why the name was refused
};

class FileChooserEvents {
public:
    // The checks of OK for a name the user typed or picked; a refused one keeps the
    // chooser open under the refusal.
    virtual Choice Check(const std::string& typed) = 0;

protected:
    ~FileChooserEvents() = default;
};

struct ChosenFile {
    std::string path;
    size_t filter;  // the filter in force at OK
};

class FileChooserPeer {
public:
    virtual ~FileChooserPeer() = default;  // the chooser goes
    virtual bool Finished() const = 0;
    // What OK chose; nullopt when cancelled.
    virtual std::optional<ChosenFile> Result() const = 0;
};

using FileChooserFactory = std::unique_ptr<FileChooserPeer> (*)(const FileChooser& chooser, FileChooserEvents& events);

// Installed once at start-up by the toolkit side.
void InstallFileChooserFactory(FileChooserFactory factory);
// Shows a chooser; none while no toolkit is installed. Both arguments outlive it.
std::unique_ptr<FileChooserPeer> OpenFileChooser(const FileChooser& chooser, FileChooserEvents& events);

}  // namespace win16::driver
