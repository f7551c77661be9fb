/*
 * An application-wide event filter turns keys and clicks on registered widgets into queued window
 * messages. Each message travels with a QtInput, which holds a copy of the toolkit's event, and
 * the original goes no further. When the QtInput is delivered, its copies reach the widget through
 * SendPastFilter, which notes the event in `delivering` so that the filter lets it pass rather
 * than queue it again. The widget table, the last pointer position and the Alt flag are unlocked
 * state shared by the whole file.
 */
#include "qt/input.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <memory>
#include <vector>

#include "qt/application.h"
#include "qt/widget_peer.h"

namespace win16::qt {
namespace {

// Maps each widget to the window it belongs to; several widgets may share one window. The pointers
// are not owned, so a window's entries must go before the window does, or the filter would call
// into a dead peer.
QHash<const QObject*, WidgetPeer*>& InputWidgets() {
    static QHash<const QObject*, WidgetPeer*> widgets;
    return widgets;
}

// Where the pointer was last seen over the program's windows: a key's message carries
// it, as asking the X server for it would cost a round trip at every key.
QPoint lastPointer;

// The event now being handed to a widget by a default procedure, and its copies.
const QEvent* delivering = nullptr;

// Tells a delivered event from a fresh one. A copied click has a new address, so type, time,
// button and position stand in for identity; a key event is known by its address alone.
bool IsDelivery(const QEvent* e) {
    if (!delivering) return false;
    if (e == delivering) return true;
    // The toolkit passes an unhandled click on to the parent as a copy.
    auto* a = dynamic_cast<const QMouseEvent*>(e);
    auto* b = dynamic_cast<const QMouseEvent*>(delivering);
    return a && b && a->type() == b->type() && a->timestamp() == b->timestamp() && a->button() == b->button() &&
           a->globalPosition() == b->globalPosition();
}

// Set by an Alt press, cleared by the press of another key or by the Alt release that reports it.
bool altAlone = false;

class QtInput : public driver::NativeInput {
public:
    QtInput(QWidget* target, std::unique_ptr<QInputEvent> event, std::string characters)
        : target_(target), characters_(std::move(characters)) {
        // Read before the move below, which leaves `event` empty.
        const auto mods = event->modifiers();
        modifiers_ = ((mods & Qt::ShiftModifier) ? MK_SHIFT : 0) | ((mods & Qt::ControlModifier) ? MK_CONTROL : 0);
        events_.push_back(std::move(event));
    }
    // Takes over the later input's events, in order, and leaves it with none to deliver. Its
    // characters and modifiers are not merged.
    void Append(NativeInput& later) override {
        if (auto* in = dynamic_cast<QtInput*>(&later))
            for (auto& e : in->events_) events_.push_back(std::move(e));
    }
    void Retarget(driver::WindowPeer& peer) override {
        if (auto* w = dynamic_cast<WidgetPeer*>(&peer)) target_ = w->Widget();
    }
    void Deliver() override {
        ProgramCall call;
        for (auto& e : events_) {
            // Checked before each event, since handling one may destroy the widget.
            if (!target_) break;
            SendPastFilter(target_, e.get());
        }
    }
    std::string Characters() const override { return characters_; }
    unsigned Modifiers() const override { return modifiers_; }

private:
    // Turns null if the widget is destroyed while the input still waits.
    QPointer<QWidget> target_;
    std::vector<std::unique_ptr<QInputEvent>> events_;
    std::string characters_;
    unsigned modifiers_;
};

// The text a key press types, empty for none. Ctrl+C gives character 3 (0x43 - 0x41 + 1); Alt+F
// with no text from the toolkit gives "f", or "F" with Shift. Ctrl and Alt together keep the
// toolkit's text if there is any.
std::string CharactersOf(const QKeyEvent* e) {
    const int key = e->key();
    const auto mods = e->modifiers();
    QString text = e->text();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Some desktops give no text with Ctrl or Alt; the program expects what a
        // keyboard of its time typed.
        if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier))
            text = QChar(static_cast<char16_t>(key - Qt::Key_A + 1));
        else if (text.isEmpty())
            text = QChar(static_cast<char16_t>((mods & Qt::ShiftModifier) ? key : key - Qt::Key_A + 'a'));
    }
    if (text.isEmpty() || text == QChar(0x7F) || key == Qt::Key_Delete) return {};
    return text.toStdString();
}

