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

// The tick being advised: its seconds, read once, and the data of the item being
// advised, rendered at its first link and handed to every other. So every link of one
// tick carries the same value, and the four items agree with each other.
static BOOL AdvisingTick = FALSE;
static LONG TickSeconds;
static HDDEDATA TickData;

static void AdviseOnce(ItemRecord* item) {
    TickData = 0;
    PostItemAdvise(item);
    if (TickData) DdeFreeDataHandle(TickData);
    TickData = 0;
}

// Every item is advised at every tick.
void AdviseTimerItems(void) {
    TickSeconds = CurrentSeconds();
    AdvisingTick = TRUE;
    AdviseOnce(TimeItem);
    AdviseOnce(CostItem);
    AdviseOnce(AddInItem);
    AdviseOnce(TotalItem);
    AdvisingTick = FALSE;
}

static LONG FigureSeconds(void) { return AdvisingTick ? TickSeconds : CurrentSeconds(); }

// A request gets a handle of its own; the links of a tick share the tick's.
static HDDEDATA FigureData(WORD format, LPCSTR text, HSZ item) {
    if (!AdvisingTick) return TextDataHandle(format, text, item);
    if (format != CF_TEXT) return 0;
    TickData = DdeCreateDataHandle(DdeInstanceId, text, static_cast<DWORD>(lstrlen(text)) + 1, 0, item, CF_TEXT,
                                   HDATA_APPOWNED);
    return TickData;
}

static HDDEDATA AmountText(WORD format, double amount, HSZ item) {
    if (AdvisingTick && TickData) return TickData;
    char text[MONEY_TEXT_SIZE];
    FormatAmount(text, sizeof text, amount);
    return FigureData(format, text, item);
}

HDDEDATA RenderTotal(WORD format, HSZ, HSZ item) { return AmountText(format, TotalCharge(FigureSeconds()), item); }

HDDEDATA RenderTime(WORD format, HSZ, HSZ item) {
    if (AdvisingTick && TickData) return TickData;
    char text[ELAPSED_TEXT_SIZE];
    FormatElapsed(FigureSeconds(), text, sizeof text);
    return FigureData(format, text, item);
}

HDDEDATA RenderCost(WORD format, HSZ, HSZ item) { return AmountText(format, TimeCost(FigureSeconds()), item); }

HDDEDATA RenderAddIn(WORD format, HSZ, HSZ item) { return AmountText(format, Timer.AddIn, item); }

HDDEDATA TextDataHandle(WORD format, LPCSTR text, HSZ item) {
    if (format != CF_TEXT) return 0;
    return DdeCreateDataHandle(DdeInstanceId, text, static_cast<DWORD>(lstrlen(text)) + 1, 0, item, CF_TEXT, 0);
}
