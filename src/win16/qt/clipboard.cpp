#include "qt/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>

#include "qt/application.h"

namespace win16::qt {

void PublishClipboard(const ClipboardContent& content) {
    EnsureApplication();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!content.text && content.formats.empty()) {
        clipboard->clear();
        return;
    }
    auto mime = std::make_unique<QMimeData>();
    if (content.text) mime->setText(QString::fromStdString(*content.text));
    for (const auto& [name, bytes] : content.formats)
        mime->setData(QString::fromStdString(name), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    clipboard->setMimeData(mime.release());  // the clipboard takes it
}

std::optional<std::string> ReadClipboard(const std::string& name) {
    EnsureApplication();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    const QString format = QString::fromStdString(name);
    if (!mime || !mime->hasFormat(format)) return std::nullopt;
    return mime->data(format).toStdString();
}

}  // namespace win16::qt
