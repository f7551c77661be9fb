/*
 * Puts the program's clipboard content, a text and a set of named formats, on the desktop
 * clipboard in place of what was there.
 */
#include "qt/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>

#include "qt/application.h"

namespace win16::qt {
namespace {

class DesktopClipboard : public driver::ClipboardPeer {
public:
    void Publish(const driver::ClipboardContent& content) override;
};

void DesktopClipboard::Publish(const driver::ClipboardContent& content) {
    EnsureApplication();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Content with neither text nor formats empties the desktop clipboard; a text that is present
    // but empty is still published.
    if (!content.text && content.formats.empty()) {
        clipboard->clear();
        return;
    }
    auto mime = std::make_unique<QMimeData>();
    if (content.text) mime->setText(QString::fromStdString(*content.text));
    // QByteArray copies the bytes, so content need not outlive the call.
    for (const auto& [name, bytes] : content.formats)
        mime->setData(QString::fromStdString(name), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    clipboard->setMimeData(mime.release());  // the clipboard takes it
}

}  // namespace

std::unique_ptr<driver::ClipboardPeer> MakeClipboardPeer() { return std::make_unique<DesktopClipboard>(); }

}  // namespace win16::qt
