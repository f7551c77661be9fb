// The resource script: menu, accelerators, dialog templates, strings, icon and help.
#include "res/kbx.h"

#include "res/embedded.h"

// Each control style below builds on CHILD, because a control without WS_VISIBLE would be created
// hidden. The parentheses keep the set of bits whole when a row adds one, as LTEXT | WS_BORDER
// does for the log path.
#define CHILD (WS_CHILD | WS_VISIBLE)
// WS_GROUP on a label starts a new group, so the arrow keys do not carry the focus from the
// controls before it to those after it.
#define LTEXT (CHILD | SS_LEFT | WS_GROUP)
#define CTEXT (CHILD | SS_CENTER | WS_GROUP)
#define RTEXT (CHILD | SS_RIGHT | WS_GROUP)
#define BLACKRECT (CHILD | SS_BLACKRECT)
#define ICON (CHILD | SS_ICON)
#define EDITTEXT (CHILD | ES_LEFT | WS_BORDER | WS_TABSTOP)
#define PUSHBUTTON (CHILD | BS_PUSHBUTTON | WS_TABSTOP)
// Enter presses the default button while the focus is in a field, so a dialog should have just
// one. It is OK or Keep in the dialogs below, except in SettingsControls, where Cancel carries it.
#define DEFPUSHBUTTON (CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP)
#define AUTOCHECKBOX (CHILD | BS_AUTOCHECKBOX | WS_TABSTOP)
// Checking an automatic radio button clears only the others of its own group. With WS_GROUP on
// every one, nothing is cleared by the button itself.
#define AUTORADIOBUTTON (CHILD | BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP)

// WS_SYSMENU adds the system menu and its close box. Dialogs with CAPTION_ONLY_STYLE lack both and
// are left through their buttons.
#define MODAL_STYLE (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)
#define CAPTION_ONLY_STYLE (WS_POPUP | WS_CAPTION)

// Works on a true array only: given a pointer it would divide the pointer's size instead. The
// tables below take their counts from it, so a new row needs no number changed elsewhere.
#define COUNT(a) static_cast<int>(sizeof(a) / sizeof((a)[0]))

namespace {

// The menu tree is written flat. After an MF_POPUP row come the items of that popup, up to and
// including the one with MF_END; then the level above goes on. So About with MF_END closes File,
// and Set follows on the bar. Help carries both flags: it is the last entry of the bar and still
// opens its own list. An item added at the end of a popup must take MF_END over from the one
// before it. The key named after a TAB is only text; KbxAccelerators makes it work.
const MenuResourceItem KbxMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, IDM_RESET, "&Reset..."},
    {0, IDM_OPEN, "&Open..."},
    {0, IDM_SAVE, "&Save"},
    {0, IDM_SAVEAS, "Save &As..."},
    {MF_SEPARATOR, 0, ""},
    {0, IDM_EXIT, "E&xit"},
    {MF_END, IDM_ABOUT, "A&bout..."},
    {MF_POPUP, 0, "&Set"},
    {0, IDM_RATE, "&Rate..."},
    {0, IDM_ADDIN, "A&dd In...\tCtrl+D"},
    {0, IDM_TASK, "&Task...\tCtrl+T"},
    {0, IDM_FREQUENCY, "&Frequency..."},
    {0, IDM_LOGGING, "&Logging..."},
    {0, IDM_COPYCONFIG, "&Copy Configure..."},
    {0, IDM_IDLE, "&Idle Detection..."},
    {MF_SEPARATOR, 0, ""},
    {MF_END, IDM_ALWAYSONTOP, "&Always On Top"},
    {0, IDM_CALC, "C&alc!"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {0, IDM_HELPCONTENTS, "&Contents"},
    {0, IDM_HELPSEARCH, "&Search for Help on..."},
    {0, IDM_HELPONHELP, "&How to Use Help"},
    {MF_SEPARATOR, 0, ""},
    {MF_END, IDM_ABOUT, "&About..."},
};

const MenuResource Menus[] = {{"KBX", KbxMenu, COUNT(KbxMenu)}};

