// The lines of an open log file, read in fixed memory forwards or backwards. The file's
// first `size` bytes are read; a final line ending ends the last line. A line longer
// than kMaxLine is not kept: it comes back empty, marked too long.
#pragma once

#include <sys/types.h>

#include <string_view>
#include <vector>

namespace report {

constexpr std::size_t kMaxLine = 64 * 1024;

class LineReader {
public:
    LineReader(int fd, off_t size, bool backwards);
    // The next line without its LF; false at the end or after a read error.
    bool Next(std::string_view& line, bool& tooLong);
    bool Failed() const { return failed_; }

private:
    bool Forward(std::string_view& line, bool& tooLong);
    bool Backward(std::string_view& line, bool& tooLong);
    bool Read(char* to, std::size_t count, off_t at);

    int fd_;
    bool backwards_;
    off_t content_;  // the bytes that hold lines: the size without a final LF
    off_t pos_;      // forwards: next file offset to read; backwards: file offset of begin_
    std::vector<char> data_;
    std::size_t begin_ = 0, end_ = 0;
    bool done_ = false, skipping_ = false, failed_ = false;
};

}  // namespace report
