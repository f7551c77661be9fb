/*
 * Turns an events object into an icon peer through the installed factory; the caller owns the
 * result, which may be null.
 */
#include "driver/notify_icon.h"

namespace win16::driver {
namespace {

NotifyIconFactory installed = nullptr;

}  // namespace

void InstallNotifyIconFactory(NotifyIconFactory factory) { installed = factory; }

std::unique_ptr<NotifyIconPeer> CreateNotifyIconPeer(NotifyIconEvents& events) {
    return installed ? installed(events) : nullptr;
}

}  // namespace win16::driver
