// Any text in an amount field, filtered as the Rate, Initial Value and Add-In fields
// filter it, in this process with no dialog around the field: of what the filter looks
// at, only digits, the desktop's separator and (where taken) the minus sign stay, kept
// in their order; and any amount a field shows reads back as that amount.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "dialogs/numeric_field.h"
#include "fuzz_support.h"

namespace {

constexpr int kField = 100;

// An edit control like the dialogs' amount fields, in a window of its own.
HWND Field() {
    static HWND field = nullptr;
    if (!field) {
        WNDCLASS wc = {};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "FUZZFIELDOWNER";
        RegisterClass(&wc);
        HWND owner = CreateWindow("FUZZFIELDOWNER", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, NULL, NULL, NULL, NULL);
        field = CreateWindow("Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 150, 24, owner,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(kField)), NULL, NULL);
        if (!field) Fail("no edit control");
    }
    return field;
}

std::string Text(HWND field, int size) {
    std::string text(static_cast<size_t>(size), '\0');
    GetWindowText(field, text.data(), size);
    text.resize(std::strlen(text.c_str()));
    return text;
}

bool IsSubsequence(const std::string& part, const std::string& whole) {
    size_t at = 0;
    for (char c : whole)
        if (at < part.size() && part[at] == c) ++at;
    return at == part.size();
}

void CheckFilter(const std::string& typed, bool minus) {
    HWND field = Field();
    SetWindowText(field, typed.c_str());
    const std::string before = Text(field, 4096);
    FilterNumericField(GetParent(field), kField, minus);
    const std::string after = Text(field, 4096);
    const char separator = DecimalSeparator();
    // The filter looks at what GetDlgItemText gives in 20 bytes.
    for (char c : Text(field, 20)) {
        const bool taken = (c >= '0' && c <= '9') || c == '.' || c == separator || (minus && c == '-');
        Check(taken, std::string("the filter left a character the field does not take: ") + c);
    }
    Check(IsSubsequence(after, before), "the filter put in what was not there: " + after);
}

// The field shows two decimals; OK reads them back.
void CheckAmount(double amount) {
    char text[32];
    FormatFieldAmount(text, sizeof text, amount);
    const double back = FieldAmount(text);
    if (!std::isfinite(amount) || std::fabs(amount) >= 1e15) return;
    Check(std::fabs(back - amount) <= 0.005 + 1e-12 * std::fabs(amount),
          std::string("the field shows ") + text + " but reads back " + std::to_string(back));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UseScratchDesktop();
    FuzzedDataProvider in(data, size);
    const bool minus = in.ConsumeBool();
    const double amount = in.ConsumeFloatingPoint<double>();
    const std::string text = in.ConsumeRandomLengthString(64);
    CheckFilter(text, minus);
    CheckAmount(amount);
    // Whatever a field holds reads as some number without reading past its end.
    FieldAmount(text.c_str());
    return 0;
}
