// The desktop's palette, as the system colours.
#pragma once

namespace win16::qt {

void InstallMetrics();

}  // namespace win16::qt
