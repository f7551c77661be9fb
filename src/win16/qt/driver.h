// The toolkit side of the driver boundary, installed once.
#pragma once

namespace win16::qt {

// Installs the toolkit's peers. It makes no toolkit object: each peer starts the
// toolkit at its first use.
void InstallDriver();

}  // namespace win16::qt
