#include "qt/msgbox.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <vector>

#include "qt/text.h"
#include "qt/title.h"
#include "qt/widget_peer.h"
#include "qt/window_peers.h"

namespace win16::qt {
namespace {

QMessageBox::Icon IconOf(driver::BoxSign sign) {
    switch (sign) {
        case driver::BoxSign::Stop:
            return QMessageBox::Critical;
        case driver::BoxSign::Question:
            return QMessageBox::Question;
        case driver::BoxSign::Exclamation:
            return QMessageBox::Warning;
        case driver::BoxSign::Information:
            return QMessageBox::Information;
        case driver::BoxSign::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// A word longer than a line (a path, mostly) may break after any of its characters, so
// that the box grows in height and shows the whole of it rather than cutting it.
QString Breakable(const QString& text) {
    constexpr int kLongWord = 32;
    QString shown;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int inWord = 0;
    qsizetype from = 0;
    for (qsizetype to = graphemes.toNextBoundary(); to != -1; to = graphemes.toNextBoundary()) {
        const QString piece = text.mid(from, to - from);
        const bool blank = piece.front().isSpace();
        if (!blank && inWord >= kLongWord) shown += QChar(0x200B);
        inWord = blank ? 0 : inWord + 1;
        shown += piece;
        from = to;
    }
    return shown;
}

// Shows its text breakable. Ctrl+C copies what is selected of it, or all of it, as it
// was given: a path pasted elsewhere must be the path.
class WrappingMessageBox final : public QMessageBox {
public:
    WrappingMessageBox(QWidget* owner, const QString& text) : QMessageBox(owner), text_(text) {
        setTextFormat(Qt::PlainText);
        setText(Breakable(text_));
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!event->matches(QKeySequence::Copy)) return QMessageBox::keyPressEvent(event);
        QString copied = text_;
        for (QObject* child : children())
            if (auto* label = qobject_cast<QLabel*>(child); label && label->hasSelectedText())
                copied = label->selectedText();
        QGuiApplication::clipboard()->setText(copied.remove(QChar(0x200B)));
        event->accept();
    }

private:
    QString text_;
};

class MessageBoxPeer final : public WidgetPeer {
public:
    MessageBoxPeer(const driver::PeerRequest& request, driver::WindowEvents& events) : WidgetPeer(request, events) {
        QWidget* ownerWidget = WidgetOf(request.owner);
        auto box = std::make_unique<WrappingMessageBox>(ownerWidget, FromAnsi(request.message));
        box_ = box.get();
        box_->setIcon(IconOf(request.sign));
        // The buttons keep the order the API side gave them; their roles say nothing to
        // the toolkit, so that only the one the request names answers Escape.
        for (const driver::BoxButton& b : request.buttons) {
            QPushButton* button = box_->addButton(FromAnsi(b.text), QMessageBox::ActionRole);
            buttons_.push_back({b.answer, button});
            if (b.answer == request.defaultAnswer) box_->setDefaultButton(button);
            if (b.answer == request.escapeAnswer) box_->setEscapeButton(button);
        }
        QObject::connect(box_, &QMessageBox::buttonClicked, Context(), [this](QAbstractButton* clicked) {
            for (const auto& [answer, button] : buttons_)
                if (button == clicked) Events().Answered(answer);
        });
        if (request.modality == driver::BoxModality::All)
            box_->setWindowModality(Qt::ApplicationModal);
        else if (request.modality == driver::BoxModality::Owner && ownerWidget)
            box_->setWindowModality(Qt::WindowModal);
        else
            box_->setWindowModality(Qt::NonModal);
        if (request.aboveAll) box_->setWindowFlag(Qt::WindowStaysOnTopHint);
        Attach(std::move(box), false);
    }

    QPushButton* Button(int answer) const {
        // The buttons belong to the box, so the stored pointers are of no use once it is gone.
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
        // Measured in bold: a caption 200 pixels wide asks for 200 + 140 = 340.
        const int needed = QFontMetrics(bold).horizontalAdvance(text) + kTitleBarExtras;
        if (auto* grid = qobject_cast<QGridLayout*>(box_->layout())) {
            if (!captionRoom_) {
                captionRoom_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
                // The spacer takes a row of its own below the existing ones and spans all columns,
                // so it widens the whole box without adding height.
                grid->addItem(captionRoom_, grid->rowCount(), 0, 1, grid->columnCount());
            }
            // The one spacer is resized for each new caption, so a shorter text lowers the minimum
            // again instead of adding another row.
            captionRoom_->changeSize(needed, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
            // The layout doesn't notice a changed spacer by itself and would keep its old size.
            grid->invalidate();
        }
    }

private:
    QPointer<QMessageBox> box_;
    QSpacerItem* captionRoom_ = nullptr;  // owned by the box's layout
    std::vector<std::pair<int, QPushButton*>> buttons_;
};

}  // namespace

std::unique_ptr<driver::WindowPeer> MakeMessageBoxPeer(const driver::PeerRequest& request,
                                                       driver::WindowEvents& events) {
    return std::make_unique<MessageBoxPeer>(request, events);
}

QPushButton* MessageBoxButton(HWND box, int answer) {
    // The cast gives null both for a window without a peer and for a peer of another kind.
    auto* peer = dynamic_cast<MessageBoxPeer*>(PeerOf(box));
    return peer ? peer->Button(answer) : nullptr;
}

}  // namespace win16::qt
