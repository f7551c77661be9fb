/*
 * Builds the accessibility interfaces that a screen reader sees for the program's widgets, and
 * reports changes in drawn text. Factory chooses an interface by the widget's dynamic type; a
 * client area's interface then hands out a DrawnLine for each text in its frame peer's list. A
 * line holds only its index and reads that list again at each query, so what it says follows the
 * latest paint. AnnounceDrawnText goes the other way: it finds or makes the client widget's
 * Announcer, which compares the list with what it last told and sends events for the differences.
 */
#include "qt/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <utility>
#include <vector>

#include "qt/check_button.h"
#include "qt/frame_peer.h"
#include "qt/static_control.h"
#include "qt/text.h"

namespace win16::qt {
namespace {

// A live value is told at most this often, so that a screen reader can follow the time
// without being flooded by the ticks.
constexpr int kAnnounceMilliseconds = 1000;

// The peer found must be a frame's and must name this very object as its client widget; other
// widgets that lead to the same peer give null.
FramePeer* FrameOfClient(const QObject* object) {
    auto* peer = dynamic_cast<FramePeer*>(InputPeerOf(object));
    return peer && peer->ClientWidget() == object ? peer : nullptr;
}

// Only direct children are tried, so a frame is recognised only while its client widget is an
// immediate child of its window.
FramePeer* FrameOfWindow(const QObject* object) {
    for (const QObject* child : object->children())
        if (FramePeer* peer = FrameOfClient(child); peer && peer->Widget() == object) return peer;
    return nullptr;
}

class ClientAccessible;

// One text the last paints drew: static text where its ink is.
class DrawnLine final : public QAccessibleInterface, public QAccessibleTextInterface {
public:
    DrawnLine(ClientAccessible& client, int index) : client_(client), index_(index) {}

    bool isValid() const override;
    // With no QObject behind it, a line cannot be looked up by object: it is registered by hand in
    // ClientAccessible::Line, and events name it by its interface.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name || t == QAccessible::Value ? Text() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        return s;
    }
    // The result travels as void*, so the cast to the second base has to happen here; a bare
    // "this" would point at the wrong base.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
    }

    // The text, read-only, with no caret or selection.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // The end is exclusive: from 2 to 5 of "12:34" is mid(2, 3), ":34".
    QString text(int start, int end) const override { return Text().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(Text().size()); }
    // Whatever the offset, the answer is the whole line's rectangle.
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return QString();
    }

    QString Text() const;

private:
    ClientAccessible& client_;
    // A position in the peer's list, not the identity of a text: after another paint the same line
    // may say something else.
    int index_;
};

// A frame's client area: the lines its paints drew, in reading order, then its
// controls.
class ClientAccessible final : public QAccessibleWidget {
public:
    explicit ClientAccessible(QWidget* client) : QAccessibleWidget(client, QAccessible::Client) {}
    // The lines are the cache's, as every interface is once registered; they go with
    // the client area's.
    ~ClientAccessible() override {
        // A line the cache has already dropped no longer answers to its id; the comparison keeps
        // it from being deleted a second time.
        for (const auto& [line, id] : lines_)
            if (QAccessible::accessibleInterface(id) == line) QAccessible::deleteAccessibleInterface(id);
    }

    // Points into the peer's own list, or is null when the object is no frame's client. Callers
    // fetch it anew for each query instead of keeping it across paints.
    const std::vector<driver::DrawnText>* Texts() const {
        FramePeer* peer = FrameOfClient(object());
        return peer ? &peer->DrawnTexts() : nullptr;
    }
    int LineCount() const {
        const std::vector<driver::DrawnText>* texts = Texts();
        return texts ? static_cast<int>(texts->size()) : 0;
    }
    // Fills the cache up to the index, so that slot i always holds the line of index i: a first
    // request for 2 makes 0, 1 and 2. Lines beyond a shrunken list stay cached, and the same
    // interface and id serve again when the list grows back.
    DrawnLine* Line(int index) const {
        if (index < 0 || index >= LineCount()) return nullptr;
        while (static_cast<int>(lines_.size()) <= index) {
            // A line's parent() must return a non-const interface, hence the const_cast in this
            // const method.
            auto* line = new DrawnLine(const_cast<ClientAccessible&>(*this), static_cast<int>(lines_.size()));
            lines_.emplace_back(line, QAccessible::registerAccessibleInterface(line));
        }
        return lines_[static_cast<size_t>(index)].first;
    }

