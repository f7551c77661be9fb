// The menu bar of a frame, showing the items its window gave.
#pragma once

#include <QMenuBar>
#include <QPointer>
#include <map>
#include <string>
#include <vector>

#include "driver/window.h"

namespace win16::qt {

class MenuBar {
public:
    // Choices go to the window's events; the connections end with the context object.
    MenuBar(driver::WindowEvents& events, const std::vector<driver::MenuEntry>& items, QWidget* parent,
            QObject* context);
    MenuBar(const MenuBar&) = delete;
    MenuBar& operator=(const MenuBar&) = delete;

    QMenuBar* Widget() const { return bar_; }
    void Update(UINT id, bool checked, bool grayed);
    // Opens the drop-down of the bar's item at that place (separators counted).
    void Open(size_t index);
    std::vector<std::string> Texts() const { return texts_; }

private:
    static QMenuBar* MakeBar(QWidget* parent);
    void Fill(QWidget* into, const std::vector<driver::MenuEntry>& items, bool onBar);

    driver::WindowEvents& events_;
    QObject* context_;
    QPointer<QMenuBar> bar_;
    std::map<UINT, QAction*> actions_;
    std::vector<QAction*> top_;  // the bar's action of each top-level item, none for a separator
    std::vector<std::string> texts_;
};

}  // namespace win16::qt
