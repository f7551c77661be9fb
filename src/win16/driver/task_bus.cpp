/*
 * Owns the task bus peer and lends it out; replacing it destroys the old one.
 */
#include "driver/task_bus.h"

namespace win16::driver {
namespace {

std::unique_ptr<TaskBusPeer> installed;

}  // namespace

void InstallTaskBus(std::unique_ptr<TaskBusPeer> peer) { installed = std::move(peer); }

TaskBusPeer* TaskBus() { return installed.get(); }

}  // namespace win16::driver
