#include "qt/menubar.h"

#include <QCoreApplication>
#include <QMenu>

#include "qt/text.h"

namespace win16::qt {

MenuBar::MenuBar(driver::WindowEvents& events, const std::vector<driver::MenuEntry>& items, QWidget* parent,
                 QObject* context)
    : events_(events), context_(context), bar_(MakeBar(parent)) {
    Fill(bar_, items, true);
    for (const driver::MenuEntry& item : items) texts_.push_back(item.text);
}

// The bar is always the window's own: a desktop's global menu would take Alt for
// itself (Alt works the bar only through the window's default procedure), and asking
// the desktop for one waits on the session bus.
QMenuBar* MenuBar::MakeBar(QWidget* parent) {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    return new QMenuBar(parent);
}

void MenuBar::Fill(QWidget* into, const std::vector<driver::MenuEntry>& items, bool onBar) {
    for (const driver::MenuEntry& item : items) {
        if (item.separator) {
            if (auto* m = qobject_cast<QMenu*>(into)) m->addSeparator();
            // The empty place keeps positions equal to those in the program's menu: after File and
            // a separator, Help is still 2.
            if (onBar) top_.push_back(nullptr);
            continue;
        }
        const QString text = FromAnsi(item.text);
        if (item.dropDown) {
            auto* popup =
                onBar ? static_cast<QMenuBar*>(into)->addMenu(text) : static_cast<QMenu*>(into)->addMenu(text);
            popup->setEnabled(!item.grayed);
            Fill(popup, item.popup, false);
            if (onBar) top_.push_back(popup->menuAction());
            continue;
        }
        QAction* action =
            onBar ? static_cast<QMenuBar*>(into)->addAction(text) : static_cast<QMenu*>(into)->addAction(text);
        // Stored before Update below looks it up. With a repeated id, the last item is the one
        // updated.
        actions_[item.id] = action;
        if (onBar) top_.push_back(action);
        const UINT id = item.id;
        driver::WindowEvents* events = &events_;
        // The id is copied because the entries belong to the caller. The connection ends when the
        // context object is destroyed.
        QObject::connect(action, &QAction::triggered, context_, [events, id] { events->MenuChosen(id); });
        Update(id, item.checked, item.grayed);
    }
}

void MenuBar::Update(UINT id, bool checked, bool grayed) {
    auto it = actions_.find(id);
    if (it == actions_.end()) return;
    // Only a checked item shows a mark; an unchecked one shows nothing at all.
    it->second->setCheckable(checked);
    // Has no effect on an action that is not checkable, so setCheckable comes first.
    it->second->setChecked(checked);
    it->second->setEnabled(!grayed);
}

// A separator or a position past the end opens nothing.
void MenuBar::Open(size_t index) {
    if (bar_ && index < top_.size() && top_[index]) bar_->setActiveAction(top_[index]);
}

}  // namespace win16::qt
