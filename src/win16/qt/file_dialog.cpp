#include "qt/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMessageBox>
#include <QListView>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>

#include "qt/application.h"
#include "qt/text.h"

namespace win16::qt {
namespace {

using driver::Choice;
using driver::ChosenFile;
using driver::FileChooser;

// Windows patterns ("*.KBX;*.TXT") as the dialog's globs: matched without regard to
// case, and "*.*" for every name, dotted or not.
QString Globs(const std::string& patterns) {
    QStringList globs;
    for (const QString& pattern : FromAnsi(patterns).split(';', Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        if (trimmed == "*.*") {
            globs << "*";
            continue;
        }
        QString glob;
        for (const QChar c : trimmed) {
            // Each letter with two cases becomes a set of both, so "*.KBX;*.TXT" turns into
            // "*.[kK][bB][xX] *.[tT][xX][tT]". Digits and signs pass as they are.
            if (c.isLetter() && c.toLower() != c.toUpper())
                glob += QString("[%1%2]").arg(c.toLower(), c.toUpper());
            else
                glob += c;
        }
        globs << glob;
    }
    return globs.join(' ');
}

// The dialog's own part of that type and name (empty: any name), searched by hand.
template <typename T>
T* PartOf(const QObject* parent, const char* name) {
    for (QObject* child : parent->children()) {
        if (T* part = qobject_cast<T*>(child); part && (!*name || child->objectName() == QLatin1String(name)))
            return part;
        if (T* part = PartOf<T>(child, name)) return part;
    }
    return nullptr;
}

class ChooserDialog : public QFileDialog {
public:
    ChooserDialog(const FileChooser& chooser, driver::FileChooserEvents& events)
        : QFileDialog(nullptr, FromAnsi(chooser.title), QString::fromStdString(chooser.folder)),
          chooser_(chooser),
          events_(events) {
        setOption(QFileDialog::DontUseNativeDialog);
        setOption(QFileDialog::HideNameFilterDetails);
        setFileMode(QFileDialog::AnyFile);
        setAcceptMode(QFileDialog::AcceptOpen);
        // The chooser names a file for the program to open or to save under; "Open"
        // would mislead on the Save As chooser.
        setLabelText(QFileDialog::Accept, "OK");
        // The description is shown; the globs in the hidden brackets filter.
        for (const auto& [description, patterns] : chooser.filters)
            filters_ << FromAnsi(description) + " (" + Globs(patterns) + ")";
        if (!filters_.isEmpty()) {
            setNameFilters(filters_);
            selectNameFilter(filters_.value(static_cast<qsizetype>(chooser.filter)));
        }
        if (!chooser.name.empty()) selectFile(QString::fromStdString(chooser.name));
        setWindowModality(Qt::ApplicationModal);
        connect(this, &QDialog::finished, this, [this] { finished_ = true; });
        if (auto* model = PartOf<QFileSystemModel>(this, ""))
            connect(model, &QFileSystemModel::directoryLoaded, this, [this] { FitColumns(); });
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
        const Choice choice = events_.Check(files.front().toStdString());
        if (!choice.path) {
            // The dialog stays open under the message.
            auto* box =
                new QMessageBox(QMessageBox::Warning, windowTitle(), FromAnsi(choice.refusal), QMessageBox::Ok, this);
            box->setTextFormat(Qt::PlainText);  // the name is the user's, never markup
            box->setAttribute(Qt::WA_DeleteOnClose);
            // open() returns at once, so no nested event loop runs inside accept.
            box->open();
            return;
        }
        const qsizetype filter = filters_.indexOf(selectedNameFilter());
        // The stored path is the one Check returned, which need not be the name picked. If the
        // selected filter is not in the list, the initial index is kept.
        result_ = ChosenFile{*choice.path, filter < 0 ? chooser_.filter : static_cast<size_t>(filter)};
        // Comes after result_ is set, because closing emits finished and a poller may then read
        // the result.
        QFileDialog::accept();
    }

private:
    // Size, type and date are shown whole, and the names as far as the screen allows:
    // the dialog grows to take them.
    void FitColumns() {
        auto* view = PartOf<QTreeView>(this, "treeView");
        if (!view) return;
        QHeaderView* header = view->header();
        int wanted = 0;
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column)) continue;
            view->resizeColumnToContents(column);
            wanted += header->sectionSize(column);
        }
        // The places on the left are named whole too.
        auto* sidebar = PartOf<QListView>(this, "sidebar");
        auto* splitter = PartOf<QSplitter>(this, "splitter");
        if (sidebar && splitter && splitter->count() == 2) {
            const int places = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() + 4;
            const QList<int> sizes = splitter->sizes();
            if (places > sizes[0]) {
                wanted += places - sizes[0];
                splitter->setSizes({places, sizes[1]});
            }
        }
        const int missing = wanted - view->viewport()->width();
        if (missing <= 0) return;
        const QScreen* shownOn = screen();
        const int most = shownOn ? shownOn->availableGeometry().width() - (frameGeometry().width() - width()) : width();
        resize(std::min(width() + missing, std::max(most, width())), height());
    }

    // Held by reference, like events_, so both must outlive the dialog.
    const FileChooser& chooser_;
    driver::FileChooserEvents& events_;
    QStringList filters_;
    std::optional<ChosenFile> result_;
    bool finished_ = false;
};

class ShownChooser : public driver::FileChooserPeer {
public:
    ShownChooser(const FileChooser& chooser, driver::FileChooserEvents& events) : dialog_(chooser, events) {
        // show() rather than exec(), so the constructor returns while the user is still choosing.
        dialog_.show();
    }
    bool Finished() const override { return dialog_.Finished(); }
    std::optional<ChosenFile> Result() const override { return dialog_.Result(); }

private:
    ChooserDialog dialog_;
};

}  // namespace

std::unique_ptr<driver::FileChooserPeer> MakeFileChooser(const FileChooser& chooser,
                                                         driver::FileChooserEvents& events) {
    // Qt needs the application object before a widget is constructed.
    EnsureApplication();
    return std::make_unique<ShownChooser>(chooser, events);
}

}  // namespace win16::qt
