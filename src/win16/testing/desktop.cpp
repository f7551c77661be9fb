// What the desktop shows, read back for a test.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>

#include "qt/application.h"
#include "qt/frame_peer.h"
#include "qt/help_window.h"
#include "qt/widget_peer.h"
#include "testing/observer.h"
#include "user/modal.h"
#include "user/timer.h"

namespace automation {

std::vector<TimerRecordInfo> Timers(HWND window) {
    std::vector<TimerRecordInfo> out;
    for (const auto& [id, interval] : win16::TimersOf(window)) out.push_back(TimerRecordInfo{id, interval});
    return out;
}

bool IsTopmost(HWND window) {
    // A window without a toolkit peer counts as not topmost.
    const win16::qt::WidgetPeer* w = win16::qt::PeerOf(window);
    return w && w->IsTopmost();
}

bool IsShown(HWND window) {
    QWidget* w = win16::qt::WidgetOf(window);
    return w && w->isVisible();
}

std::vector<std::string> MenuTexts(HWND window) {
    win16::qt::FramePeer* f = win16::qt::FramePeerOf(window);
    // A window that is no frame and a frame without a menu bar both give an empty list, so the
    // result alone does not tell them apart.
    return f && f->Bar() ? f->Bar()->Texts() : std::vector<std::string>{};
}

HWND ActiveModal() { return win16::ActiveModalWindow(); }

HelpWindowState HelpWindow() {
    win16::qt::EnsureApplication();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // A help window that exists but is hidden is passed over, so it reads the same as none at
        // all.
        if (w->objectName() != QLatin1String(win16::qt::kHelpWindowName) || !w->isVisible()) continue;
        // focusWidget is the child holding the focus within that window, even while another window
        // is active; the cast gives null for no child or one that is not a line edit.
        return {true, qobject_cast<QLineEdit*>(w->focusWidget()) != nullptr, w->windowTitle().toStdString()};
    }
    return {false, false, {}};
}

std::optional<std::string> ClipboardData(const std::string& mimeOrName) {
    win16::qt::EnsureApplication();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    const QString format = QString::fromStdString(mimeOrName);
    // A missing format gives nullopt, while a format that is present but holds no bytes gives an
    // empty string.
    if (!mime || !mime->hasFormat(format)) return std::nullopt;
    return mime->data(format).toStdString();
}

}  // namespace automation
