// Compiled into every program that links the platform, so that the toolkit's window
// peers are installed before its first window is made. The program sees none of the
// platform's own headers, hence the declaration here (qt/window_peers.h).
namespace win16::qt {
void InstallWindowPeers();
}  // namespace win16::qt

namespace {

[[maybe_unused]] const bool installed = (win16::qt::InstallWindowPeers(), true);

}  // namespace
