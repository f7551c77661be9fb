// The idle setting: the user's, kept in the profile, so every copy shares it. The idle
// check and the dialog that edits it both use it.
#pragma once

#include "win16.h"

#define MAX_IDLE_MINUTES 999

extern WORD IdleAsk;
extern WORD IdleMinutes;

void LoadIdleSetting(void);
BOOL SaveIdleAsk(WORD ask);
BOOL SaveIdleMinutes(WORD minutes);
