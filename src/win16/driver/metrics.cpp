/*
 * Owns the metrics peer and lends it out as a raw pointer, null until installed.
 */
#include "driver/metrics.h"

namespace win16::driver {
namespace {

std::unique_ptr<MetricsPeer> installed;

}  // namespace

void InstallMetrics(std::unique_ptr<MetricsPeer> peer) { installed = std::move(peer); }

MetricsPeer* Metrics() { return installed.get(); }

}  // namespace win16::driver