// Packs the key message's lParam: repeat count 1, scan code from bit 16, Alt in bit 29, "was down
// before" in bit 30, release in bit 31. Scan code 0x1E without Alt gives 0x001E0001 when pressed
// and 0xC01E0001 when released.
LPARAM KeyData(const QKeyEvent* e, bool alt) {
    DWORD data = 1 | ((e->nativeScanCode() & 0xFF) << 16);
    if (alt) data |= 1u << 29;
    if (e->isAutoRepeat()) data |= 1u << 30;
    if (e->type() == QEvent::KeyRelease) data |= (1u << 30) | (1u << 31);
    return static_cast<LPARAM>(data);
}

WPARAM MouseKeys(const QMouseEvent* e) {
    WPARAM keys = 0;
    if (e->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
    if (e->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
    return keys;
}

bool HandleKey(QWidget* receiver, WidgetPeer* w, QKeyEvent* e) {
    const bool press = e->type() == QEvent::KeyPress;
    const int key = e->key();
    // The key itself counts too, so Alt's own press and release are Alt messages whatever
    // modifiers the toolkit reports with them.
    const bool alt = (e->modifiers() & Qt::AltModifier) || key == Qt::Key_Alt;
    const bool control = (e->modifiers() & Qt::ControlModifier) || key == Qt::Key_Control;
    // Ctrl with Alt makes an ordinary key message, not a system one.
    const bool sys = (alt && !control) || key == Qt::Key_F10;
    if (key == Qt::Key_Alt) {
        if (press) altAlone = true;
    } else if (press) {
        altAlone = false;
    }
    UINT message = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    const QPoint global = lastPointer;
    LPARAM data = KeyData(e, alt);
    // The flag is read and cleared only at Alt's release: Alt down and up sets kAltAlone, while
    // Alt, F, Alt up does not.
    if (key == Qt::Key_Alt && !press && std::exchange(altAlone, false)) data |= driver::kAltAlone;
    MSG msg{w->Handle(),
            message,
            VirtualKeyOf(key),
            data,
            static_cast<DWORD>(e->timestamp()),
            POINT{global.x(), global.y()}};
    // The copy the control gets types nothing: its characters come as WM_CHAR.
    auto copy = std::make_unique<QKeyEvent>(e->type(), key, e->modifiers(), e->nativeScanCode(), e->nativeVirtualKey(),
                                            e->nativeModifiers(), QString(), e->isAutoRepeat(), e->count());
    // The constructor takes no time, so the copy is given the original's.
    copy->setTimestamp(e->timestamp());
    w->Events().Input(msg, std::make_shared<QtInput>(receiver, std::move(copy), press ? CharactersOf(e) : std::string()));
    return true;
}

bool HandleMouse(QWidget* receiver, WidgetPeer* w, QMouseEvent* e) {
    UINT message = 0;
    const bool left = e->button() == Qt::LeftButton;
    const bool right = e->button() == Qt::RightButton;
    // Other buttons have no message here and stay with the toolkit.
    if (!left && !right) return false;
    // Relative to the client widget, which need not be the receiver. A negative coordinate
    // survives the cast to WORD as 16 bits: -3 becomes 0xFFFD.
    const QPoint p = w->ClientWidget()->mapFromGlobal(e->globalPosition().toPoint());
    const QPoint g = e->globalPosition().toPoint();
    const auto time = static_cast<DWORD>(e->timestamp());
    switch (e->type()) {
        case QEvent::MouseButtonPress:
            message = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
            break;
        case QEvent::MouseButtonRelease:
            message = left ? WM_LBUTTONUP : WM_RBUTTONUP;
            break;
        default:
            message = left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
    }
    MSG msg{w->Handle(),  message,
            MouseKeys(e), MAKELPARAM(static_cast<WORD>(p.x()), static_cast<WORD>(p.y())),
            time,         POINT{g.x(), g.y()}};
    // The toolkit's event does not outlive this call, so the queue gets a clone.
    w->Events().Input(msg, std::make_shared<QtInput>(receiver, std::unique_ptr<QInputEvent>(e->clone()), std::string()));
    return true;
}

class InputFilter : public QObject {
protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // A pointer the toolkit has not seen yet is at infinity (an entry sent when a box
        // opens before the first move): the last position stays.
        if (event->isSinglePointEvent()) {
            const QPointF at = static_cast<QSinglePointEvent*>(event)->globalPosition();
            if (qIsFinite(at.x()) && qIsFinite(at.y())) lastPointer = at.toPoint();
        }
        switch (event->type()) {
            case QEvent::ShortcutOverride:
                // Taking the key as a plain key keeps the toolkit's mnemonics and shortcuts
                // from acting on the program's windows by themselves.
                if (InputPeerOf(object)) {
                    // An accepted override comes back as an ordinary KeyPress, which this filter
                    // then turns into a message.
                    event->accept();
                    return true;
                }
                return false;
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                break;
            default:
                return false;
        }
        // Must come before the lookup: a delivered event's widget is registered too, and would
        // have its event queued again without end.
        if (IsDelivery(event)) return false;
        WidgetPeer* w = InputPeerOf(object);
        // Objects outside the table keep the toolkit's handling. Those in it were registered as
        // widgets, which the cast below relies on.
        if (!w) return false;
        // A window not taking input swallows the event: no message, and nothing for the toolkit
        // either.
        if (!w->Events().TakesInput()) return true;
        auto* widget = static_cast<QWidget*>(object);
        if (auto* key = dynamic_cast<QKeyEvent*>(event)) return HandleKey(widget, w, key);
        return HandleMouse(widget, w, static_cast<QMouseEvent*>(event));
    }
};

}  // namespace

