#include "core/idle_setting.h"

#include <cstdio>

#define PROFILE_NAME "kobaltix.ini"
#define DEFAULT_IDLE_MINUTES 15

WORD IdleAsk;
WORD IdleMinutes = DEFAULT_IDLE_MINUTES;

// A missing or damaged setting is the default. Read at every check and when the dialog
// opens, for another copy may have changed it; an unchanged file is not read again.
void LoadIdleSetting(void) {
    UINT ask = GetPrivateProfileInt("Idle", "Ask", 0, PROFILE_NAME);
    UINT minutes = GetPrivateProfileInt("Idle", "Minutes", DEFAULT_IDLE_MINUTES, PROFILE_NAME);
    IdleAsk = ask == 1 ? 1 : 0;
    IdleMinutes = minutes >= 1 && minutes <= MAX_IDLE_MINUTES ? static_cast<WORD>(minutes) : DEFAULT_IDLE_MINUTES;
}

// Each part of the setting is written on its own, so a copy writes only what its user
// changed and leaves the other part as another copy may have set it.
BOOL SaveIdleAsk(WORD ask) {
    if (!WritePrivateProfileString("Idle", "Ask", ask ? "1" : "0", PROFILE_NAME)) return FALSE;
    IdleAsk = ask ? 1 : 0;
    return TRUE;
}

BOOL SaveIdleMinutes(WORD minutes) {
    char text[8];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(minutes));
    if (!WritePrivateProfileString("Idle", "Minutes", text, PROFILE_NAME)) return FALSE;
    IdleMinutes = minutes;
    return TRUE;
}
