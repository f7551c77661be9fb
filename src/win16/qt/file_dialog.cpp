#include "qt/file_dialog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "kernel/strings.h"
#include "qt/application.h"
#include "user/modal.h"

namespace win16::qt {
namespace {

// Windows patterns ("*.KBX;*.TXT") as the dialog's globs: matched without regard to
// case, and "*.*" for every name, dotted or not.
QString Globs(const std::string& patterns) {
    QStringList globs;
    for (const QString& pattern : QString::fromStdString(AnsiToUtf8(patterns)).split(';', Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        if (trimmed == "*.*") {
            globs << "*";
            continue;
        }
        QString glob;
        for (const QChar c : trimmed) {
            if (c.isLetter() && c.toLower() != c.toUpper())
                glob += QString("[%1%2]").arg(c.toLower(), c.toUpper());
            else
                glob += c;
        }
        globs << glob;
    }
    return globs.join(' ');
}

class ChooserDialog : public QFileDialog {
public:
    explicit ChooserDialog(const FileChooser& chooser)
        : QFileDialog(nullptr, QString::fromStdString(AnsiToUtf8(chooser.title)),
                      QString::fromStdString(chooser.folder)),
          chooser_(chooser) {
        setOption(QFileDialog::DontUseNativeDialog);
        setOption(QFileDialog::HideNameFilterDetails);
        setFileMode(QFileDialog::AnyFile);
        setAcceptMode(QFileDialog::AcceptOpen);
        // The chooser names a file for the program to open or to save under; "Open"
        // would mislead on the Save As chooser.
        setLabelText(QFileDialog::Accept, "OK");
        // The description is shown; the globs in the hidden brackets filter.
        for (const auto& [description, patterns] : chooser.filters)
            filters_ << QString::fromStdString(AnsiToUtf8(description)) + " (" + Globs(patterns) + ")";
        if (!filters_.isEmpty()) {
            setNameFilters(filters_);
            selectNameFilter(filters_.value(static_cast<qsizetype>(chooser.filter)));
        }
        if (!chooser.name.empty()) selectFile(QString::fromStdString(chooser.name));
        setWindowModality(Qt::ApplicationModal);
        connect(this, &QDialog::finished, this, [this] { finished_ = true; });
    }

    bool Finished() const { return finished_; }
    const std::optional<ChosenFile>& Result() const { return result_; }

    void accept() override {
        const QStringList files = selectedFiles();
        if (files.isEmpty()) return;
        if (QFileInfo(files.front()).isDir()) {
            QFileDialog::accept();  // goes into the folder
            return;
        }
        const Choice choice = CheckChoice(chooser_, files.front().toStdString());
        if (!choice.path) {
            // The dialog stays open under the message.
            auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                        QString::fromStdString(AnsiToUtf8(choice.refusal)), QMessageBox::Ok, this);
            box->setTextFormat(Qt::PlainText);  // the name is the user's, never markup
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
            return;
        }
        const qsizetype filter = filters_.indexOf(selectedNameFilter());
        result_ = ChosenFile{*choice.path, filter < 0 ? chooser_.filter : static_cast<size_t>(filter)};
        QFileDialog::accept();
    }

private:
    const FileChooser& chooser_;
    QStringList filters_;
    std::optional<ChosenFile> result_;
    bool finished_ = false;
};

}  // namespace

std::optional<ChosenFile> RunFileChooser(HWND owner, const FileChooser& chooser) {
    EnsureApplication();
    ChooserDialog dialog(chooser);
    dialog.show();
    RunModalLoop(owner, [&] { return dialog.Finished(); });
    return dialog.Result();
}

}  // namespace win16::qt
