// An hour at 16.10 is billed as 16.10 wherever the figure goes: the window, the log
// line, the clipboard and a DDE request.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "app_fixture.h"

namespace {

HDDEDATA CALLBACK IgnoreAll(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) { return 0; }

// The text a DDE client gets for this item of the timer's topic.
std::string Requested(std::string topic, const char* item) {
    std::transform(topic.begin(), topic.end(), topic.begin(), [](unsigned char c) { return std::toupper(c); });
    DWORD client = 0;
    if (DdeInitialize(&client, IgnoreAll, 0, 0) != DMLERR_NO_ERROR) return "no DDEML";
    HSZ service = DdeCreateStringHandle(client, "KBX", CP_WINANSI);
    HSZ hszTopic = DdeCreateStringHandle(client, topic.c_str(), CP_WINANSI);
    HSZ hszItem = DdeCreateStringHandle(client, item, CP_WINANSI);
    std::string text = "no conversation";
    if (HCONV conv = DdeConnect(client, service, hszTopic, nullptr)) {
        HDDEDATA data = DdeClientTransaction(nullptr, 0, conv, hszItem, CF_TEXT, XTYP_REQUEST, 5000, nullptr);
        text = "no data";
        if (data) {
            char buffer[64] = {};
            DdeGetData(data, reinterpret_cast<LPBYTE>(buffer), sizeof buffer - 1, 0);
            text = buffer;
            DdeFreeDataHandle(data);
        }
        DdeDisconnect(conv);
    }
    DdeFreeStringHandle(client, service);
    DdeFreeStringHandle(client, hszTopic);
    DdeFreeStringHandle(client, hszItem);
    DdeUninitialize(client);
    return text;
}

class BilledCost : public TimerApp {};

TEST_F(BilledCost, AnHourAtTheTypedRateIsTheRateEverywhere) {
    const std::string file = Path("job.KBX"), log = Path("job.log");
    automation::AnswerMessageBoxes({IDYES});
    Start(file);
    automation::ClearMessageBoxes();
    Timer.HourlyRate = 16.10;
    Timer.LoggingOn = 1;
    std::strcpy(Timer.LogFileName, log.c_str());

    Command(IDC_START);
    automation::AdvanceClock(3600);
    Command(IDC_STOP);
    const std::string logText = ReadBytes(log);
    EXPECT_NE(logText.find("\t01:00:00\t$16.10\t"), std::string::npos) << logText;

    InvalidateRect(MainWindow, NULL, TRUE);
    Pump();
    ASSERT_NE(LastPaint(), nullptr);
    std::vector<std::string> painted;
    for (const auto& text : LastPaint()->texts) painted.push_back(text.text);
    EXPECT_EQ(std::count(painted.begin(), painted.end(), "$16.10"), 2) << "the cost and the total";

    Command(IDC_COPY);
    EXPECT_EQ(automation::ClipboardData("text/plain").value_or(""), " 16.10");
    EXPECT_EQ(Requested(file, "Cost"), " 16.10");
    EXPECT_EQ(Requested(file, "Total"), " 16.10");
}

}  // namespace
