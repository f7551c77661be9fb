// The open timer as a DDE topic of the service KBX.
#pragma once

#include "win16.h"

void RegisterTimerTopic(HINSTANCE instance);
void WithdrawTimerTopic(void);
void AdviseTimerItems(void);
void ShutdownDde(void);
