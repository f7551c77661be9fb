// The open timer as a DDE topic of the service KBX.
#pragma once

#include "core/timer_file.h"
#include "dde/registry.h"
#include "win16.h"

// The timer's topic, CurrentPath upper-cased: the name it is served under and the
// topic of the clipboard's link. At most size - 1 characters and the NUL.
void MakeTimerTopic(LPSTR topic, int size);
void RegisterTimerTopic(HINSTANCE instance);
void WithdrawTimerTopic(void);
void AdviseTimerItems(void);
void ShutdownDde(void);

// The topic's name as the registry refers to it, and the name a withdrawal looks for:
// each holds a whole upper-cased CurrentPath.
extern char TopicNameBuffer[PATH_SIZE];
extern char WithdrawNameBuffer[PATH_SIZE];
extern ItemRecord* TotalItem;
extern ItemRecord* TimeItem;
extern ItemRecord* AddInItem;
extern ItemRecord* CostItem;
extern WORD DdeFirstUse;
extern const char HelpText[];

HDDEDATA RenderTotal(WORD format, HSZ topic, HSZ item);
HDDEDATA RenderTime(WORD format, HSZ topic, HSZ item);
HDDEDATA RenderCost(WORD format, HSZ topic, HSZ item);
HDDEDATA RenderAddIn(WORD format, HSZ topic, HSZ item);
HDDEDATA TextDataHandle(WORD format, LPCSTR text, HSZ item);