void InstallInputFilter() {
    static InputFilter* filter = nullptr;
    if (filter) return;
    EnsureApplication();
    filter = new InputFilter;  // lives as the application does
    qApp->installEventFilter(filter);
    // A click or the toolkit moving the focus: the program's focus follows.
    QObject::connect(qApp, &QApplication::focusChanged, filter, [](QWidget*, QWidget* now) {
        // `now` is null when no widget has the focus; the lookup then finds no window.
        if (WidgetPeer* w = InputPeerOf(now)) {
            ProgramCall call;
            w->Events().FocusGained();
        }
    });
}

// Registering a widget again replaces its window.
void RegisterInputWidget(QWidget* widget, WidgetPeer* window) {
    InstallInputFilter();
    InputWidgets().insert(widget, window);
}

void UnregisterInputWidgets(WidgetPeer* window) {
    auto& widgets = InputWidgets();
    for (auto it = widgets.begin(); it != widgets.end();) it = it.value() == window ? widgets.erase(it) : std::next(it);
}

WidgetPeer* InputPeerOf(const QObject* object) { return InputWidgets().value(object, nullptr); }

void SendPastFilter(QWidget* widget, QEvent* event) {
    // Deliveries can nest when a handler sends another event, so the outer one is restored
    // afterwards.
    const QEvent* outer = std::exchange(delivering, event);
    QApplication::sendEvent(widget, event);
    delivering = outer;
}

// Letters and digits have the same codes on both sides, and function keys run in sequence: F5 is
// VK_F1 + 4. A key that yields 0 still gets its message, and its characters still travel with it.
WPARAM VirtualKeyOf(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<WPARAM>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<WPARAM>(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Tab:
        // The toolkit reports Shift+Tab as a key of its own.
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Alt:
            return VK_MENU;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Insert:
            return VK_INSERT;
        case Qt::Key_Delete:
            return VK_DELETE;
        default:
            return 0;
    }
}

}  // namespace win16::qt
