// The dialog manager, as the dialog window and its controls see it.
#pragma once

#include <memory>
#include <vector>

#include "user/window.h"

namespace win16 {

// One running dialog: lives in DialogBox for as long as the dialog does.
struct DialogState {
    DLGPROC proc = nullptr;
    HWND hwnd = nullptr;
    int defaultId = IDOK;  // the template's default push button, which Return chooses
    bool ended = false;
    int result = 0;
};

// The dialog's procedure first; what it leaves (returns FALSE for) the dialog manager does.
LRESULT DialogProc(Window& dialog, DialogState& state, UINT msg, WPARAM wParam, LPARAM lParam);

// What the dialog manager tells apart among a dialog's controls, by class and style.
enum class ControlKind { Other, PushButton, CheckButton, Edit, Static };
ControlKind KindOf(Window& control);

// Gives a control the focus as the dialog's keyboard does: an edit's text is selected.
void FocusControl(Window& control);
// The controls of the group the control belongs to, in template order: from the
// nearest one with WS_GROUP at or before it up to the next one with WS_GROUP.
std::vector<Window*> GroupOf(Window& control);
// The next (or previous) enabled, visible control with WS_TABSTOP after `from`, around
// the dialog; from none: the first (or last). None when no control takes the focus.
Window* NextTabStop(Window& dialog, Window* from, bool backwards);
// Gives the default look to the focused push button, or with the focus elsewhere to
// the template's default one.
void ShowDefaultButton(Window& dialog, const DialogState& state, Window* focus);
// Chooses a button as a click would, by telling the dialog (WM_COMMAND, BN_CLICKED);
// a button of that identifier that is disabled is not chosen.
void ChooseButton(Window& dialog, int id);

// The keyboard of the dialog loop: Tab, Return, Escape, the arrows and mnemonics.
// True for a message it has handled.
bool DialogKey(Window& dialog, const DialogState& state, MSG* msg);

}  // namespace win16
