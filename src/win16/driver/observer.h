// What a test watches and answers. The platform tells the installed observer what it
// paints, shows and starts, and asks it for the clock, the idle time and the answers of
// boxes and choosers. The shipped programs install none: every point is then the
// default below, which sees nothing and answers nothing, so the desktop and the user
// decide. The test library (src/win16/testing) installs one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win16/commdlg.h"
#include "win16/types.h"

namespace win16::driver {

struct FileChooser;  // driver/file_chooser.h

class Observer {
public:
    virtual ~Observer() = default;

    // The calendar clock in seconds, in place of the system's.
    virtual std::optional<LONG> CalendarTime() { return std::nullopt; }
    // The milliseconds past its second, in place of the system's.
    virtual std::optional<UINT> CalendarMilliseconds() { return std::nullopt; }
    // The session's idle seconds (-1: none tells), in place of the desktop's.
    virtual std::optional<LONG> IdleSeconds() { return std::nullopt; }

    // A paint began (BeginPaint) on the bounds of its invalid region; then each text
    // it draws.
    virtual void PaintBegun(HWND, const RECT&, bool /*erased*/) {}
    virtual void TextPainted(HWND, const std::string&, const RECT&, UINT /*format*/, int /*fontHeight*/,
                             int /*fontWeight*/) {}

    // A message box has shown and its loop is about to run; then it was answered.
    virtual void MessageBoxShown(HWND /*box*/) {}
    virtual void MessageBoxAnswered(HWND /*owner*/, const std::string& /*text*/, const std::string& /*caption*/,
                                    UINT /*style*/, int /*answer*/) {}

    // A dialog has shown and done its initialisation, inside its modal loop; `open`
    // tells whether it is still running.
    virtual void DialogShown(HWND /*dialog*/, const std::function<bool()>& /*open*/) {}

    // A file chooser is asked for. An observer that answers it in the user's place
    // returns the full path chosen, or nullopt inside for Cancel; nullopt leaves the
    // chooser to the user.
    virtual std::optional<std::optional<std::string>> AnswerFileChooser(const OPENFILENAME&, const FileChooser&) {
        return std::nullopt;
    }

    // WinExec started a program with these arguments.
    virtual void ProgramStarted(const std::vector<std::string>& /*argv*/) {}
    // WinHelp was asked (the key only for a keyword search).
    virtual void HelpRequested(const std::string& /*file*/, UINT /*command*/, const std::string& /*key*/) {}
    // Whether another program holds the clipboard open, so OpenClipboard fails.
    virtual bool ClipboardHeldElsewhere() { return false; }
};

// Not owned; none puts the defaults back.
void InstallObserver(Observer* observer);
Observer& Observed();

}  // namespace win16::driver
