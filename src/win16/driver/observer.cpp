/*
 * Routes observation to a borrowed observer, which must stay alive until replaced, or to a
 * default.
 */
#include "driver/observer.h"

namespace win16::driver {
namespace {

Observer nobody;
Observer* installed = nullptr;

}  // namespace

void InstallObserver(Observer* observer) { installed = observer; }

Observer& Observed() { return installed ? *installed : nobody; }

}  // namespace win16::driver