// With FVIRTKEY the key is a virtual key code, where a letter is its capital; without it, the key
// is a character and its case counts, hence 'c' for Alt+C. Ctrl+C types 'C' & 0x1F, that is 0x43 &
// 0x1F = 3. T serves twice: with Alt it starts or stops, with Ctrl it opens the task.
const AcceleratorResourceEntry KbxAccelerators[] = {
    {FVIRTKEY | FALT | FNOINVERT, 'T', IDM_STARTSTOP},
    {0, 3, IDM_COPYKEY},  // Ctrl+C as the character it types
    {FALT | FNOINVERT, 'c', IDM_COPYKEY},
    {FVIRTKEY | FCONTROL, VK_INSERT, IDM_COPYKEY},
    {FVIRTKEY | FCONTROL, 'D', IDM_ADDIN},
    {FVIRTKEY | FCONTROL, 'T', IDM_TASK},
};

const AcceleratorResource Accelerators[] = {{"KBXACC", KbxAccelerators, COUNT(KbxAccelerators)}};

// Position and size are in dialog units, relative to the dialog: the rate label runs from 2 to 2 +
// 46 = 48 and its field starts at 49. Tab follows the order of the rows, not the places on the
// screen.
const DialogControlResource EditControls[] = {
    {"STATIC", 101, "Title", LTEXT, 32, 9, 16, 9},
    {"STATIC", 102, "Hourly Rate $", LTEXT, 2, 23, 46, 9},
    {"STATIC", 103, "Initial Value $", LTEXT, 3, 37, 45, 9},
    {"EDIT", IDD_TITLE, "", EDITTEXT, 49, 6, 126, 13},
    {"EDIT", IDD_RATE, "", EDITTEXT, 49, 21, 37, 12},
    {"EDIT", IDD_INITIAL, "", EDITTEXT, 49, 35, 37, 12},
    {"BUTTON", IDOK, "OK", DEFPUSHBUTTON, 91, 25, 38, 20},
    {"BUTTON", IDCANCEL, "Cancel", PUSHBUTTON, 132, 25, 40, 20},
};

// The edit field comes first, so its identifier shadows the first explanation line's.
const DialogControlResource SettingsControls[] = {
    {"EDIT", IDD_FREQUENCY, "", EDITTEXT, 55, 46, 25, 12},
    {"STATIC", 101, "Set the update frequency.  The", CTEXT, 6, 5, 124, 10},
    {"STATIC", 102, "slow your computer down.", CTEXT, 5, 33, 124, 9},
    {"BUTTON", IDOK, "OK", PUSHBUTTON, 19, 64, 42, 14},
    {"BUTTON", IDCANCEL, "Cancel", DEFPUSHBUTTON, 73, 64, 42, 14},
    {"STATIC", 105, "number is in hundredths of a", CTEXT, 6, 14, 124, 10},
    {"STATIC", 106, "second.  A low number may", CTEXT, 6, 23, 124, 10},
};

// The check box is drawn between the field and the buttons but comes last here, so Tab reaches it
// after Cancel.
const DialogControlResource AddInControls[] = {
    {"STATIC", IDD_ADDINLABEL, "Add In", RTEXT, 2, 8, 44, 9},
    {"EDIT", IDD_ADDINAMOUNT, "", EDITTEXT, 49, 6, 37, 12},
    {"BUTTON", IDOK, "OK", DEFPUSHBUTTON, 11, 35, 38, 19},
    {"BUTTON", IDCANCEL, "Cancel", PUSHBUTTON, 56, 35, 38, 19},
    {"BUTTON", IDD_REPLACE, "Replace Previous Amount", AUTOCHECKBOX, 7, 20, 100, 12},
};

const DialogControlResource TaskControls[] = {
    {"EDIT", IDD_TASK, "", EDITTEXT | ES_AUTOHSCROLL, 4, 4, 238, 12},  // scrolls: a task may be longer than it
    {"BUTTON", IDOK, "OK", DEFPUSHBUTTON, 4, 19, 36, 15},
    {"BUTTON", IDCANCEL, "Cancel", PUSHBUTTON, 44, 19, 36, 15},
};

// Each radio button is a group of its own: the dialog keeps the single check itself.
const DialogControlResource CopySetupControls[] = {
    {"STATIC", -1, "The &Copy button should copy which of the following to the clipboard?", CTEXT, 2, 2, 72, 33},
    {"STATIC", -1, "", BLACKRECT, 0, 37, 77, 1},
    {"BUTTON", IDD_COPYTIME, "Ti&me", AUTORADIOBUTTON, 41, 39, 31, 12},
    {"BUTTON", IDD_COPYCOST, "&Cost", AUTORADIOBUTTON, 12, 52, 33, 12},
    {"STATIC", -1, "+", LTEXT, 3, 66, 6, 8},
    {"BUTTON", IDD_COPYADDIN, "&Add In", AUTORADIOBUTTON, 12, 64, 34, 12},
    {"BUTTON", IDD_COPYTOTAL, "&Total", AUTORADIOBUTTON, 12, 76, 35, 12},
    {"BUTTON", IDOK, "OK", DEFPUSHBUTTON, 5, 90, 29, 14},
    {"BUTTON", IDCANCEL, "Cancel", PUSHBUTTON, 42, 90, 29, 14},
};

