// The open timer as the DDE topic of its upper-cased path, with the items Total,
// Time, Cost and AddIn, and the System item Help. The server starts at the first
// registration of a named timer.
#include "dde/binding.h"

#include "core/charges.h"
#include "core/timer_record.h"

char TopicNameBuffer[PATH_SIZE];
char WithdrawNameBuffer[PATH_SIZE];
ItemRecord* TotalItem = NULL;
ItemRecord* TimeItem = NULL;
ItemRecord* AddInItem = NULL;
ItemRecord* CostItem = NULL;
WORD DdeFirstUse = 1;

const char HelpText[] =
    "DDE Help for the KBX.\r\n"
    "\tRequest or advise on 'KBX!<file>' to get the price.\r\n"
    "\tItems are:  Total, Time, Cost, AddIn.";

static const char ServiceName[] = "KBX";

// Only a to z change: accented letters stay as the file name has them.
void MakeTimerTopic(LPSTR topic, int size) {
    int i = 0;
    for (; i < size - 1 && CurrentPath[i]; i++) {
        char c = CurrentPath[i];
        topic[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    topic[i] = '\0';
}

static HDDEDATA RenderHelp(WORD format, HSZ, HSZ item) { return TextDataHandle(format, HelpText, item); }

void RegisterTimerTopic(HINSTANCE instance) {
    if (CurrentPath[0] == '\0') return;
    MakeTimerTopic(TopicNameBuffer, sizeof TopicNameBuffer);
    if (DdeFirstUse == 1) {
        InitializeDde(instance, ServiceName, &DdeInstanceId);
        AddItem("System", "Help", TextFormatList, RenderHelp);
        DdeFirstUse = 0;
    }
    TotalItem = AddItem(TopicNameBuffer, "Total", TextFormatList, RenderTotal);
    TimeItem = AddItem(TopicNameBuffer, "Time", TextFormatList, RenderTime);
    AddInItem = AddItem(TopicNameBuffer, "AddIn", TextFormatList, RenderAddIn);
    CostItem = AddItem(TopicNameBuffer, "Cost", TextFormatList, RenderCost);
}

void WithdrawTimerTopic(void) {
    if (CurrentPath[0] == '\0') return;
    MakeTimerTopic(WithdrawNameBuffer, sizeof WithdrawNameBuffer);
    WithdrawTopic(WithdrawNameBuffer);
    TotalItem = NULL;
    TimeItem = NULL;
    AddInItem = NULL;
    CostItem = NULL;
}

// Every item is advised at every tick; each link's value is rendered afresh.
void AdviseTimerItems(void) {
    PostItemAdvise(TimeItem);
    PostItemAdvise(CostItem);
    PostItemAdvise(AddInItem);
    PostItemAdvise(TotalItem);
}

static HDDEDATA AmountText(WORD format, double amount, HSZ item) {
    char text[MONEY_TEXT_SIZE];
    FormatAmount(text, sizeof text, amount);
    return TextDataHandle(format, text, item);
}

HDDEDATA RenderTotal(WORD format, HSZ, HSZ item) { return AmountText(format, TotalCharge(CurrentSeconds()), item); }

HDDEDATA RenderTime(WORD format, HSZ, HSZ item) {
    char text[ELAPSED_TEXT_SIZE];
    FormatElapsed(CurrentSeconds(), text, sizeof text);
    return TextDataHandle(format, text, item);
}

HDDEDATA RenderCost(WORD format, HSZ, HSZ item) { return AmountText(format, TimeCost(CurrentSeconds()), item); }

HDDEDATA RenderAddIn(WORD format, HSZ, HSZ item) { return AmountText(format, Timer.AddIn, item); }

HDDEDATA TextDataHandle(WORD format, LPCSTR text, HSZ item) {
    if (format != CF_TEXT) return 0;
    return DdeCreateDataHandle(DdeInstanceId, text, static_cast<DWORD>(lstrlen(text)) + 1, 0, item, CF_TEXT, 0);
}
