// The real chooser, driven through its widgets.
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commdlg/filedlg.h"
#include "support/temp_folder.h"
#include "win16/commdlg.h"

namespace {

// Finds the chooser among the application's windows, as RunFileChooser does not hand it out while
// it runs. Hidden dialogs are passed over; null means that none is showing.
QFileDialog* OpenChooser() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

// The names the chooser lists as choosable, once its folder has been read.
std::set<std::string> Listed(QFileDialog* dialog) {
    // "listView" is the object name inside Qt's own widget dialog; a native dialog would have no
    // such child.
    const auto* view = dialog->findChild<QListView*>("listView");
    std::set<std::string> names;
    const QAbstractItemModel* model = view->model();
    // The model is a tree, so only the rows below the view's root, the folder being shown, are
    // counted.
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, view->rootIndex());
        // A file that does not match the filter may be listed but disabled, so only enabled rows
        // count as choosable.
        if (model->flags(index) & Qt::ItemIsEnabled) names.insert(model->data(index).toString().toStdString());
    }
    return names;
}

// Runs the chooser; step works on it from inside its modal loop and returns once done.
std::optional<win16::ChosenFile> RunChooser(const win16::FileChooser& chooser, std::function<void(QFileDialog*)> step) {
    // Queued before the chooser starts, because RunFileChooser returns only when the dialog has
    // ended. The timer fires from the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        QFileDialog* dialog = OpenChooser();
        if (!dialog) return;
        step(dialog);
    });
    return win16::RunFileChooser(nullptr, chooser);
}

// Keeps events running until the condition holds, since the chooser needs them to read its folder
// and show its boxes. It gives up after ten seconds without reporting it; the caller's own checks
// have to notice.
void WaitFor(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

class RealChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two names match *.KBX, each in a different case. README has no dot, which tells "every
        // name" apart from "a name with a dot" for *.*.
        for (const char* name : {"job.kbx", "JOB2.KBX", "notes.txt", "README"}) folder.Write(name, "x");
        chooser.title = "Open";
        chooser.folder = folder.path();
        // The order matters: the tests pick the second filter by its index 1 and expect index 0 in
        // the result.
        chooser.filters = {{"KBX Files (*.KBX)", "*.KBX"}, {"All Files (*.*)", "*.*"}};
        chooser.flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
        chooser.defaultExtension = "KBX";
        chooser.maxFile = 80;
    }

    TempFolder folder;
    win16::FileChooser chooser;
};

TEST_F(RealChooserTest, PatternsMatchWithoutRegardToCase) {
    std::set<std::string> timers, all;
    const auto result = RunChooser(chooser, [&](QFileDialog* dialog) {
        // The folder is read in the background, so the list may still be empty when the dialog
        // appears.
        WaitFor([&] { return Listed(dialog).size() >= 2; });
        timers = Listed(dialog);
        dialog->selectNameFilter(dialog->nameFilters().at(1));
        // The old rows stay until the filter has taken effect; four names can appear only after
        // that.
        WaitFor([&] { return Listed(dialog).size() >= 4; });
        all = Listed(dialog);
        // Ends the modal loop. A cancelled chooser gives no result, which is checked below.
        dialog->reject();
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(timers, (std::set<std::string>{"job.kbx", "JOB2.KBX"}));
    EXPECT_EQ(all, (std::set<std::string>{"job.kbx", "JOB2.KBX", "notes.txt", "README"})) << "*.* is every name";
}

TEST_F(RealChooserTest, OkGoesThroughTheSameChecks) {
    bool refusedStaysOpen = false;
    const auto result = RunChooser(chooser, [&](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        name->setText("missing.kbx");
        // QFileDialog makes accept() protected, while QDialog has it public. The call is virtual,
        // so the chooser's own checks still run.
        static_cast<QDialog*>(dialog)->accept();
        QMessageBox* box = nullptr;
        WaitFor([&] { return (box = dialog->findChild<QMessageBox*>()) && box->isVisible(); });
        // Noted before the box is closed: the refusal has to leave the chooser open for another
        // try.
        refusedStaysOpen = box && dialog->isVisible();
        if (box) box->accept();
        // Typed without an extension. The expected path has the name as it is on disk, job.kbx,
        // although the default extension is spelt KBX.
        name->setText("job");
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_TRUE(refusedStaysOpen);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->path, folder / "job.kbx");
    EXPECT_EQ(result->filter, 0u);
}

TEST_F(RealChooserTest, TheAcceptButtonReadsOk) {
    std::vector<std::string> accept;
    RunChooser(chooser, [&](QFileDialog* dialog) {
        // The other buttons, such as the one that cancels, are skipped by role, so the check does
        // not depend on their order or text.
        for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons())
            if (dialog->findChild<QDialogButtonBox*>()->buttonRole(button) == QDialogButtonBox::AcceptRole)
                accept.push_back(button->text().toStdString());
        dialog->reject();
    });
    EXPECT_EQ(accept, std::vector<std::string>{"OK"});
}

// A name is the user's text, never markup: a link in it is shown as typed.
TEST_F(RealChooserTest, RefusalShowsTheNameAsPlainText) {
    const std::string name = "<a href=http:example.invalid>job</a >.kbx";
    std::string shown;
    // Starts with the wrong value on purpose: if no box ever appears, the check for PlainText
    // fails instead of passing by chance.
    Qt::TextFormat format = Qt::RichText;
    RunChooser(chooser, [&](QFileDialog* dialog) {
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(name));
        static_cast<QDialog*>(dialog)->accept();
        QMessageBox* box = nullptr;
        WaitFor([&] { return (box = dialog->findChild<QMessageBox*>()) && box->isVisible(); });
        if (box) {
            format = box->textFormat();
            shown = box->text().toStdString();
            box->accept();
        }
        // Closing the box only returns to the chooser, which has to be ended as well.
        dialog->reject();
    });
    EXPECT_EQ(format, Qt::PlainText);
    // The name has to appear in the message character for character, with no part of it taken as a
    // tag.
    EXPECT_NE(shown.find(name), std::string::npos) << shown;
}

}  // namespace