// Each line of text is a control of its own, 10 units below the one before, with 18 between
// paragraphs. A line added means moving those under it, and the button, which ends at 146 + 13 =
// 159 of the dialog's 164. Identifier -1 marks controls that are not addressed singly.
const DialogControlResource AboutControls[] = {
    {"STATIC", IDD_PRODUCT, "", CTEXT, 0, 3, 154, 8},
    {"STATIC", IDD_VERSION, "", CTEXT, 0, 12, 154, 8},
    {"STATIC", IDD_ICONPLACE, "", ICON, 4, 4, 16, 16},
    {"STATIC", -1, "A billing timer for the desktop:", CTEXT, 0, 30, 154, 8},
    {"STATIC", -1, "it counts the time of a job, prices", CTEXT, 0, 40, 154, 8},
    {"STATIC", -1, "it at an hourly rate and adds the", CTEXT, 0, 50, 154, 8},
    {"STATIC", -1, "extra charges.", CTEXT, 0, 60, 154, 8},
    {"STATIC", -1, "Free software under the MIT licence:", CTEXT, 0, 78, 154, 8},
    {"STATIC", -1, "use, copy, change and share it.", CTEXT, 0, 88, 154, 8},
    {"STATIC", -1, "It comes with no warranty.", CTEXT, 0, 98, 154, 8},
    {"STATIC", -1, "Help, Contents explains every", CTEXT, 0, 116, 154, 8},
    {"STATIC", -1, "command, key and file.", CTEXT, 0, 126, 154, 8},
    {"BUTTON", IDOK, "OK", DEFPUSHBUTTON, 53, 146, 48, 13},
};

// The path control is also the dialog's storage: viewing, removing and OK read the path back from
// its text through ReadShownPath.
const DialogControlResource LoggingControls[] = {
    {"BUTTON", IDD_SETLOGFILE, "&Set Logging File", PUSHBUTTON, 7, 1, 169, 11},
    {"STATIC", IDD_LOGPATH, "", LTEXT | WS_BORDER, 7, 14, 169, 8},  // drawn as a read-only field
    {"BUTTON", IDD_VIEWLOG, "&View Logging File", PUSHBUTTON, 7, 26, 169, 11},
    {"BUTTON", IDD_LOGGINGON, "&Logging On", AUTOCHECKBOX, 9, 43, 50, 12},
    {"BUTTON", IDD_RESETONRESET, "&Reset Logging On Timer Reset", AUTOCHECKBOX, 66, 43, 112, 12},
    {"BUTTON", IDOK, "OK", DEFPUSHBUTTON, 7, 59, 38, 14},
    {"BUTTON", IDCANCEL, "Cancel", PUSHBUTTON, 52, 59, 38, 14},
    {"BUTTON", IDD_RESETLOG, "Reset Log &File", PUSHBUTTON, 103, 59, 72, 14},
};

// The line under the minutes is filled only where the desktop does not tell idle time.
const DialogControlResource IdleControls[] = {
    {"BUTTON", IDD_IDLEASK, "&Ask when I come back after being idle for", AUTOCHECKBOX, 7, 6, 170, 12},
    {"EDIT", IDD_IDLEMINUTES, "", EDITTEXT, 19, 21, 24, 12},
    {"STATIC", -1, "minutes", LTEXT, 47, 23, 40, 9},
    {"STATIC", IDD_IDLENOSOURCE, "", LTEXT, 7, 38, 170, 9},
    {"BUTTON", IDOK, "OK", DEFPUSHBUTTON, 7, 52, 38, 14},
    {"BUTTON", IDCANCEL, "Cancel", PUSHBUTTON, 52, 52, 38, 14},
};

// The question's text and the last button's time are filled when it opens.
const DialogControlResource AwayControls[] = {
    {"STATIC", IDD_AWAYTEXT, "", LTEXT, 7, 7, 196, 9},
    {"BUTTON", IDD_KEEP, "&Keep", DEFPUSHBUTTON, 7, 22, 50, 14},
    {"BUTTON", IDD_DISCARD, "&Discard", PUSHBUTTON, 62, 22, 50, 14},
    {"BUTTON", IDD_STOPAT, "", PUSHBUTTON, 117, 22, 70, 14},
};