    int childCount() const override { return LineCount() + QAccessibleWidget::childCount(); }
    // Lines take the first indices and controls follow: with three lines, child(1) is a line and
    // child(4) is the widget's own child 1. A negative index goes to Line, which answers null.
    QAccessibleInterface* child(int index) const override {
        const int lines = LineCount();
        return index < lines ? Line(index) : QAccessibleWidget::child(index - lines);
    }
    // The inverse of child(): with three lines, the widget's own child 0 is at 3. A cached line
    // past the present count is no child now and gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i].first == child) return static_cast<int>(i) < LineCount() ? static_cast<int>(i) : -1;
        const int index = QAccessibleWidget::indexOfChild(child);
        return index < 0 ? -1 : index + LineCount();
    }

private:
    // Made as they are first asked for.
    mutable std::vector<std::pair<DrawnLine*, QAccessible::Id>> lines_;
};

// A line can outlast its text. When a paint leaves three texts, the line of index 3 turns invalid,
// and it is valid again once a fourth is drawn.
bool DrawnLine::isValid() const { return client_.isValid() && index_ < client_.LineCount(); }
QWindow* DrawnLine::window() const { return client_.window(); }
QAccessibleInterface* DrawnLine::parent() const { return &client_; }

QString DrawnLine::Text() const {
    const std::vector<driver::DrawnText>* texts = client_.Texts();
    if (!texts || index_ >= static_cast<int>(texts->size())) return QString();
    return FromAnsi((*texts)[static_cast<size_t>(index_)].text);
}

// The stored rectangle is in client coordinates with right and bottom exclusive, so left 10 and
// right 50 give a width of 40. Only the corner is mapped to the screen; a stale index gives an
// empty rectangle.
QRect DrawnLine::rect() const {
    const std::vector<driver::DrawnText>* texts = client_.Texts();
    auto* widget = qobject_cast<QWidget*>(client_.object());
    if (!texts || !widget || index_ >= static_cast<int>(texts->size())) return QRect();
    const RECT& r = (*texts)[static_cast<size_t>(index_)].rect;
    return QRect(widget->mapToGlobal(QPoint(r.left, r.top)), QSize(r.right - r.left, r.bottom - r.top));
}

// A frame is a window of the desktop, named by its caption; an untitled one by the
// program's name.
class FrameAccessible final : public QAccessibleWidget {
public:
    explicit FrameAccessible(QWidget* frame) : QAccessibleWidget(frame, QAccessible::Window) {}
    QString text(QAccessible::Text t) const override {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty()) s = QGuiApplication::applicationDisplayName();
        return s;
    }
};

// Takes the name from the control's own text at each query, without its mnemonic mark. The
// static_cast relies on Factory making this only for a StaticControl.
class StaticAccessible final : public QAccessibleWidget {
public:
    explicit StaticAccessible(StaticControl* control) : QAccessibleWidget(control, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name) return QAccessibleWidget::text(t);
        auto* control = static_cast<StaticControl*>(widget());
        return WithoutMnemonic(control->Text());
    }
};

