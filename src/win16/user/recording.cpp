/*
 * Holds a process-wide log of paints and a flag that, once set, stays set.
 */
#include "user/recording.h"

#include "driver/event_loop.h"

namespace win16 {
namespace {
bool used = false;
}

bool AutomationActive() { return used || driver::EventLoop().Unattended(); }
void NoteAutomation() { used = true; }

std::vector<automation::PaintRecord>& PaintLog() {
    static std::vector<automation::PaintRecord> paints;
    return paints;
}

}  // namespace win16

namespace automation {
const std::vector<PaintRecord>& Paints() { return win16::PaintLog(); }
// Clearing counts as use and switches automation on; reading through Paints does not.
void ClearPaints() {
    win16::NoteAutomation();
    win16::PaintLog().clear();
}
}  // namespace automation
