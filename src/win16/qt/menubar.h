// The menu bar of a top-level window, showing its menu model.
#pragma once

#include <QMenuBar>
#include <QPointer>
#include <map>
#include <string>
#include <vector>

#include "user/menu.h"
#include "user/window.h"

namespace win16::qt {

class MenuBar {
public:
    // Choices go to the owner's queue; the connections end with the context object.
    MenuBar(Window* owner, HMENU menu, QWidget* parent, QObject* context);
    ~MenuBar();
    MenuBar(const MenuBar&) = delete;
    MenuBar& operator=(const MenuBar&) = delete;

    QMenuBar* Widget() const { return bar_; }
    HMENU Menu() const { return menu_; }
    // Opens the drop-down (or chooses the command) of the bar whose mnemonic this is.
    bool OpenByMnemonic(char letter);
    // Opens the first drop-down, as F10 or Alt alone does.
    void OpenFirst();
    std::vector<std::string> Texts() const;

private:
    void Fill(QWidget* into, Win16Menu& menu, bool onBar);
    void Update(UINT id);

    Window* owner_;
    HMENU menu_;
    QObject* context_;
    QPointer<QMenuBar> bar_;
    std::map<UINT, QAction*> actions_;
    std::vector<QAction*> top_;  // the bar's action of each top-level item, none for a separator
};

}  // namespace win16::qt
