// Any bytes as a timer file: the start-up probe and the File Open load read it, the
// window shows it, DDE serves it, the log records it and a save writes it back. The
// record must hold exactly what the file gave, and every figure must agree.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "core/charges.h"
#include "core/timer_file.h"
#include "core/timer_record.h"
#include "dde/binding.h"
#include "fuzz_support.h"
#include "log/log.h"
#include "record_image.h"
#include "win16/automation.h"

namespace {

// A log path that nothing here trusted is asked about whenever logging or the reset's
// deletion is on; the question's default, No, turns both off.
bool AsksAboutTheLog(const TimerRecord& record) {
    return (record.LoggingOn || record.ResetLogOnReset) && record.LogFileName[0];
}

// Applying a running record whose AddIn is 0 puts the initial value into it, as a start
// would, and the placement follows the window, which the desktop may have kept smaller.
std::string AppliedImage(std::string image) {
    TimerRecord record;
    std::memcpy(&record, image.data(), sizeof record);
    if (record.Running == 1 && record.AddIn == 0.0) record.AddIn = record.InitialValue;
    if (AsksAboutTheLog(record)) record.LoggingOn = record.ResetLogOnReset = 0;
    record.WindowX = Timer.WindowX;
    record.WindowY = Timer.WindowY;
    record.WindowWidth = Timer.WindowWidth;
    record.WindowHeight = Timer.WindowHeight;
    return Image(record);
}

void CheckRecord(const std::string& expected, const char* when) {
    Check(Image(Timer) == expected, std::string("the record after ") + when + " differs from the file");
}

// Each read of a short file reports it; each load of a record with an untrusted log
// path asks about it.
void CheckMessages(const std::string& expected, size_t fileSize, size_t reads) {
    TimerRecord record;
    std::memcpy(&record, expected.data(), sizeof record);
    const std::string question = "This timer appends its activity log to\n";
    size_t boxes = 0, questions = 0;
    for (const auto& box : automation::MessageBoxes()) {
        if (box.text.rfind(question, 0) == 0)
            ++questions;
        else
            Check(box.text == "Could not read entire file.", "message: " + box.text);
        ++boxes;
    }
    Check(questions == (AsksAboutTheLog(record) ? reads : 0), "log questions: " + std::to_string(questions));
    Check(boxes - questions == (fileSize < TIMER_RECORD_SIZE ? reads : 0),
          "unexpected message boxes: " + std::to_string(boxes));
}

// No byte or character of the logged task may break or rewrite its line.
void CheckLoggedTask(const std::string& task) {
    for (size_t i = 0; i < task.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(task[i]);
        Check(c >= 0x20 && c != 0x7F, "a control in the logged task");
    }
    Check(task.size() <= std::strlen(Timer.Task), "the logged task is longer than the record's");
    Check(task.find("\xE2\x80\xA8") == std::string::npos && task.find("\xE2\x80\xA9") == std::string::npos,
          "a line separator in the logged task");
}

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first);
}

// The window's money texts are "$" or "+$", blanks, then the amount.
std::string WindowAmount(const std::string& text, const char* prefix) {
    Check(text.rfind(prefix, 0) == 0, "window amount without its prefix: " + text);
    return Trimmed(text.substr(std::strlen(prefix)));
}

const automation::PaintRecord* LastFullPaint() {
    const auto& paints = automation::Paints();
    for (auto it = paints.rbegin(); it != paints.rend(); ++it)
        if (it->hwnd == MainWindow && it->texts.size() == 5) return &*it;
    return nullptr;
}

std::string Rendered(HDDEDATA (*renderer)(WORD, HSZ, HSZ), ItemRecord* item, const char* name) {
    Check(item != nullptr, std::string("no item ") + name);
    bool terminated;
    std::string text = DataText(renderer(CF_TEXT, 0, item->handle), &terminated);
    Check(terminated, std::string(name) + " without its zero byte");
    return text;
}

