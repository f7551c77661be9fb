// The system colours, as the desktop's metrics peer tells them.
#include <optional>

#include "driver/metrics.h"
#include "win16/user.h"

namespace {

std::optional<win16::driver::SystemColour> ColourOf(int index) {
    using win16::driver::SystemColour;
    switch (index) {
        case COLOR_WINDOW:
            return SystemColour::Window;
        case COLOR_WINDOWTEXT:
            return SystemColour::WindowText;
        case COLOR_BTNFACE:
            return SystemColour::ButtonFace;
        // GetSysColor answers 0 for an index without a counterpart here, the same value as black.
        default:
            return std::nullopt;
    }
}

}  // namespace

DWORD GetSysColor(int index) {
    const auto which = ColourOf(index);
    win16::driver::MetricsPeer* metrics = win16::driver::Metrics();
    if (!which || !metrics) return 0;
    const win16::driver::Rgb c = metrics->Colour(*which);
    // RGB puts red in the lowest byte: red 255, green 128 and blue 0 give 0x0080FF.
    return RGB(c.red, c.green, c.blue);
}
