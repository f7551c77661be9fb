/*
 * Pairs Starts with ends while the log is read backwards: an end waits in waiting_, and a Start
 * fed later looks there for ends whose key is within one second of its own. No fit gives Open, one
 * ungrouped fit gives Session, and anything else goes into a group reported as ambiguous. Finish
 * must follow the last Feed, or the ends still waiting go unreported.
 */
#include "sessions.h"

#include <algorithm>

namespace report {

void SessionPairer::Feed(const DatedLine& dated) {
    if (dated.line.event != Event::Start) {
        waiting_.push_back({KeyOf(dated), dated, 0});
        waiting_.back().end.line.task = {};  // the reader's buffer moves on; an end's task is not reported
        if (waiting_.size() > kMaxWaiting) DropOldest();
        return;
    }
    const std::int64_t key = KeyOf(dated);
    std::size_t fits = 0, at = 0;
    for (std::size_t i = waiting_.size(); i-- > 0;)
        if (waiting_[i].key >= key - 1 && waiting_[i].key <= key + 1) ++fits, at = i;
    if (fits == 0) {
        sink_.Open(dated);
        return;
    }
    // A lone fit that already belongs to a group is still ambiguous, since another Start fitted it
    // too.
    if (fits == 1 && waiting_[at].group == 0) {
        sink_.Session(dated, waiting_[at].end);
        waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(at));
        return;
    }
    // Fitted by more than one end: the ends and every group they belong to become one.
    const std::size_t id = next_++;
    // Map references survive the erasing of other entries, so this one stays valid through the
    // merge below.
    std::vector<DatedLine>& starts = taken_[id];
    std::vector<std::size_t> merged;
    for (const Waiting& w : waiting_)
        if (w.key >= key - 1 && w.key <= key + 1 && w.group != 0) merged.push_back(w.group);
    for (std::size_t old : merged) {
        auto found = taken_.find(old);
        // merged names a group once per fitting end, so a repeat finds its entry gone.
        if (found == taken_.end()) continue;
        starts.insert(starts.end(), found->second.begin(), found->second.end());
        taken_.erase(found);
    }
    std::size_t ends = 0;
    for (Waiting& w : waiting_) {
        if ((w.key >= key - 1 && w.key <= key + 1) || std::find(merged.begin(), merged.end(), w.group) != merged.end())
            w.group = id;
        ends += w.group == id;
    }
    starts.push_back(dated);
    starts.back().line.task = {};
    // With ends of keys 100 and 101, a Start of key 100 groups both and waits, 1 against 2; a
    // Start of key 101 makes it 2 against 2 and closes the group.
    if (starts.size() >= ends) Close(id);
}

void SessionPairer::DropOldest() {
    if (waiting_.front().group == 0) {
        sink_.Unpaired(waiting_.front().end);
        waiting_.pop_front();
    } else {
        // The front end leaves with its whole group, so Finish's loop shrinks the queue on each
        // turn.
        Close(waiting_.front().group);
    }
}

void SessionPairer::Close(std::size_t id) {
    std::vector<DatedLine> ends;
    for (auto w = waiting_.begin(); w != waiting_.end();) {
        if (w->group != id) {
            ++w;
            continue;
        }
        ends.push_back(w->end);
        w = waiting_.erase(w);
    }
    std::vector<DatedLine> starts = std::move(taken_[id]);
    taken_.erase(id);
    auto byLine = [](const DatedLine& a, const DatedLine& b) { return a.number < b.number; };
    std::sort(starts.begin(), starts.end(), byLine);
    std::sort(ends.begin(), ends.end(), byLine);
    sink_.Ambiguous(starts, ends);
}

void SessionPairer::Finish() {
    while (!waiting_.empty()) DropOldest();
    taken_.clear();
}

}  // namespace report
