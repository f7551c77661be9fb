/*
 * Owns the process's one bus peer; DdeBus lends it without giving up ownership.
 */
#include "driver/dde_bus.h"

namespace win16::driver {
namespace {

std::unique_ptr<DdeBusPeer> installed;

}  // namespace

void InstallDdeBus(std::unique_ptr<DdeBusPeer> peer) { installed = std::move(peer); }

DdeBusPeer* DdeBus() { return installed.get(); }

}  // namespace win16::driver
