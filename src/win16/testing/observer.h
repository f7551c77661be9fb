// The test library's observer: what the platform painted, showed and started, and the
// answers queued for its boxes, choosers and dialogs. It is installed before main. It
// answers boxes and works dialogs once a test has used the library, and always where
// no user sees the desktop (the offscreen platform).
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driver/observer.h"
#include "win16/automation.h"

namespace win16::testing {

class TestObserver : public driver::Observer {
public:
    std::optional<LONG> CalendarTime() override {
        if (clock && clockStep) *clock = static_cast<LONG>(static_cast<uint32_t>(*clock) + 1u);
        return clock;
    }
    // A set clock stands at its whole second.
    std::optional<UINT> CalendarMilliseconds() override { return clock ? std::optional<UINT>(0) : std::nullopt; }
    std::optional<LONG> IdleSeconds() override {
        ++idleQueries;
        return idle;
    }
    void PaintBegun(HWND hwnd, const RECT& invalid, bool erased) override;
    void TextPainted(HWND hwnd, const std::string& text, const RECT& rect, UINT format, int fontHeight,
                     int fontWeight) override;
    void MessageBoxShown(HWND box) override;  // testing/msgbox.cpp
    void MessageBoxAnswered(HWND owner, const std::string& text, const std::string& caption, UINT style,
                            int answer) override;
    void DialogShown(HWND dialog, const std::function<bool()>& open) override;  // testing/dialogs.cpp
    std::optional<std::optional<std::string>> AnswerFileChooser(const OPENFILENAME& asked,
                                                                const driver::FileChooser& chooser) override;
    void ProgramStarted(const std::vector<std::string>& argv) override { started.push_back(argv); }
    void HelpRequested(const std::string& file, UINT command, const std::string& key) override {
        helpRequests.push_back(automation::HelpRecord{file, command, key});
    }
    bool ClipboardHeldElsewhere() override { return clipboardHeld; }

    std::optional<LONG> clock;
    bool clockStep = false;  // each reading is a second after the one before
    std::optional<LONG> idle;
    int idleQueries = 0;
    std::vector<automation::PaintRecord> paints;
    std::deque<int> boxAnswers;
    std::deque<std::function<void()>> boxActions;
    std::vector<automation::MessageBoxRecord> boxes;
    bool answeringFiles = false;
    std::deque<std::optional<std::string>> fileAnswers;
    std::vector<automation::FileDialogRecord> fileDialogs;
    std::deque<std::function<void(HWND)>> dialogHandlers;
    std::vector<std::vector<std::string>> started;
    std::vector<automation::HelpRecord> helpRequests;
    bool clipboardHeld = false;
};

TestObserver& Observer();

// Whether no user sees the desktop.
bool Offscreen();
// Whether boxes are answered and paints recorded: once the library has been used, and
// always offscreen.
bool Active();
void NoteUse();

}  // namespace win16::testing
