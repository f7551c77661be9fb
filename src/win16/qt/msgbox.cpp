#include "qt/msgbox.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "qt/text.h"
#include "qt/title.h"
#include "qt/widget_window.h"

namespace win16::qt {
namespace {

struct ButtonSpec {
    int id;
    const char* text;
};

std::vector<ButtonSpec> ButtonsOf(UINT style) {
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

QMessageBox::Icon IconOf(UINT style) {
    switch (style & 0xF0) {
        case MB_ICONHAND:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONASTERISK:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

class MessageBoxWindow : public WidgetWindow {
public:
    // The window's text is the caption.
    MessageBoxWindow(const CreateParams& params, const std::string& message, QWidget* ownerWidget)
        : WidgetWindow(params) {
        const UINT style = params.style;
        auto box = std::make_unique<QMessageBox>(ownerWidget);
        box_ = box.get();
        box_->setText(FromAnsi(message));
        box_->setIcon(IconOf(style));
        box_->setTextFormat(Qt::PlainText);
        // The buttons keep the order the program's window system gave them; their roles
        // say nothing to the toolkit, so that only Cancel (or a lone OK) answers Escape,
        // and No where it is the default of a Yes/No question.
        const size_t defaultIndex = (style & 0x0F00) >> 8;
        for (const ButtonSpec& b : ButtonsOf(style)) {
            QPushButton* button = box_->addButton(QString::fromLatin1(b.text), QMessageBox::ActionRole);
            buttons_.push_back({b.id, button});
            if (b.id == IDCANCEL || (style & 0x0F) == MB_OK ||
                ((style & 0x0F) == MB_YESNO && b.id == IDNO && defaultIndex == 1)) {
                box_->setEscapeButton(button);
                escape_ = b.id;
            }
        }
        box_->setDefaultButton(buttons_[defaultIndex < buttons_.size() ? defaultIndex : 0].second);
        if (style & (MB_TASKMODAL | MB_SYSTEMMODAL))
            box_->setWindowModality(Qt::ApplicationModal);
        else if (ownerWidget)
            box_->setWindowModality(Qt::WindowModal);
        else
            box_->setWindowModality(Qt::NonModal);
        if (style & MB_SYSTEMMODAL) box_->setWindowFlag(Qt::WindowStaysOnTopHint);
        Attach(std::move(box), false);
    }

    // The button pressed; 0 while none is.
    int Answer() const {
        if (!box_) return 0;
        for (const auto& [id, button] : buttons_)
            if (button == box_->clickedButton()) return id;
        return 0;
    }
    // Closed without a button: its owner went, or the desktop closed it.
    bool Gone() const { return !box_ || (box_->isHidden() && !Answer()); }
    int Escape() const { return escape_; }

    QPushButton* Button(int answer) const {
        if (!box_) return nullptr;
        for (const auto& [id, button] : buttons_)
            if (id == answer) return button;
        return nullptr;
    }

protected:
    void ShowText(const QString& text) override {
        if (!box_) return;
        ShowTitle(box_, text);
        // The caption is shown whole: the box is as wide as its title bar needs, with
        // the desktop's icon and buttons beside the text.
        constexpr int kTitleBarExtras = 140;
        QFont bold = box_->font();
        bold.setBold(true);
        const int needed = QFontMetrics(bold).horizontalAdvance(text) + kTitleBarExtras;
        if (auto* grid = qobject_cast<QGridLayout*>(box_->layout())) {
            if (!captionRoom_) {
                captionRoom_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
                grid->addItem(captionRoom_, grid->rowCount(), 0, 1, grid->columnCount());
            }
            captionRoom_->changeSize(needed, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
            grid->invalidate();
        }
    }

private:
    QPointer<QMessageBox> box_;
    QSpacerItem* captionRoom_ = nullptr;  // owned by the box's layout
    std::vector<std::pair<int, QPushButton*>> buttons_;
    int escape_ = 0;
};

MessageBoxWindow* BoxOf(HWND box) { return dynamic_cast<MessageBoxWindow*>(FromHandle(box)); }

}  // namespace

HWND OpenMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT style) {
    CreateParams params;
    params.className = "MessageBox";
    params.text = caption;
    params.style = style;
    Window* ownerWindow = FromHandle(owner);
    QWidget* ownerWidget = ownerWindow ? WidgetOf(ownerWindow->TopLevel()->Handle()) : nullptr;
    auto window = std::make_unique<MessageBoxWindow>(params, text, ownerWidget);
    const HWND hwnd = Adopt(std::move(window));
    if (QWidget* w = WidgetOf(hwnd)) w->show();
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

int MessageBoxEscapeAnswer(HWND box) {
    MessageBoxWindow* w = BoxOf(box);
    return w ? w->Escape() : 0;
}

namespace {

class BoxPeer : public driver::MessageBoxPeer {
public:
    HWND Open(HWND owner, const std::string& text, const std::string& caption, UINT style) override {
        return OpenMessageBox(owner, text, caption, style);
    }
    int Answer(HWND box) override { return MessageBoxAnswer(box); }
    bool Gone(HWND box) override { return MessageBoxGone(box); }
    int EscapeAnswer(HWND box) override { return MessageBoxEscapeAnswer(box); }
};

}  // namespace

std::unique_ptr<driver::MessageBoxPeer> MakeMessageBoxPeer() { return std::make_unique<BoxPeer>(); }

QPushButton* MessageBoxButton(HWND box, int answer) {
    MessageBoxWindow* w = BoxOf(box);
    return w ? w->Button(answer) : nullptr;
}

}  // namespace win16::qt
