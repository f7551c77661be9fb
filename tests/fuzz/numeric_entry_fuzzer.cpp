// Any text in the amount and number fields of the Rate, Frequency and Add-In dialogs,
// set or typed: the filter leaves only what the field accepts where it looks, OK stores
// what that text converts to, a running tick takes the new pace, and the window paints
// whatever amount came of it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app.h"
#include "core/charges.h"
#include "core/timer_record.h"
#include "dialogs/dialogs.h"
#include "fuzz_support.h"
#include "res/kbx.h"
#include "win16/automation.h"

namespace {

// What the dialogs read from a field: the filter 20 bytes, OK 21 (20 for the add-in).
std::string FieldText(HWND dialog, int id, int size) {
    // The size counts the terminating zero, so a size of 20 gives at most 19 characters. The
    // buffer starts zeroed and is cut at its first zero, so an empty field comes back as an empty
    // string.
    std::string text(static_cast<size_t>(size), '\0');
    GetDlgItemText(dialog, id, text.data(), size);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Looks at the first 19 characters only, the stretch the filter itself reads; a character further
// along is not reported.
void CheckFiltered(HWND dialog, int id, bool minus, const char* field) {
    for (char c : FieldText(dialog, id, 20)) {
        bool accepted = (c >= '0' && c <= '9') || c == '.' || (minus && c == '-');
        Check(accepted, std::string("the ") + field + " field kept a character it does not take: " + c);
    }
}

// Typing goes key by key through the real control; only what a keyboard gives is typed.
void Enter(FuzzedDataProvider& in, HWND dialog, int id) {
    // Both values are drawn before the branch, so set and typed entries use up the input in the
    // same way.
    bool typed = in.ConsumeBool();
    std::string text = in.ConsumeRandomLengthString(40);
    if (typed) {
        // Folds each byte into printable ASCII, 32 to 126: byte 200 gives 200 % 95 = 10, so 42, an
        // asterisk. The unsigned cast keeps bytes above 127 from giving a negative remainder.
        for (char& c : text) c = static_cast<char>(' ' + static_cast<unsigned char>(c) % 95);
        // Keys add to what a field holds, so it is emptied first.
        SetDlgItemText(dialog, id, "");
        automation::TypeText(GetDlgItem(dialog, id), text);
    } else {
        SetDlgItemText(dialog, id, text.c_str());
    }
}

void RateDialog(FuzzedDataProvider& in) {
    const TimerRecord before = Timer;
    std::string title, rate, initial;
    bool ok = false;
    // The handler is queued before the command is sent, because SendMessage returns only once the
    // modal dialog has closed. It leaves its readings in the captured locals for the checks below.
    automation::OnNextDialog([&](HWND dialog) {
        if (in.ConsumeBool()) SetDlgItemText(dialog, IDD_TITLE, in.ConsumeRandomLengthString(120).c_str());
        Enter(in, dialog, IDD_RATE);
        CheckFiltered(dialog, IDD_RATE, false, "rate");
        Enter(in, dialog, IDD_INITIAL);
        CheckFiltered(dialog, IDD_INITIAL, false, "initial value");
        // Read at the size of the record's own array, so a longer title is cut to what the record
        // can hold before the two are compared.
        title = FieldText(dialog, IDD_TITLE, sizeof Timer.Title);
        rate = FieldText(dialog, IDD_RATE, 21);
        initial = FieldText(dialog, IDD_INITIAL, 21);
        ok = in.ConsumeBool();
        automation::Click(GetDlgItem(dialog, ok ? IDOK : IDCANCEL));
    });
    SendMessage(MainWindow, WM_COMMAND, IDM_RATE, 0);
    if (!ok) {
        Check(std::memcmp(&Timer, &before, sizeof before) == 0, "Cancel changed the record");
        return;
    }
    // Exact equality holds because both sides convert the same text. An empty field converts to 0,
    // and atof stops at the first character it cannot use.
    Check(Timer.HourlyRate == std::atof(rate.c_str()), "the rate stored is not what its text converts to");
    Check(Timer.InitialValue == std::atof(initial.c_str()), "the initial value stored is not its text's");
    Check(title == Timer.Title, "the title stored is not the field's");
}

void FrequencyDialog(FuzzedDataProvider& in) {
    std::string text;
    bool ok = false;
    automation::OnNextDialog([&](HWND dialog) {
        Enter(in, dialog, IDD_FREQUENCY);
        CheckFiltered(dialog, IDD_FREQUENCY, false, "frequency");
        text = FieldText(dialog, IDD_FREQUENCY, 21);
        ok = in.ConsumeBool();
        automation::Click(GetDlgItem(dialog, ok ? IDOK : IDCANCEL));
    });
    // Still the old value here, since the queued handler does not run until the command is sent.
    const LONG before = Timer.Frequency;
    SendMessage(MainWindow, WM_COMMAND, IDM_FREQUENCY, 0);
    if (ok) {
        // The field can hold more than the 16 bits kept: 70000 is stored as 4464, and 40000 as
        // -25536 once the word is read as signed.
        Check(Timer.Frequency == static_cast<SHORT>(static_cast<WORD>(std::atol(text.c_str()))),
              "the frequency stored is not the low 16 bits of its text's number");
    } else {
        Check(Timer.Frequency == before, "Cancel changed the frequency");
    }
    if (IsRunning()) {
        // Stays false when the window has no tick timer at all, so a lost timer fails as well as a
        // wrong interval.
        bool armed = false;
        for (const auto& timer : automation::Timers(MainWindow))
            // The next tick comes at the next whole interval of the timer's own time.
            if (timer.id == TICK_TIMER)
                armed = TickInterval() == 0 ? timer.interval == 0
                                            : timer.interval > TICK_LATENESS && timer.interval <= TickInterval() + TICK_LATENESS;
        Check(armed, "the running tick does not come within the stored pace");
    }
}

void AddInDialog(FuzzedDataProvider& in) {
    std::string text;
    bool replace = false, ok = false;
    automation::OnNextDialog([&](HWND dialog) {
        if (in.ConsumeBool()) automation::Click(GetDlgItem(dialog, IDD_REPLACE));
        // Read back from the button, so the expected sum does not depend on the state in which the
        // dialog opened.
        replace = IsDlgButtonChecked(dialog, IDD_REPLACE) != 0;
        Enter(in, dialog, IDD_ADDINAMOUNT);
        CheckFiltered(dialog, IDD_ADDINAMOUNT, true, "add-in");
        text = FieldText(dialog, IDD_ADDINAMOUNT, 20);
        ok = in.ConsumeBool();
        automation::Click(GetDlgItem(dialog, ok ? IDOK : IDCANCEL));
    });
    const double before = Timer.AddIn;
    RunAddInDialog(MainWindow);
    const double amount = std::atof(text.c_str());
    // With 5 stored and "-2" entered, adding gives 3, replacing gives -2 and Cancel leaves 5.
    const double expected = !ok ? before : replace ? amount : before + amount;
    Check(Timer.AddIn == expected, "the add-in stored is not what OK should give");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartFuzzedProgram();
    FuzzedDataProvider in(data, size);
    // The program lives on from one input to the next, so the record and the tick are reset before
    // each.
    InitTimerRecord();
    KillTimer(MainWindow, TICK_TIMER);
    // The pace check in FrequencyDialog applies only to a running timer, so the input chooses
    // whether one runs.
    if (in.ConsumeBool()) {
        StartTiming();
        SetTimer(MainWindow, TICK_TIMER, TickInterval(), NULL);
    }
    // Dialogs of one input build on each other's record. When the bytes run out inside a dialog,
    // the provider gives false and empty text, which ends it with Cancel.
    for (int step = 0; step < 4 && in.remaining_bytes() > 0; ++step) {
        switch (in.ConsumeIntegralInRange(0, 2)) {
            case 0:
                RateDialog(in);
                break;
            case 1:
                FrequencyDialog(in);
                break;
            case 2:
                AddInDialog(in);
                break;
        }
        Check(automation::ActiveModal() == NULL, "a dialog stayed open");
    }
    // Whatever amounts came of it are painted.
    InvalidateRect(MainWindow, NULL, TRUE);
    // Paints at once, while this input's amounts are still in the record.
    UpdateWindow(MainWindow);
    automation::ClearPaints();
    automation::ClearMessageBoxes();
    // Stopped before the pump, which a tick of 0 ms would otherwise keep busy for its full 1000
    // rounds.
    KillTimer(MainWindow, TICK_TIMER);
    PumpProgram();
    return 0;
}