// One "Start" line, with logging pointed at the scratch folder: a path from the input
// must never be written to.
std::vector<std::string> LogFields(std::string* task) {
    const std::string log = ScratchFolder() + "/activity.log";
    unlink(log.c_str());
    Timer.LoggingOn = 1;
    std::snprintf(Timer.LogFileName, LOG_PATH_SIZE, "%s", log.c_str());
    TrustLogPath(Timer.LogFileName);
    Check(LogEvent("Start") > 0, "the log line was not written");
    std::string line = ReadFileBytes(log);
    Check(line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0, "log line without CR LF");
    line.resize(line.size() - 2);
    std::vector<std::string> fields;
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        size_t tab = line.find('\t', start);
        Check(tab != std::string::npos, "log line with fewer than five fields");
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    *task = line.substr(start);
    return fields;
}

void CheckFigures() {
    // A minimized or tiny window paints nothing; the figures are what is looked at here.
    ShowWindow(MainWindow, SW_SHOWNORMAL);
    MoveWindow(MainWindow, 0, 0, 400, 250, TRUE);
    automation::ClearPaints();
    InvalidateRect(MainWindow, NULL, TRUE);
    UpdateWindow(MainWindow);
    const automation::PaintRecord* paint = LastFullPaint();
    Check(paint != nullptr, "no paint of the five lines");
    const std::string time = paint->texts[0].text;
    const std::string cost = WindowAmount(paint->texts[1].text, "$");
    const std::string addIn = WindowAmount(paint->texts[2].text, "+$");
    const std::string total = WindowAmount(paint->texts[3].text, "$");
    Check(paint->texts[4].text == Timer.Task, "the task line is not the record's task");

    Check(Rendered(RenderTime, TimeItem, "Time") == time, "DDE Time differs from the window");
    Check(Trimmed(Rendered(RenderCost, CostItem, "Cost")) == cost, "DDE Cost differs from the window");
    Check(Trimmed(Rendered(RenderAddIn, AddInItem, "AddIn")) == addIn, "DDE AddIn differs from the window");
    Check(Trimmed(Rendered(RenderTotal, TotalItem, "Total")) == total, "DDE Total differs from the window");

    std::string task;
    std::vector<std::string> fields = LogFields(&task);
    Check(fields[0] == "Start", "log event word");
    Check(fields[1].size() == 19, "log date is not 19 characters");
    Check(fields[2] == time, "log elapsed time differs from the window");
    Check(fields[3] == "$" + total, "log total differs from the window");
    CheckLoggedTask(task);
    bool plain = true;  // a task of printable ASCII goes in as it is
    for (const char* c = Timer.Task; *c; ++c) plain = plain && *c >= 0x20 && *c < 0x7F;
    if (plain) Check(task == Timer.Task, "log task differs from the record");
}

// A save writes the record whole, saved as another name so the input stays as it was.
void CheckSave(const std::string& input) {
    const std::string saved = ScratchFolder() + "/saved.KBX";
    automation::AnswerFileDialogs({saved});
    Check(ChooseTimerFileToSaveAs(MainWindow), "Save As was not chosen");
    automation::ClearFileDialogs();
    Check(SaveTimer(MainWindow), std::string("save failed: ") + GetFileErrorText());
    Check(ReadFileBytes(saved) == Image(Timer), "the saved file is not the record");
    std::snprintf(CurrentPath, sizeof CurrentPath, "%s", input.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartFuzzedProgram();
    const std::string input = ScratchFolder() + "/input.KBX";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    WriteFileBytes(input, bytes);
    automation::ClearMessageBoxes();
    const std::string expected = ExpectedImage(bytes);

    // Start-up: the name is bound, its topic registered, the file probed and applied.
    WithdrawTimerTopic();
    InitTimerRecord();
    std::snprintf(CurrentPath, sizeof CurrentPath, "%s", input.c_str());
    RegisterTimerTopic(ProgramInstance);
    BOOL read;
    Check(ProbeTimerFile(CurrentPath, &read) && read, "the probe did not read an existing file");
    CheckRecord(expected, "the probe");
    ApplyTimerRecord(MainWindow, SW_SHOWNORMAL);
    CheckRecord(AppliedImage(expected), "start-up");
    PumpProgram();

    // File Open of the same file over the timer that start-up left.
    Check(LoadTimerFile(MainWindow), "File Open did not load an existing file");
    ApplyTimerRecord(MainWindow, SW_SHOWNORMAL);
    CheckRecord(AppliedImage(expected), "File Open");
    PumpProgram();
    CheckMessages(expected, size, 2);

    CheckFigures();
    CheckSave(input);
    PumpProgram();
    automation::ClearPaints();
    return 0;
}
