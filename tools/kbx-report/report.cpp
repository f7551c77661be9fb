/*
 * Adds up paired sessions into the rows and totals of one or more timers' reports. Sessions arrive
 * from the end of the log to its start, and with several timers each one's head holds the elapsed
 * time and cents at which its next older session should end. A session that matches one head, or
 * failing that one timer's rate, is counted there and moves that head back to its start; otherwise
 * it is noted as ambiguous. Finish comes last, putting the notes in the log's order and giving up
 * the warnings.
 */
#include "report.h"

#include <algorithm>

#include "figures.h"
#include "task_text.h"

namespace report {

namespace {

// At an overflow the sum stays at the limit it ran into, which the sign of the added value tells.
template <typename T>
void AddSaturating(T& sum, T value) {
    if (__builtin_add_overflow(sum, value, &sum))
        sum = value < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

std::string LineList(const std::vector<long>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += (i == 0 ? "" : i + 1 == lines.size() ? " and " : ", ") + std::to_string(lines[i]);
    return out;
}

}  // namespace

void Totals::Add(const Totals& t) {
    AddSaturating(sessions, t.sessions);
    AddSaturating(seconds, t.seconds);
    AddSaturating(billed, t.billed);
    AddSaturating(cents, t.cents);
    AddSaturating(addIns, t.addIns);
}

std::string PeriodOf(Date date, Grouping by) {
    switch (by) {
        case Grouping::Day: return DayText(date);
        case Grouping::Week: return WeekText(date);
        case Grouping::Month: return MonthText(date);
        case Grouping::Task: break;
    }
    // Grouping by task has no period: the empty text leaves the task alone to tell rows apart.
    return {};
}

Collector::Collector(const Options& options, std::vector<LogReport*> reports)
    : options_(options), reports_(std::move(reports)) {
    // The chain starts from the timer's present figures. A report without a timer gets an empty
    // head, which equals no figures.
    for (const LogReport* r : reports_)
        heads_.push_back(r->timer ? std::optional(std::pair(r->timer->elapsed, r->timer->cents)) : std::nullopt);
}

// Both ends belong to the range, and an end that is not set does not limit it.
bool Collector::InRange(Date date) const {
    return (!options_.from || date >= *options_.from) && (!options_.to || date <= *options_.to);
}

Mark Collector::MarkOf(const DatedLine& d) const {
    return {d.date, d.line.hour, d.line.minute, d.line.second, ToUtf8(d.line.task), d.number};
}

// A lone report takes every line, whatever its head says. Otherwise the result may be empty, or
// hold several timers that stand at the same figures.
std::vector<std::size_t> Collector::ChainOf(const LogLine& end) const {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < reports_.size(); ++i)
        if (reports_.size() == 1 || heads_[i] == std::pair(end.elapsed, end.cents)) found.push_back(i);
    return found;
}

void Collector::Count(LogReport& report, const DatedLine& start, const DatedLine& end) {
    // A session belongs wholly to the day it started, even when it ends after midnight.
    if (!InRange(start.date)) return;
    Totals session{1, 0, 0, 0, 0};
    // The log's figures are running totals, so a session is their difference: 3600 to 5400 is 1800
    // seconds. One whose difference overflows is left out.
    if (__builtin_sub_overflow(end.line.elapsed, start.line.elapsed, &session.seconds) ||
        __builtin_sub_overflow(end.line.cents, start.line.cents, &session.cents))
        return;
    session.billed = RoundUp(session.seconds, options_.round);
    if (report.timer) {
        // The timer's own cost of its figures, so the add-ins come out to the cent.
        const double rate = report.timer->rate;
        // If the time costs 6000 cents at the start and 9000 at the end while the log's cents grow
        // by 3500, the add-ins are 500. With rounding on, the billed time is priced afresh and
        // those 500 are added unchanged.
        const std::int64_t time = TimeCents(end.line.elapsed, rate) - TimeCents(start.line.elapsed, rate);
        session.addIns = session.cents - time;
        if (options_.round > 0) session.cents = TimeCents(session.billed, rate) + session.addIns;
    }
    // The period's text is made again only when the date changes.
    if (start.date != lastDate_) lastDate_ = start.date, lastPeriod_ = PeriodOf(start.date, options_.by);
    report.rows[{lastPeriod_, ToUtf8(start.line.task)}].Add(session);
    report.total.Add(session);
    if (!report.first || start.date < *report.first) report.first = start.date;
    if (!report.last || start.date > *report.last) report.last = start.date;
}

void Collector::Session(const DatedLine& start, const DatedLine& end) {
    if (reports_.size() == 1) return Count(*reports_.front(), start, end);
    std::vector<std::size_t> chain = ChainOf(end.line);
    if (chain.size() != 1) {
        // Several timers, and the figures do not say whose: the rate may.
        std::vector<std::size_t> rated = chain;
        if (chain.empty())
            for (std::size_t i = 0; i < reports_.size(); ++i) rated.push_back(i);
        // Keeps the timers whose rate explains the session's cents exactly, so add-ins rule a
        // timer out here. A timer already ruled out by the heads is tried only when no head
        // matched.
        std::erase_if(rated, [&](std::size_t i) {
            if (!reports_[i]->timer) return true;
            const double rate = reports_[i]->timer->rate;
            return TimeCents(end.line.elapsed, rate) - TimeCents(start.line.elapsed, rate) !=
                   end.line.cents - start.line.cents;
        });
        chain = rated;
    }
    if (chain.size() == 1) {
        // Moved even for a session outside the range, which Count then ignores; otherwise older
        // sessions inside it would no longer match.
        heads_[chain.front()] = std::pair(start.line.elapsed, start.line.cents);
        Count(*reports_[chain.front()], start, end);
        return;
    }
    // Nobody knows which of these timers to move back, so their heads are emptied. Such a timer
    // gets a head again once its rate alone fits a session.
    for (auto& head : heads_)
        if (head == std::pair(end.line.elapsed, end.line.cents)) head.reset();
    if (!InRange(start.date)) return;
    for (LogReport* r : reports_) r->ambiguous.push_back({MarkOf(start), {start.number}, {end.number}});
    warnings_.emplace_back(end.number, "the session from line " + std::to_string(start.number) +
                                           " fits more than one of the timers: ambiguous, not counted");
}

void Collector::Open(const DatedLine& start) {
    std::vector<std::size_t> chain = ChainOf(start.line);
    if (!InRange(start.date)) return;
    // Unless exactly one timer fits, the open session is listed under all of them, though the
    // warning is given once.
    if (chain.size() != 1) {
        chain.clear();
        for (std::size_t i = 0; i < reports_.size(); ++i) chain.push_back(i);
    }
    for (std::size_t i : chain) reports_[i]->open.push_back(MarkOf(start));
    warnings_.emplace_back(start.number, "Start with no Stop after it: the session is open and not counted");
}

void Collector::Unpaired(const DatedLine& end) {
    std::vector<std::size_t> chain = ChainOf(end.line);
    // Without a Start the figures before this line are unknown, so the chain breaks here.
    for (std::size_t i : chain) heads_[i].reset();
    if (!InRange(end.date)) return;
    if (end.line.event == Event::Reset) {
        if (chain.empty())
            for (std::size_t i = 0; i < reports_.size(); ++i) chain.push_back(i);
        for (std::size_t i : chain) reports_[i]->resets.push_back(MarkOf(end));
    } else {
        warnings_.emplace_back(end.number, "Stop with no Start before it: not counted");
    }
}

void Collector::Ambiguous(const std::vector<DatedLine>& starts, const std::vector<DatedLine>& ends) {
    // Heads are emptied before the range is looked at, as the chain has to hold for older lines
    // too. Both lists must have been filled: the first Start gives the date and the mark.
    for (const DatedLine& end : ends)
        for (auto& head : heads_)
            if (head == std::pair(end.line.elapsed, end.line.cents)) head.reset();
    if (!InRange(starts.front().date)) return;
    Ambiguity a{MarkOf(starts.front()), {}, {}};
    for (const DatedLine& s : starts) a.starts.push_back(s.number);
    for (const DatedLine& e : ends) a.ends.push_back(e.number);
    for (LogReport* r : reports_) r->ambiguous.push_back(a);
    const std::string what = "fits the Starts of lines " + LineList(a.starts) +
                             " alike: which closed which is ambiguous, not counted";
    for (const DatedLine& e : ends)
        warnings_.emplace_back(e.number, (e.line.event == Event::Reset ? "Reset " : "Stop ") + what);
}

std::vector<std::pair<long, std::string>> Collector::Finish() {
    auto byLine = [](const Mark& a, const Mark& b) { return a.number < b.number; };
    for (LogReport* r : reports_) {
        std::sort(r->open.begin(), r->open.end(), byLine);
        std::sort(r->resets.begin(), r->resets.end(), byLine);
        std::sort(r->ambiguous.begin(), r->ambiguous.end(),
                  [](const Ambiguity& a, const Ambiguity& b) { return a.first.number < b.first.number; });
    }
    // The warnings are moved out unsorted; ReadLog sorts them together with its own.
    return std::move(warnings_);
}

}  // namespace report
