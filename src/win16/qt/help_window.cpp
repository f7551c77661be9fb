/*
 * Shows the program's help in one window with a text browser, history buttons and a search line. A
 * viewer's Show makes the window if there is none, opens a page by its address and may start a
 * search. The browser then asks its own loadResource for that address, which gets the HTML from
 * the HelpEvents object. The window is shared by the viewers and keeps the reference it was made
 * with, so that object must last as long as the window can load pages.
 */
#include "qt/help_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "qt/application.h"

namespace win16::qt {
namespace {

using driver::HelpPage;

constexpr const char* kScheme = "help";

// Contents becomes help:contents and the other page help:howto; loadResource reads the part after
// the colon back as the path.
QUrl PageUrl(HelpPage page) {
    return QUrl(QString("%1:%2").arg(kScheme, page == HelpPage::Contents ? "contents" : "howto"));
}

// Shows our pages only: nothing is loaded from files or the network, and links that
// lead elsewhere are not followed.
class HelpBrowser : public QTextBrowser {
public:
    explicit HelpBrowser(driver::HelpEvents& pages) : pages_(pages) {}

    QVariant loadResource(int type, const QUrl& url) override {
        // Images and style sheets named in a page are refused even under our own scheme, since the
        // events object supplies HTML alone.
        if (type != QTextDocument::HtmlResource || url.scheme() != kScheme) return {};
        // A path other than howto gives the contents page, so an unknown help: link still shows
        // something.
        const HelpPage page = url.path() == "howto" ? HelpPage::HowToUseHelp : HelpPage::Contents;
        return QString::fromStdString(pages_.PageHtml(page));
    }

protected:
    // Returning without the base call leaves the shown page and its history as they were.
    void doSetSource(const QUrl& url, QTextDocument::ResourceType type) override {
        if (url.scheme() == kScheme) QTextBrowser::doSetSource(url, type);
    }

private:
    driver::HelpEvents& pages_;
};

class HelpWindow : public QWidget {
public:
    explicit HelpWindow(driver::HelpEvents& pages) {
        setObjectName(kHelpWindowName);
        resize(560, 480);
        auto* back = new QToolButton;
        back->setText(tr("Back"));
        auto* forward = new QToolButton;
        forward->setText(tr("Forward"));
        auto* contents = new QToolButton;
        contents->setText(tr("Contents"));
        search_ = new QLineEdit;
        search_->setPlaceholderText(tr("Search"));
        auto* find = new QPushButton(tr("Find"));
        notFound_ = new QLabel;
        notFound_->setTextFormat(Qt::PlainText);  // it quotes what was typed
        browser_ = new HelpBrowser(pages);
        browser_->setOpenExternalLinks(false);

        auto* bar = new QHBoxLayout;
        bar->addWidget(back);
        bar->addWidget(forward);
        bar->addWidget(contents);
        bar->addWidget(search_, 1);
        bar->addWidget(find);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(bar);
        layout->addWidget(browser_, 1);
        layout->addWidget(notFound_);

        // The history is empty at first and no signal has told the buttons so; from here on the
        // browser's signals switch them.
        back->setEnabled(false);
        forward->setEnabled(false);
        connect(browser_, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
        connect(browser_, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
        connect(back, &QToolButton::clicked, browser_, &QTextBrowser::backward);
        connect(forward, &QToolButton::clicked, browser_, &QTextBrowser::forward);
        connect(contents, &QToolButton::clicked, this, [this] { Open(HelpPage::Contents); });
        connect(search_, &QLineEdit::returnPressed, this, &HelpWindow::FindNext);
        connect(find, &QPushButton::clicked, this, &HelpWindow::FindNext);
        // The signal comes after the page is loaded, so the title is already the new page's.
        connect(browser_, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(browser_->documentTitle()); });
    }

    // Moving the cursor to the start makes the next search begin at the top, and scrolls back even
    // if the same page was already open.
    void Open(HelpPage page) {
        browser_->setSource(PageUrl(page));
        browser_->moveCursor(QTextCursor::Start);
        browser_->ensureCursorVisible();
        notFound_->clear();
    }

    // The key is left selected so that typing replaces it. An empty key only clears the line and
    // puts the focus there.
    void FocusSearch(const std::string& key) {
        search_->setText(QString::fromStdString(key));
        search_->selectAll();
        search_->setFocus();
        if (!key.empty()) FindNext();
    }

    // From the place after the last one found; past the end it starts again at the top.
    void FindNext() {
        const QString word = search_->text();
        notFound_->clear();
        if (word.isEmpty()) return;
        if (browser_->find(word)) return;
        // With two matches and the cursor on the second, the first find fails and this one returns
        // to the first match. If the word is nowhere, the cursor stays at the top.
        browser_->moveCursor(QTextCursor::Start);
        if (!browser_->find(word)) notFound_->setText(tr("\"%1\" is not in the help.").arg(word));
    }

private:
    QLineEdit* search_;
    QLabel* notFound_;
    HelpBrowser* browser_;
};

// Made at the first request and kept, hidden when closed, for the rest of the run.
QPointer<HelpWindow> window;

class HelpViewer : public driver::HelpViewerPeer {
public:
    explicit HelpViewer(driver::HelpEvents& pages) : pages_(pages) {}

    void Show(HelpPage page, bool search, const std::string& key) override {
        // Widgets can't be made before the application object exists.
        EnsureApplication();
        // The pointer turns null if the window is ever deleted, and a new one is then made here.
        if (!window) window = new HelpWindow(pages_);
        window->Open(page);
        window->show();
        window->raise();
        window->activateWindow();
        // Last, because Open resets the cursor and clears the message that a failed search leaves.
        if (search) window->FocusSearch(key);
    }

    // Closing only hides the window, as it isn't set to be deleted on close; if none was made
    // there is nothing to do.
    void Close() override {
        if (window) window->close();
    }

private:
    driver::HelpEvents& pages_;
};

}  // namespace

std::unique_ptr<driver::HelpViewerPeer> MakeHelpViewer(driver::HelpEvents& events) {
    return std::make_unique<HelpViewer>(events);
}

}  // namespace win16::qt
