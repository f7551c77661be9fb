// The help viewer: a window of its own beside the program, not modal. The API side
// (user/help.cpp) says which page to show and writes the pages; the viewer asks for a
// page's HTML through HelpEvents whenever it shows one.
#pragma once

#include <memory>
#include <string>

namespace win16::driver {

enum class HelpPage { Contents, HowToUseHelp };

class HelpEvents {
public:
    virtual std::string PageHtml(HelpPage page) = 0;  // UTF-8

protected:
    ~HelpEvents() = default;
};

class HelpViewerPeer {
public:
    virtual ~HelpViewerPeer() = default;
    // Shows the viewer at the top of the page; with search, the search field gets the
    // focus and, when key is not empty, holds it and finds its first place.
    virtual void Show(HelpPage page, bool search, const std::string& key) = 0;
    virtual void Close() = 0;
};

using HelpViewerFactory = std::unique_ptr<HelpViewerPeer> (*)(HelpEvents& events);

// Installed once at start-up by the toolkit side.
void InstallHelpViewerFactory(HelpViewerFactory factory);
// None while no toolkit is installed: help is then shown nowhere. The events outlive
// the viewer.
std::unique_ptr<HelpViewerPeer> CreateHelpViewer(HelpEvents& events);

}  // namespace win16::driver