// Dialogs are asked for by these names, as RunLoggingDialog does with "LOGGING", so a name changes
// in both places. Control identifiers need to be distinct only within one dialog; 101 occurs in
// several.
const DialogResource Dialogs[] = {
    {"EDIT", MODAL_STYLE, 18, 40, 177, 53, "Edit", EditControls, COUNT(EditControls)},
    {"SETTINGS", CAPTION_ONLY_STYLE, 22, 47, 136, 84, "Kobaltix Settings", SettingsControls, COUNT(SettingsControls)},
    {"CHG_ADDN", MODAL_STYLE, 25, 38, 107, 57, "Add In", AddInControls, COUNT(AddInControls)},
    {"CHG_TASK", MODAL_STYLE, 21, 120, 245, 38, "Edit Task", TaskControls, COUNT(TaskControls)},
    {"COPYSTUP", MODAL_STYLE, 18, 18, 75, 106, "Copy Setup", CopySetupControls, COUNT(CopySetupControls)},
    {"SHAREABOUT", CAPTION_ONLY_STYLE, 44, 13, 154, 164, "About", AboutControls, COUNT(AboutControls)},
    {"LOGGING", MODAL_STYLE, 14, 26, 183, 77, "Logging", LoggingControls, COUNT(LoggingControls)},
    {"IDLE", MODAL_STYLE, 20, 30, 184, 72, "Idle Detection", IdleControls, COUNT(IdleControls)},
    {"AWAY", MODAL_STYLE, 24, 30, 210, 42, "", AwayControls, COUNT(AwayControls)},
};

// The identifiers are sparse, 117 and 119 and then 20000 and 20001, so each row carries its own
// instead of relying on its position.
const StringResource Strings[] = {
    {IDS_RESETCAPTION, ""},
    {IDS_RESETPROMPT, "Reset "},
    {IDS_VERSION, "2.02"},
    {IDS_PRODUCT, "Kobaltix"},
};

// The image arrays are declared without a length, so sizeof cannot measure them and each comes
// with its Size constant. Those values are defined in another source file and are read here during
// static initialisation, so no other file's static initialiser should depend on this table.
const IconImage KbxIconImages[] = {
    {KbxIcon256, KbxIcon256Size}, {KbxIcon128, KbxIcon128Size}, {KbxIcon64, KbxIcon64Size}, {KbxIcon48, KbxIcon48Size},
    {KbxIcon32, KbxIcon32Size},   {KbxIcon24, KbxIcon24Size},   {KbxIcon16, KbxIcon16Size},
};

// Another size takes an image file, its KBX_EMBEDDED line in embedded.h and a row here.
const IconImage KbxRunningIconImages[] = {
    {KbxRunningIcon256, KbxRunningIcon256Size}, {KbxRunningIcon128, KbxRunningIcon128Size},
    {KbxRunningIcon64, KbxRunningIcon64Size},   {KbxRunningIcon48, KbxRunningIcon48Size},
    {KbxRunningIcon32, KbxRunningIcon32Size},   {KbxRunningIcon24, KbxRunningIcon24Size},
    {KbxRunningIcon16, KbxRunningIcon16Size},
};

// The About box finds the icon by the executable's name, which is kobaltix here. The
// panel shows KBXRUN while the timer runs.
const IconResource Icons[] = {{"KBX", KbxIconImages, COUNT(KbxIconImages)},
                              {"KOBALTIX", KbxIconImages, COUNT(KbxIconImages)},
                              {"KBXRUN", KbxRunningIconImages, COUNT(KbxRunningIconImages)}};

}  // namespace

// Null until start-up stores the instance, so resource calls that take it must come after that.
HINSTANCE ProgramInstance;

// The one way out of this file for the tables above, which the unnamed namespace keeps private. A
// const object is private to its file too, unless declared extern first, as kbx.h does; without
// that include the program would not link. The values go by position, each table followed by its
// count. The help has no count: its reader finds the end by the NUL after the bytes.
const ResourceTable KbxResources = {
    Menus,
    COUNT(Menus),
    Accelerators,
    COUNT(Accelerators),
    Dialogs,
    COUNT(Dialogs),
    Strings,
    COUNT(Strings),
    Icons,
    COUNT(Icons),
    reinterpret_cast<LPCSTR>(KbxHelpHtml),
};
