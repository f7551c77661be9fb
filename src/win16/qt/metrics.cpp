/*
 * Answers the driver's request for a system colour by mapping it to a role of the application's
 * palette and reading that role in the Active group, so the answer doesn't depend on which window
 * has the focus.
 */
#include "qt/metrics.h"

#include <QApplication>
#include <QPalette>

#include "driver/metrics.h"
#include "qt/application.h"

namespace win16::qt {
namespace {

QPalette::ColorRole RoleOf(driver::SystemColour which) {
    switch (which) {
        case driver::SystemColour::Window:
            return QPalette::Base;
        case driver::SystemColour::WindowText:
            return QPalette::Text;
        case driver::SystemColour::ButtonFace:
            return QPalette::Button;
    }
    return QPalette::Base;
}

class Metrics : public driver::MetricsPeer {
public:
    driver::Rgb Colour(driver::SystemColour which) override {
        // The palette belongs to the application object, so that has to exist before the palette
        // is read.
        EnsureApplication();
        const QColor c = QApplication::palette().color(QPalette::Active, RoleOf(which));
        return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                static_cast<std::uint8_t>(c.blue())};
    }
};

}  // namespace

void InstallMetrics() { driver::InstallMetrics(std::make_unique<Metrics>()); }

}  // namespace win16::qt
