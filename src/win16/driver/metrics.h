// The desktop's look as the API side measures and paints with it: the system colours.
#pragma once

#include <cstdint>
#include <memory>

namespace win16::driver {

enum class SystemColour { Window, WindowText, ButtonFace };

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

class MetricsPeer {
public:
    virtual ~MetricsPeer() = default;
    virtual Rgb Colour(SystemColour which) = 0;
};

// Installed once at start-up by the toolkit side; without one no colour is known.
void InstallMetrics(std::unique_ptr<MetricsPeer> peer);
MetricsPeer* Metrics();

}  // namespace win16::driver
