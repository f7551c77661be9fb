#include "qt/menubar.h"

#include <QMenu>

#include "qt/text.h"
#include "qt/widget_window.h"

namespace win16::qt {

MenuBar::MenuBar(Window* owner, HMENU menu, QWidget* parent, QObject* context)
    : owner_(owner), menu_(menu), context_(context), bar_(new QMenuBar(parent)) {
    // The toolkit must not take Alt for itself: Alt works the bar only through the
    // window's default procedure.
    bar_->setNativeMenuBar(false);
    if (Win16Menu* m = FromMenuHandle(menu)) {
        Fill(bar_, *m, true);
        m->changed = [this](UINT id) { Update(id); };
    }
}

MenuBar::~MenuBar() {
    if (Win16Menu* m = FromMenuHandle(menu_)) m->changed = nullptr;
}

void MenuBar::Fill(QWidget* into, Win16Menu& menu, bool onBar) {
    for (MenuItem& item : menu.items) {
        if (item.flags & MF_SEPARATOR) {
            if (auto* m = qobject_cast<QMenu*>(into)) m->addSeparator();
            if (onBar) top_.push_back(nullptr);
            continue;
        }
        const QString text = FromAnsi(item.text);
        if (item.popup) {
            auto* popup =
                onBar ? static_cast<QMenuBar*>(into)->addMenu(text) : static_cast<QMenu*>(into)->addMenu(text);
            popup->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
            Fill(popup, *item.popup, false);
            if (onBar) top_.push_back(popup->menuAction());
            continue;
        }
        QAction* action =
            onBar ? static_cast<QMenuBar*>(into)->addAction(text) : static_cast<QMenu*>(into)->addAction(text);
        actions_[item.id] = action;
        if (onBar) top_.push_back(action);
        const UINT id = item.id;
        Window* owner = owner_;
        // The choice reaches the window from its queue, after the menu has closed.
        QObject::connect(action, &QAction::triggered, context_,
                         [owner, id] { PostMessage(owner->Handle(), WM_COMMAND, id, 0); });
        Update(id);
    }
}

void MenuBar::Update(UINT id) {
    auto it = actions_.find(id);
    Win16Menu* m = FromMenuHandle(menu_);
    MenuItem* item = m ? FindMenuItem(*m, id) : nullptr;
    if (it == actions_.end() || !item) return;
    const bool checked = item->flags & MF_CHECKED;
    // Only a checked item shows a mark; an unchecked one shows nothing at all.
    it->second->setCheckable(checked);
    it->second->setChecked(checked);
    it->second->setEnabled(!(item->flags & (MF_GRAYED | MF_DISABLED)));
}

bool MenuBar::OpenByMnemonic(char letter) {
    Win16Menu* m = FromMenuHandle(menu_);
    if (!m || !bar_) return false;
    for (size_t i = 0; i < top_.size() && i < m->items.size(); ++i) {
        const MenuItem& item = m->items[i];
        if (!top_[i] || MenuMnemonic(item.text) != letter) continue;
        if (!top_[i]->isEnabled()) return true;
        if (item.popup)
            bar_->setActiveAction(top_[i]);
        else
            PostMessage(owner_->Handle(), WM_COMMAND, item.id, 0);
        return true;
    }
    return false;
}

void MenuBar::OpenFirst() {
    if (!bar_ || bar_->actions().isEmpty()) return;
    bar_->setActiveAction(bar_->actions().front());
}

std::vector<std::string> MenuBar::Texts() const {
    std::vector<std::string> out;
    if (Win16Menu* m = FromMenuHandle(menu_))
        for (const MenuItem& item : m->items) out.push_back(item.text);
    return out;
}

}  // namespace win16::qt
