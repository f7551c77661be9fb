/*
 * Holds the one observer that collects what the platform reports, and the functions through which
 * a test reads, clears and steers it. Paint and text reports are kept only while Active() holds;
 * the functions below otherwise work directly on the observer's fields, and its overrides answer
 * from those same fields. An empty clock or idle field means that the test gives no answer of its
 * own.
 */
#include "testing/observer.h"

#include <QGuiApplication>
#include <utility>

#include "qt/application.h"

namespace win16::testing {
namespace {

bool used = false;

// Before main, so that a test that has not called the library yet is answered too (the
// toolkit's peers are installed before main in every program that links the platform).
[[maybe_unused]] const bool installed = (driver::InstallObserver(&Observer()), true);

}  // namespace

// Never destroyed: the platform may still report while the process ends.
TestObserver& Observer() {
    static TestObserver* observer = new TestObserver;
    return *observer;
}

bool Offscreen() {
    qt::EnsureApplication();
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

bool Active() { return used || Offscreen(); }
void NoteUse() { used = true; }

void TestObserver::PaintBegun(HWND hwnd, const RECT& invalid, bool erased) {
    if (Active()) paints.push_back(automation::PaintRecord{hwnd, invalid, erased, {}});
}

void TestObserver::TextPainted(HWND hwnd, const std::string& text, const RECT& rect, UINT format, int fontHeight,
                               int fontWeight) {
    // Text joins the newest paint record only when that record is for the same window; otherwise
    // it is dropped.
    if (Active() && !paints.empty() && paints.back().hwnd == hwnd)
        paints.back().texts.push_back(automation::DrawTextRecord{text, rect, format, fontHeight, fontWeight});
}

}  // namespace win16::testing

namespace automation {

using win16::testing::Observer;

const std::vector<PaintRecord>& Paints() { return Observer().paints; }
void ClearPaints() {
    win16::testing::NoteUse();
    Observer().paints.clear();
}

void SetClock(LONG seconds) {
    Observer().clock = seconds;
    Observer().clockStep = false;
}
void AdvanceClock(LONG seconds) {
    // The sum is made in unsigned 32-bit arithmetic, which wraps; a signed overflow would be
    // undefined.
    Observer().clock = static_cast<LONG>(static_cast<uint32_t>(GetCalendarTime()) + static_cast<uint32_t>(seconds));
}
void UseRealClock() {
    Observer().clock.reset();
    Observer().clockStep = false;
}
// Stepping needs a set clock. After SetClock(100) the first reading gives 101, the next 102.
void StepClockAtEachReading() { Observer().clockStep = Observer().clock.has_value(); }

// No value is stored as -1, which is still an answer; only UseDesktopIdleTime empties the field.
void SetIdleSeconds(std::optional<LONG> seconds) { Observer().idle = seconds.value_or(-1); }
void UseDesktopIdleTime() { Observer().idle.reset(); }
int TakeIdleQueries() { return std::exchange(Observer().idleQueries, 0); }

const std::vector<std::vector<std::string>>& StartedPrograms() { return Observer().started; }
void ClearStartedPrograms() { Observer().started.clear(); }

const std::vector<HelpRecord>& HelpRequests() { return Observer().helpRequests; }
void ClearHelpRequests() { Observer().helpRequests.clear(); }

void HoldClipboard(bool held) { Observer().clipboardHeld = held; }

}  // namespace automation
