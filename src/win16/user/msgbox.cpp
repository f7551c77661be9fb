// Message boxes: the toolkit's dialog, run by the modal loop, answered by the user or,
// in a test, by the automation through the box's own buttons.
#include <deque>
#include <vector>

#include "qt/msgbox.h"
#include "user/modal.h"
#include "user/recording.h"
#include "user/window.h"
#include "win16/automation.h"

namespace win16 {
namespace {

std::deque<int>& Answers() {
    static std::deque<int> answers;
    return answers;
}

std::vector<automation::MessageBoxRecord>& Records() {
    static std::vector<automation::MessageBoxRecord> records;
    return records;
}

}  // namespace
}  // namespace win16

using namespace win16;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    if (owner && !IsWindow(owner)) owner = nullptr;
    const HWND box = qt::OpenMessageBox(owner, text ? text : "", caption ? caption : "Error", style);
    if (!box) return 0;
    if (AutomationActive()) {
        std::optional<int> answer;
        if (!Answers().empty()) {
            answer = Answers().front();
            Answers().pop_front();
        }
        qt::AnswerMessageBoxLater(box, answer);
    }
    // A task-modal box (or a system-modal one) holds off all of the program's windows.
    std::vector<HWND> heldOff;
    if (style & (MB_TASKMODAL | MB_SYSTEMMODAL)) {
        for (Window* w : TopLevelWindows())
            if (w->Handle() != box && w->IsEnabled()) heldOff.push_back(w->Handle());
        for (HWND w : heldOff) EnableWindow(w, FALSE);
    }
    RunModalLoop(
        owner, [box] { return qt::MessageBoxAnswer(box) != 0 || qt::MessageBoxGone(box); }, box);
    for (HWND w : heldOff)
        if (IsWindow(w)) EnableWindow(w, TRUE);
    int result = qt::MessageBoxAnswer(box);
    // Ended by the quit message, or closed otherwise: the box goes as Escape would
    // dismiss it.
    if (!result) result = qt::MessageBoxEscapeAnswer(box);
    DestroyWindow(box);
    if (AutomationActive())
        Records().push_back(
            automation::MessageBoxRecord{owner, text ? text : "", caption ? caption : "Error", style, result});
    return result;
}

namespace automation {

void AnswerMessageBoxes(std::vector<int> answers) {
    NoteAutomation();
    Answers().insert(Answers().end(), answers.begin(), answers.end());
}

const std::vector<MessageBoxRecord>& MessageBoxes() { return Records(); }

void ClearMessageBoxes() {
    NoteAutomation();
    Records().clear();
    Answers().clear();
}

}  // namespace automation
