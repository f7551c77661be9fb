// A panel icon over the StatusNotifierItem protocol, its menu exported beside it, on a
// bus connection of its own so that the item's name leaves the bus with the item.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "driver/notify_icon.h"

namespace win16::qt {

class StatusItemObject;

class StatusItem {
public:
    explicit StatusItem(driver::NotifyIconEvents& events);
    ~StatusItem();  // the item leaves the bus
    StatusItem(const StatusItem&) = delete;
    StatusItem& operator=(const StatusItem&) = delete;

    // PNG drawings of the icon, any order; each is kept only in the form the item
    // sends.
    void SetPictures(const std::vector<std::span<const unsigned char>>& pngs);
    // The tip's first line is its title, the rest its text; UTF-8.
    void SetTip(const std::string& tip);
    void SetTitle(const std::string& title);
    void SetMenu(const std::vector<driver::NotifyMenuEntry>& entries);
    // Registers the item with the watcher now on the bus; again for a watcher that
    // replaced it.
    void Register();

private:
    std::unique_ptr<StatusItemObject> object_;
};

}  // namespace win16::qt
