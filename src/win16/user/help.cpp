// WinHelp: the program's help, written in HTML, shown in a help window of our own.
// Any help file name is accepted; there is one help, the program's.
#include <memory>
#include <string>

#include "driver/help_viewer.h"
#include "driver/observer.h"
#include "kernel/resources.h"
#include "win16/user.h"

namespace {

constexpr const char* kNoHelp =
    "<html><head><title>Help</title></head><body><p>This program has no help.</p></body></html>";

constexpr const char* kHowToUseHelp = R"(<html><head><title>How to Use Help</title></head><body>
<h1>How to Use Help</h1>
<p>The help window shows the program's help. It stays open beside the program until
you close it.</p>
<h2>Following links</h2>
<p>Underlined words are links: click one to go to the topic it names.</p>
<h2>Going back and forward</h2>
<p><b>Back</b> returns to the place you came from; <b>Forward</b> goes again where
Back came from. <b>Contents</b> goes to the start of the program's help.</p>
<h2>Searching</h2>
<p>Type a word into the <b>Search</b> field and press Enter, or click <b>Find</b>, to go
to the next place the word appears. Press Enter again to go on to the place after it;
after the last one, the search starts again from the top.</p>
</body></html>)";

using win16::driver::HelpPage;

// The program's help for the contents, a page of our own on using the help window.
class HelpPages final : public win16::driver::HelpEvents {
public:
    std::string PageHtml(HelpPage page) override {
        if (page == HelpPage::HowToUseHelp) return kHowToUseHelp;
        const ResourceTable* table = win16::Resources();
        return table && table->helpHtml ? table->helpHtml : kNoHelp;
    }
};

// Made at the first request, once the desktop side is installed.
win16::driver::HelpViewerPeer* Viewer() {
    static HelpPages pages;
    static std::unique_ptr<win16::driver::HelpViewerPeer> viewer;
    if (!viewer) viewer = win16::driver::CreateHelpViewer(pages);
    return viewer.get();
}

}  // namespace

BOOL WinHelp(HWND, LPCSTR helpFile, UINT command, uintptr_t data) {
    const std::string key = command == HELP_PARTIALKEY && data ? reinterpret_cast<LPCSTR>(data) : "";
    win16::driver::Observed().HelpRequested(helpFile ? helpFile : "", command, key);
    win16::driver::HelpViewerPeer* viewer = Viewer();
    switch (command) {
        case HELP_CONTENTS:
            if (viewer) viewer->Show(HelpPage::Contents, false, {});
            return viewer != nullptr;
        case HELP_PARTIALKEY:
            if (viewer) viewer->Show(HelpPage::Contents, true, key);
            return viewer != nullptr;
        case HELP_HELPONHELP:
            if (viewer) viewer->Show(HelpPage::HowToUseHelp, false, {});
            return viewer != nullptr;
        case HELP_QUIT:
            if (viewer) viewer->Close();
            return TRUE;
        default:
            return FALSE;
    }
}
