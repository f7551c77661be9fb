/*
 * Gathers the sessions of one log into its LogReport. The pairer calls Session, Open and Unpaired
 * while the log is read backwards; each drops dates outside the options' range, then adds to the
 * rows and the total or keeps a mark or a warning. Tasks are stored as UTF-8 copies because the
 * line they come from does not last. Finish comes last and hands the warnings over, leaving them
 * unsorted.
 */
#include "report.h"

#include <algorithm>

#include "task_text.h"

namespace report {

namespace {

template <typename T>
void AddSaturating(T& sum, T value) {
    // A sum overflows only when both parts have the same sign, so the sign of `value` tells which
    // limit was passed.
    if (__builtin_add_overflow(sum, value, &sum))
        sum = value < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

}  // namespace

void Totals::Add(const Totals& t) {
    AddSaturating(sessions, t.sessions);
    AddSaturating(seconds, t.seconds);
    AddSaturating(cents, t.cents);
}

std::string PeriodOf(Date date, Grouping by) {
    switch (by) {
        case Grouping::Day: return DayText(date);
        case Grouping::Week: return WeekText(date);
        case Grouping::Month: return MonthText(date);
        case Grouping::Task: break;
    }
    // An empty period gives all sessions of a task the same key, hence one row.
    return {};
}

bool Collector::InRange(Date date) const {
    return (!options_.from || date >= *options_.from) && (!options_.to || date <= *options_.to);
}

Mark Collector::MarkOf(const DatedLine& d) const {
    return {d.date, d.line.hour, d.line.minute, d.line.second, ToUtf8(d.line.task), d.number};
}

void Collector::Session(const DatedLine& start, std::int64_t seconds, std::int64_t cents) {
    // The Start alone decides: a session that runs past midnight counts in full on the day it
    // began.
    if (!InRange(start.date)) return;
    Totals session{1, seconds, cents};
    // The initial 0-0-0 equals no real date, so the first session works out its period.
    if (start.date != lastDate_) lastDate_ = start.date, lastPeriod_ = PeriodOf(start.date, options_.by);
    report_.rows[{lastPeriod_, ToUtf8(start.line.task)}].Add(session);
    report_.total.Add(session);
}

void Collector::Open(const DatedLine& start) {
    if (!InRange(start.date)) return;
    report_.open.push_back(MarkOf(start));
    warnings_.emplace_back(start.number, "Start with no Stop after it: the session is open and not counted");
}

void Collector::Unpaired(const DatedLine& end) {
    if (!InRange(end.date)) return;
    // A Reset that closes a session arrives through Session instead and is not listed here.
    if (end.line.event == Event::Reset)
        report_.resets.push_back(MarkOf(end));
    else
        warnings_.emplace_back(end.number, "Stop with no Start before it: not counted");
}

std::vector<std::pair<long, std::string>> Collector::Finish() {
    auto byLine = [](const Mark& a, const Mark& b) { return a.number < b.number; };
    std::sort(report_.open.begin(), report_.open.end(), byLine);
    std::sort(report_.resets.begin(), report_.resets.end(), byLine);
    return std::move(warnings_);
}

}  // namespace report
