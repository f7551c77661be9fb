/*
 * Stores a plain function pointer, not a peer: each opened chooser belongs to the caller, and null
 * means no factory.
 */
#include "driver/file_chooser.h"

namespace win16::driver {
namespace {

FileChooserFactory installed = nullptr;

}  // namespace

void InstallFileChooserFactory(FileChooserFactory factory) { installed = factory; }

std::unique_ptr<FileChooserPeer> OpenFileChooser(const FileChooser& chooser, FileChooserEvents& events) {
    return installed ? installed(chooser, events) : nullptr;
}

}  // namespace win16::driver
