// Message boxes: a window of buttons shown by the driver, run by the modal loop,
// answered by the user or, in a test, by its observer through the box's own buttons.
#include "user/msgbox.h"

#include <vector>

#include "driver/observer.h"
#include "user/modal.h"
#include "user/window.h"

namespace win16 {
namespace {

std::vector<driver::BoxButton> ButtonsOf(UINT style) {
    switch (style & 0x0F) {
        case MB_OKCANCEL:
            return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        case MB_ABORTRETRYIGNORE:
            return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
        case MB_YESNOCANCEL:
            return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
        case MB_YESNO:
            return {{IDYES, "&Yes"}, {IDNO, "&No"}};
        case MB_RETRYCANCEL:
            return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
        default:
            return {{IDOK, "OK"}};
    }
}

driver::BoxSign SignOf(UINT style) {
    switch (style & 0xF0) {
        case MB_ICONHAND:
            return driver::BoxSign::Stop;
        case MB_ICONQUESTION:
            return driver::BoxSign::Question;
        case MB_ICONEXCLAMATION:
            return driver::BoxSign::Exclamation;
        case MB_ICONASTERISK:
            return driver::BoxSign::Information;
        default:
            return driver::BoxSign::None;
    }
}

driver::PeerRequest BoxRequest(const CreateParams& params, HWND owner, const std::string& message) {
    const UINT style = params.style;
    driver::PeerRequest request = RequestOf(driver::PeerKind::MessageBox, params);
    request.owner = owner;
    request.message = message;
    request.sign = SignOf(style);
    request.buttons = ButtonsOf(style);
    const size_t defaultIndex = (style & 0x0F00) >> 8;
    request.defaultAnswer = request.buttons[defaultIndex < request.buttons.size() ? defaultIndex : 0].answer;
    // Only Cancel (or a lone OK) answers Escape, and No where it is the default of a
    // Yes/No question.
    for (const driver::BoxButton& b : request.buttons)
        if (b.answer == IDCANCEL || (style & 0x0F) == MB_OK ||
            ((style & 0x0F) == MB_YESNO && b.answer == IDNO && request.defaultAnswer == IDNO))
            request.escapeAnswer = b.answer;
    request.modality = (style & (MB_TASKMODAL | MB_SYSTEMMODAL)) ? driver::BoxModality::All
                       : owner                                   ? driver::BoxModality::Owner
                                                                 : driver::BoxModality::None;
    request.aboveAll = (style & MB_SYSTEMMODAL) != 0;
    return request;
}

// The window's text is the caption.
class MessageBoxWindow final : public Window {
public:
    MessageBoxWindow(const CreateParams& params, HWND owner, const std::string& message) : Window(params) {
        driver::PeerRequest request = BoxRequest(params, owner, message);
        escape_ = request.escapeAnswer;
        MakePeer(std::move(request));
    }

    bool Made() const { return Peer() != nullptr; }
    int Answer() const { return answer_; }
    // Closed without a button: its owner went, or the desktop closed it.
    bool Gone() const { return !answer_ && !IsShown(); }
    int EscapeAnswer() const { return escape_; }

    void Answered(int answer) override { answer_ = answer; }

private:
    int escape_ = 0;
    int answer_ = 0;
};

MessageBoxWindow* BoxOf(HWND box) { return dynamic_cast<MessageBoxWindow*>(FromHandle(box)); }

}  // namespace

HWND OpenMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT style) {
    CreateParams params;
    params.className = "MessageBox";
    params.text = caption;
    params.style = style;
    Window* ownerWindow = FromHandle(owner);
    auto window =
        std::make_unique<MessageBoxWindow>(params, ownerWindow ? ownerWindow->TopLevel()->Handle() : nullptr, text);
    if (!window->Made()) return nullptr;
    const HWND hwnd = Adopt(std::move(window));
    FromHandle(hwnd)->Show(SW_SHOWNORMAL);
    return hwnd;
}

int MessageBoxAnswer(HWND box) {
    MessageBoxWindow* w = BoxOf(box);
    return w ? w->Answer() : 0;
}

bool MessageBoxGone(HWND box) {
    MessageBoxWindow* w = BoxOf(box);
    return !w || w->Gone();
}

}  // namespace win16

using namespace win16;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    if (owner && !IsWindow(owner)) owner = nullptr;
    const HWND box = OpenMessageBox(owner, text ? text : "", caption ? caption : "Error", style);
    if (!box) return 0;
    driver::Observed().MessageBoxShown(box);
    // A task-modal box (or a system-modal one) holds off all of the program's windows.
    std::vector<HWND> heldOff;
    if (style & (MB_TASKMODAL | MB_SYSTEMMODAL)) {
        for (Window* w : TopLevelWindows())
            if (w->Handle() != box && w->IsEnabled()) heldOff.push_back(w->Handle());
        for (HWND w : heldOff) EnableWindow(w, FALSE);
    }
    RunModalLoop(
        owner, [&] { return MessageBoxAnswer(box) != 0 || MessageBoxGone(box); }, box);
    for (HWND w : heldOff)
        if (IsWindow(w)) EnableWindow(w, TRUE);
    int result = MessageBoxAnswer(box);
    // Ended by the quit message, or closed otherwise: the box goes as Escape would
    // dismiss it.
    if (MessageBoxWindow* w = BoxOf(box); !result && w) result = w->EscapeAnswer();
    DestroyWindow(box);
    driver::Observed().MessageBoxAnswered(owner, text ? text : "", caption ? caption : "Error", style, result);
    return result;
}
