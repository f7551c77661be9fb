// The toolkit's application object, made on first need by whichever part of the
// platform needs the toolkit first.
#pragma once

namespace win16::qt {

void EnsureApplication();

}  // namespace win16::qt
