#include "sessions.h"

namespace report {

void SessionPairer::Feed(const DatedLine& dated) {
    if (dated.line.event != Event::Start) {
        // Two ends in a row: the later one had no Start.
        if (end_) sink_.Unpaired(*end_);
        end_ = dated;
        end_->line.task = {};  // the reader's buffer moves on; an end's task is not reported
        return;
    }
    if (end_) {
        sink_.Session(dated, end_->line.elapsed - dated.line.elapsed, end_->line.cents - dated.line.cents);
        end_.reset();
    } else {
        sink_.Open(dated);
    }
}

void SessionPairer::Finish() {
    if (end_) sink_.Unpaired(*end_);
    end_.reset();
}

}  // namespace report
