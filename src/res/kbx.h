// Identifiers shared by the resource script and the program.
#pragma once

#include "win16.h"

// Buttons of the main window.
#define IDC_START 101
#define IDC_STOP 102
#define IDC_COPY 103

// Accelerator-only commands.
#define IDM_STARTSTOP 301
#define IDM_COPYKEY 302

// Menu commands.
#define IDM_RESET 2000
#define IDM_RATE 2001
#define IDM_FREQUENCY 2002
#define IDM_ABOUT 2003
#define IDM_EXIT 2004
#define IDM_OPEN 2005
#define IDM_SAVE 2007
#define IDM_SAVEAS 2008
#define IDM_CALC 2010
#define IDM_ALWAYSONTOP 2050
#define IDM_LOGGING 2051
#define IDM_COPYCONFIG 2052
#define IDM_IDLE 2053
#define IDM_ADDIN 2054
#define IDM_TASK 2055
#define IDM_HELPCONTENTS 3000
#define IDM_HELPSEARCH 3001
#define IDM_HELPONHELP 3002

// The panel icon's menu: Show brings the window to the front.
#define IDM_SHOW 2060

// String table.
#define IDS_RESETCAPTION 117
#define IDS_RESETPROMPT 119
#define IDS_VERSION 20000
#define IDS_PRODUCT 20001

// Rate dialog (EDIT).
#define IDD_TITLE 104
#define IDD_RATE 105
#define IDD_INITIAL 106

// Frequency dialog (SETTINGS).
#define IDD_FREQUENCY 101

// Add-In dialog (CHG_ADDN).
#define IDD_ADDINLABEL 101
#define IDD_ADDINAMOUNT 110
#define IDD_REPLACE 111

// Task dialog (CHG_TASK).
#define IDD_TASK 101

// About box (SHAREABOUT).
#define IDD_PRODUCT 100
#define IDD_VERSION 101
#define IDD_ICONPLACE 108
#define IDM_DRAWICON 5000

// Copy Setup dialog (COPYSTUP): the radio buttons' identifiers are the selections.
#define IDD_COPYTIME 4
#define IDD_COPYCOST 8
#define IDD_COPYADDIN 16
#define IDD_COPYTOTAL 32

// Logging dialog (LOGGING).
#define IDD_RESETLOG 101
#define IDD_LOGGINGON 102
#define IDD_LOGPATH 103
#define IDD_SETLOGFILE 104
#define IDD_RESETONRESET 105
#define IDD_VIEWLOG 110

// Idle Detection dialog (IDLE).
#define IDD_IDLEASK 101
#define IDD_IDLEMINUTES 102
#define IDD_IDLENOSOURCE 103

// The question on return (AWAY); the dialog ends with the button's identifier.
#define IDD_AWAYTEXT 101
#define IDD_KEEP 110
#define IDD_DISCARD 111
#define IDD_STOPAT 112

extern const ResourceTable KbxResources;

// The running copy's instance, which the resource calls take: WinMain's, set at start-up.
extern HINSTANCE ProgramInstance;
