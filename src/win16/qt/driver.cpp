#include "qt/driver.h"

#include "driver/clipboard.h"
#include "driver/file_chooser.h"
#include "driver/help_viewer.h"
#include "driver/message_box.h"
#include "qt/clipboard.h"
#include "qt/file_dialog.h"
#include "qt/help_window.h"
#include "qt/msgbox.h"

namespace win16::qt {

void InstallDriver() {
    driver::InstallMessageBoxPeer(MakeMessageBoxPeer());
    driver::InstallFileChooserFactory(MakeFileChooser);
    driver::InstallHelpViewerFactory(MakeHelpViewer);
    driver::InstallClipboardPeer(MakeClipboardPeer());
}

}  // namespace win16::qt
