/*
 * Reads the lines of a file of known size, from the start or from the end, through one buffer of
 * limited size. Next hands the work to Forward or Backward, which look for a line break in the
 * window from begin_ to end_ and call Read for more when there is none. pos_ is the file offset
 * where the next chunk starts, or ends when going backwards. Lines longer than kMaxLine come out
 * empty with tooLong set.
 */
#include "lines.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace report {
namespace {
constexpr std::size_t kChunk = 1024 * 1024;
}

// The buffer has room for a full chunk beside an unfinished line of kMaxLine bytes, and is never
// empty. A final line break is left out of content_, so "a\n" gives one line and not an empty
// second one.
LineReader::LineReader(int fd, off_t size, bool backwards)
    // A small log needs no more room than its own size.
    : fd_(fd), backwards_(backwards), content_(size),
      data_(static_cast<std::size_t>(std::min<off_t>(size, kChunk + kMaxLine)) + 1) {
    char last = 0;
    if (size == 0) {
        done_ = true;
    } else if (!Read(&last, 1, size - 1)) {
        done_ = true;
    } else if (last == '\n') {
        content_ = size - 1;
    }
    pos_ = backwards_ ? content_ : 0;
    begin_ = end_ = backwards_ ? data_.size() : 0;
}

// pread may return fewer bytes than asked, so this repeats until count is reached. It succeeds
// only with all of them.
bool LineReader::Read(char* to, std::size_t count, off_t at) {
    while (count > 0) {
        ssize_t n = pread(fd_, to, count, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {  // an error, or the file was cut short while being read
            failed_ = true;
            return false;
        }
        to += n, count -= static_cast<std::size_t>(n), at += n;
    }
    return true;
}

// The line points into the buffer and holds only until the next call, which may move or overwrite
// the bytes. After false, failed_ tells an error from the end.
bool LineReader::Next(std::string_view& line, bool& tooLong) {
    if (done_ || failed_) return false;
    tooLong = false;
    if (!(backwards_ ? Backward(line, tooLong) : Forward(line, tooLong))) return false;
    // Either way the same lines are too long, wherever the chunks fall.
    if (line.size() > kMaxLine) line = {}, tooLong = true;
    return true;
}

bool LineReader::Forward(std::string_view& line, bool& tooLong) {
    for (;;) {
        char* base = data_.data();
        if (auto* nl = static_cast<char*>(std::memchr(base + begin_, '\n', end_ - begin_))) {
            std::size_t at = static_cast<std::size_t>(nl - base);
            line = skipping_ ? std::string_view() : std::string_view(base + begin_, at - begin_);
            tooLong = skipping_;
            skipping_ = false;
            begin_ = at + 1;
            return true;
        }
        if (pos_ == content_) {  // the rest is the last line
            line = skipping_ ? std::string_view() : std::string_view(base + begin_, end_ - begin_);
            tooLong = skipping_;
            done_ = true;
            return true;
        }
        std::size_t partial = end_ - begin_;
        // The start of an over-long line is thrown away, and skipping_ lasts until its line break,
        // so the line is still reported once.
        if (skipping_ || partial > kMaxLine) {
            skipping_ = true;
            partial = 0;
        }
        std::memmove(base, base + begin_, partial);
        begin_ = 0, end_ = partial;
        std::size_t count = std::min<std::size_t>(kChunk, static_cast<std::size_t>(content_ - pos_));
        if (!Read(base + end_, count, pos_)) return false;
        end_ += count, pos_ += static_cast<off_t>(count);
    }
}

// Mirrors Forward: the window sits at the end of the buffer and earlier bytes are read in front of
// it. While skipping, the break found is the one before the long line.
bool LineReader::Backward(std::string_view& line, bool& tooLong) {
    for (;;) {
        char* base = data_.data();
        if (auto* nl = static_cast<char*>(memrchr(base + begin_, '\n', end_ - begin_))) {
            std::size_t at = static_cast<std::size_t>(nl - base);
            line = skipping_ ? std::string_view() : std::string_view(nl + 1, end_ - at - 1);
            tooLong = skipping_;
            skipping_ = false;
            end_ = at;
            return true;
        }
        if (pos_ == 0) {  // the rest is the first line
            line = skipping_ ? std::string_view() : std::string_view(base + begin_, end_ - begin_);
            tooLong = skipping_;
            done_ = true;
            return true;
        }
        std::size_t partial = end_ - begin_;
        if (skipping_ || partial > kMaxLine) {
            skipping_ = true;
            partial = 0;
        }
        std::size_t top = data_.size();
        std::memmove(base + top - partial, base + begin_, partial);
        begin_ = top - partial, end_ = top;
        // Fills the free room before the partial line, but takes no more than the file still has
        // in front of pos_.
        std::size_t count = std::min<std::size_t>(begin_, static_cast<std::size_t>(pos_));
        if (!Read(base + begin_ - count, count, pos_ - static_cast<off_t>(count))) return false;
        begin_ -= count, pos_ -= static_cast<off_t>(count);
    }
}

}  // namespace report
