// Every text of every dialog is shown whole in the fonts and sizes users have: each
// static, button, check box and radio button text within what its control leaves it.
// The scale is the toolkit's from its start, so CTest runs this program at 1, 1.5 and 2.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/about_box.h"
#include "dialogs/dialogs.h"
#include "log/log.h"
#include "qt/static_control.h"
#include "qt/widget_peer.h"
#include "support/program_fixture.h"

namespace {

struct Opener {
    const char* name;
    int (*run)(HWND);
};

const Opener kDialogs[] = {
    {"EDIT", RunRateDialog},         {"SETTINGS", RunFrequencyDialog}, {"CHG_ADDN", RunAddInDialog},
    {"CHG_TASK", RunTaskDialog},     {"COPYSTUP", RunCopySetupDialog}, {"SHAREABOUT", RunAboutBox},
    {"LOGGING", RunLoggingDialog},
};
const char* const kFaces[] = {"DejaVu Sans", "Liberation Sans", "Noto Sans", "Cantarell"};
const int kPoints[] = {9, 10, 11};

std::string Describe(const QWidget& control, const QString& text, const QRect& room, const QSize& needed) {
    return (text.isEmpty() ? QStringLiteral("(empty)") : text).toStdString() + " of " +
           control.metaObject()->className() + ": needs " + std::to_string(needed.width()) + "x" +
           std::to_string(needed.height()) + ", has " + std::to_string(room.width()) + "x" +
           std::to_string(room.height());
}

// The texts of the dialog that its controls cut, each described.
std::vector<std::string> CutTexts(HWND dialog) {
    std::vector<std::string> cut;
    auto check = [&](const QWidget& control, const QString& text, const QRect& room, const QSize& needed) {
        if (needed.width() > room.width() || needed.height() > room.height())
            cut.push_back(Describe(control, text, room, needed));
    };
    for (QWidget* w : win16::qt::WidgetOf(dialog)->findChildren<QWidget*>()) {
        const QFontMetrics metrics = w->fontMetrics();
        if (auto* label = dynamic_cast<win16::qt::StaticControl*>(w)) {
            if (label->Kind() == win16::driver::StaticKind::BlackRect || label->Kind() == win16::driver::StaticKind::Icon) continue;
            const QRect room = label->Bordered() ? w->rect().adjusted(1, 1, -1, -1) : w->rect();
            const QRect wrapped = metrics.boundingRect(
                QRect(0, 0, room.width(), 1 << 20),
                Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic | Qt::TextExpandTabs, label->Text());
            // An empty text is filled in by the program: one line of it must fit.
            check(*w, label->Text(), room, QSize(wrapped.width(), std::max(wrapped.height(), metrics.height())));
        } else if (auto* box = qobject_cast<QCheckBox*>(w); box || qobject_cast<QRadioButton*>(w)) {
            // The style's own measure of the mark, its spacing and the label.
            check(*w, static_cast<QAbstractButton*>(w)->text(), w->rect(), w->sizeHint());
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(button);
            const QRect room = w->style()->subElementRect(QStyle::SE_PushButtonContents, &option, w);
            check(*w, button->text(), room, metrics.size(Qt::TextShowMnemonic, button->text()));
        }
    }
    return cut;
}

class TextFitTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        LoadAppNameAndVersion();
        // Texts the program fills in, with descenders and at their longest usual length.
        lstrcpy(Timer.Title, "Quarterly typesetting job");
        lstrcpy(Timer.LogFileName, "/home/gaby/jobs/typography.log");
        saved_ = QApplication::font();
    }
    void TearDown() override {
        QApplication::setFont(saved_);
        ProgramTest::TearDown();
    }

private:
    QFont saved_;
};

TEST_F(TextFitTest, EveryTextOfEveryDialogFitsItsControl) {
    // The scale the run asks for; KBX_TEST_SCALE where the desktop sets it (Xft.dpi).
    const char* scale = std::getenv("KBX_TEST_SCALE");
    if (!scale) scale = std::getenv("QT_SCALE_FACTOR");
    for (const char* face : kFaces) {
        for (int points : kPoints) {
            QFont font{QString::fromUtf8(face)};
            font.setPointSize(points);
            QApplication::setFont(font);
            // A face that is not installed would be tested as some other one.
            ASSERT_EQ(QFontInfo(QApplication::font()).family().toStdString(), face) << "install the font";
            for (const Opener& d : kDialogs) {
                std::vector<std::string> cut;
                Run(d.run, [&](HWND dialog) {
                    EXPECT_DOUBLE_EQ(win16::qt::WidgetOf(dialog)->devicePixelRatioF(), scale ? std::atof(scale) : 1.0);
                    cut = CutTexts(dialog);
                    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                    if (IsWindow(dialog)) ClickItem(dialog, IDOK);
                });
                for (const std::string& c : cut) ADD_FAILURE() << d.name << ", " << face << " " << points << " pt: " << c;
            }
        }
    }
}

}  // namespace