// A check box or radio button toggled by the reader is clicked, as by the user: the
// program decides its check, and hears of it.
template <typename Button>
class CheckAccessible final : public QAccessibleWidget {
public:
    CheckAccessible(CheckButton<Button>* button, QAccessible::Role role) : QAccessibleWidget(button, role) {}
    QString text(QAccessible::Text t) const override {
        // An accessible name set on the widget wins; the label, freed of its mnemonic, is the
        // fallback.
        if (t != QAccessible::Name || !widget()->accessibleName().isEmpty()) return QAccessibleWidget::text(t);
        return WithoutMnemonic(Check()->text());
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = Check()->isChecked();
        return s;
    }
    QStringList actionNames() const override { return QStringList{toggleAction()} + QAccessibleWidget::actionNames(); }
    // Press and toggle both end in a single click; any other action is left to the base.
    void doAction(const QString& name) override {
        if (name == toggleAction() || name == pressAction())
            Check()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    CheckButton<Button>* Check() const { return static_cast<CheckButton<Button>*>(widget()); }
};

// Told at once when the screen reader asks: an alert is read as it appears.
class MessageBoxAccessible final : public QAccessibleWidget {
public:
    explicit MessageBoxAccessible(QMessageBox* box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}
    QString text(QAccessible::Text t) const override {
        auto* box = static_cast<QMessageBox*>(widget());
        if (t == QAccessible::Name) return box->windowTitle();
        if (t == QAccessible::Description) return box->text();
        return QAccessibleWidget::text(t);
    }
};

// The class name is ignored, since the dynamic type decides. Null leaves the object to the
// toolkit's other factories.
QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (auto* box = qobject_cast<QMessageBox*>(object)) return new MessageBoxAccessible(box);
    if (auto* control = dynamic_cast<StaticControl*>(widget)) {
        // These kinds are not offered as static text.
        if (control->Kind() == driver::StaticKind::BlackRect || control->Kind() == driver::StaticKind::Icon)
            return nullptr;
        return new StaticAccessible(control);
    }
    if (auto* check = dynamic_cast<CheckBoxButton*>(widget)) return new CheckAccessible(check, QAccessible::CheckBox);
    if (auto* radio = dynamic_cast<RadioButton*>(widget)) return new CheckAccessible(radio, QAccessible::RadioButton);
    if (FrameOfClient(object)) return new ClientAccessible(widget);
    // isWindow() comes first, so that the children are searched only for top-level widgets.
    if (widget->isWindow() && FrameOfWindow(object)) return new FrameAccessible(widget);
    return nullptr;
}

// Per client area: what its lines said when last told, and when that was.
class Announcer final : public QObject {
public:
    // As a child of the client widget it is found again by AnnounceDrawnText and destroyed with
    // the widget.
    explicit Announcer(QWidget* client) : QObject(client), client_(client) {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, &Announcer::Tell);
    }

    // Tells at once when a full interval has passed or nothing was told yet. Told 300 ms ago, it
    // waits another 700; changes during the wait need no record, because Tell reads the texts as
    // they are then.
    void Changed() {
        if (timer_.isActive()) return;
        const qint64 since = told_.isValid() ? told_.elapsed() : kAnnounceMilliseconds;
        if (since >= kAnnounceMilliseconds)
            Tell();
        else
            timer_.start(static_cast<int>(kAnnounceMilliseconds - since));
    }

private:
    void Tell() {
        told_.start();
        auto* client = dynamic_cast<ClientAccessible*>(QAccessible::queryAccessibleInterface(client_));
        if (!client) return;
        const int count = client->LineCount();
        // The reorder goes out before any line's own event, so that the reader learns of the new
        // set of children first.
        if (count != static_cast<int>(said_.size())) {
            QAccessibleEvent reorder(client, QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&reorder);
        }
        // Dropped lines are forgotten and new ones start empty, so a new line is told as a change
        // from "" to its text.
        said_.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            DrawnLine* line = client->Line(i);
            const QString now = line->Text();
            QString& before = said_[static_cast<size_t>(i)];
            if (now == before) continue;
            QAccessibleTextUpdateEvent update(line, 0, before, now);
            QAccessible::updateAccessibility(&update);
            // The text is also the line's name, so both changes are sent.
            QAccessibleEvent renamed(line, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&renamed);
            // Stored only now, because the update event above needs the old text.
            before = now;
        }
    }

    QWidget* client_;
    QTimer timer_;
    QElapsedTimer told_;
    std::vector<QString> said_;
};

}  // namespace

// Qt caches one interface per object: a widget asked about before this call keeps the one it got.
void InstallAccessibility() { QAccessible::installFactory(Factory); }

// Drops a "&" and copies the character after it unexamined: "&Save && Exit" becomes "Save & Exit".
// A "&" at the very end has nothing to mark and stays.
QString WithoutMnemonic(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;  // "&&" is a plain "&"
        out += text[i];
    }
    return out;
}

void AnnounceDrawnText(QWidget* client) {
    // With no assistive technology active, no Announcer is made and no texts are compared.
    if (!client || !QAccessible::isActive()) return;
    Announcer* announcer = nullptr;
    for (QObject* child : client->children())
        if ((announcer = dynamic_cast<Announcer*>(child))) break;
    if (!announcer) announcer = new Announcer(client);
    announcer->Changed();
}

}  // namespace win16::qt
