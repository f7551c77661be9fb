#include "sessions.h"

#include <algorithm>

namespace report {

void SessionPairer::Feed(const DatedLine& dated) {
    if (dated.line.event != Event::Start) {
        const std::size_t id = next_++;
        Group& group = groups_[id];
        group.ends.push_back(dated);
        group.ends.back().line.task = {};  // the reader's buffer moves on; an end's task is not reported
        waiting_.emplace(KeyOf(dated), id);
        order_.push_back(id);
        if (waiting_.size() > kMaxWaiting) {
            // The latest end has waited longest for its Start: it is given up first.
            while (!groups_.count(order_.front())) order_.pop_front();
            const std::size_t oldest = order_.front();
            auto at = std::find_if(waiting_.begin(), waiting_.end(), [&](const auto& w) { return w.second == oldest; });
            Drop(at);
        }
        if (order_.size() > 2 * kMaxWaiting)
            order_.erase(std::remove_if(order_.begin(), order_.end(), [&](std::size_t g) { return !groups_.count(g); }),
                         order_.end());
        return;
    }
    const std::int64_t key = KeyOf(dated);
    std::vector<Waiting::iterator> fits;
    for (auto at = waiting_.lower_bound(key - 1); at != waiting_.end() && at->first <= key + 1; ++at) fits.push_back(at);
    if (fits.empty()) {
        sink_.Open(dated);
        return;
    }
    const std::size_t id = fits.front()->second;
    if (fits.size() == 1 && groups_[id].ends.size() == 1 && groups_[id].starts.empty()) {
        sink_.Session(dated, groups_[id].ends.front());
        waiting_.erase(fits.front());
        groups_.erase(id);
        return;
    }
    // Fitted by more than one end: every group it touches becomes one.
    Group& merged = groups_[id];
    for (auto at : fits) {
        if (at->second == id) continue;
        const std::size_t other = at->second;
        auto found = groups_.find(other);
        if (found == groups_.end()) continue;
        merged.ends.insert(merged.ends.end(), found->second.ends.begin(), found->second.ends.end());
        merged.starts.insert(merged.starts.end(), found->second.starts.begin(), found->second.starts.end());
        for (auto& [k, g] : waiting_)
            if (g == other) g = id;
        groups_.erase(found);
    }
    merged.starts.push_back(dated);
    merged.starts.back().line.task = {};
    if (merged.starts.size() >= merged.ends.size()) Close(id);
}

void SessionPairer::Drop(Waiting::iterator at) {
    const std::size_t id = at->second;
    Group& group = groups_[id];
    if (group.starts.empty() && group.ends.size() == 1) {
        sink_.Unpaired(group.ends.front());
        waiting_.erase(at);
        groups_.erase(id);
    } else {
        Close(id);
    }
}

void SessionPairer::Close(std::size_t id) {
    for (auto at = waiting_.begin(); at != waiting_.end();) at = at->second == id ? waiting_.erase(at) : std::next(at);
    Group& group = groups_[id];
    auto byLine = [](const DatedLine& a, const DatedLine& b) { return a.number < b.number; };
    std::sort(group.starts.begin(), group.starts.end(), byLine);
    std::sort(group.ends.begin(), group.ends.end(), byLine);
    sink_.Ambiguous(group.starts, group.ends);
    groups_.erase(id);
}

void SessionPairer::Finish() {
    while (!waiting_.empty()) Drop(waiting_.begin());
    groups_.clear();
}

}  // namespace report
