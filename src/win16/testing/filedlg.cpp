// File choosers answered from the queue, through the chooser's own checks, and recorded.
#include <cstring>

#include "commdlg/filedlg.h"
#include "testing/observer.h"

namespace win16::testing {

// Once AnswerFileDialogs has been called, and always offscreen.
std::optional<std::optional<std::string>> TestObserver::AnswerFileChooser(const OPENFILENAME& asked,
                                                                          const driver::FileChooser& chooser) {
    // An empty outer optional means the chooser was not answered here; a cancelled one comes back
    // as a full outer optional with an empty inner one.
    if (!answeringFiles && !Offscreen()) return std::nullopt;
    automation::FileDialogRecord record{asked.hwndOwner,
                                        chooser.title,
                                        std::string(asked.lpstrFile, strnlen(asked.lpstrFile, asked.nMaxFile)),
                                        chooser.folder,
                                        {},
                                        asked.nFilterIndex,
                                        asked.Flags,
                                        chooser.defaultExtension,
                                        std::nullopt,
                                        {}};
    // Each filter becomes two entries, its description and then its patterns.
    for (const auto& [description, patterns] : chooser.filters) {
        record.filters.push_back(description);
        record.filters.push_back(patterns);
    }
    // With a refused path, a good path and a third answer queued, the first is recorded as a
    // refusal, the second is returned and the third waits for the next chooser. If the queue runs
    // out, the answer stays empty.
    while (!fileAnswers.empty()) {
        const std::optional<std::string> answer = fileAnswers.front();
        fileAnswers.pop_front();
        if (!answer) break;
        const Choice choice = CheckChoice(chooser, *answer);
        if (choice.path) {
            record.answer = choice.path;
            break;
        }
        record.refusals.push_back(choice.refusal);
    }
    fileDialogs.push_back(record);
    return std::optional<std::optional<std::string>>(std::in_place, record.answer);
}

}  // namespace win16::testing

namespace automation {

using win16::testing::Observer;

// New answers join behind those still waiting. Even an empty list switches answering on, so that
// the next chooser is cancelled.
void AnswerFileDialogs(std::vector<std::optional<std::string>> queued) {
    Observer().answeringFiles = true;
    Observer().fileAnswers.insert(Observer().fileAnswers.end(), queued.begin(), queued.end());
}
const std::vector<FileDialogRecord>& FileDialogs() { return Observer().fileDialogs; }
// Only the records go; queued answers stay.
void ClearFileDialogs() { Observer().fileDialogs.clear(); }

}  // namespace automation
