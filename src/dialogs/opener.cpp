#include "dialogs/dialogs.h"
#include "res/kbx.h"

// Every dialog of the timer is run here: modal over its owner, by template name.
int RunDialog(HWND owner, LPCSTR templateName, DLGPROC proc) {
    FARPROC instanceProc = MakeProcInstance(reinterpret_cast<FARPROC>(proc), ProgramInstance);
    int result = DialogBox(ProgramInstance, templateName, owner, reinterpret_cast<DLGPROC>(instanceProc));
    FreeProcInstance(instanceProc);
    if (result == -1) MessageBox(owner, templateName, " Cannot Create Dialog Box", MB_OK | MB_SYSTEMMODAL);
    return result;
}
