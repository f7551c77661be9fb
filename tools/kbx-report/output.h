// The report's file: written beside its final name and put in place whole.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// Replaces PATH with TEXT, or leaves it as it was and says why in `error`. A path that
// names one of the logs is refused: the report never takes a log's place.
bool WriteOutput(const std::string& path, const std::string& text, const std::vector<std::string>& logs,
                 std::string& error);

// The same for a report written a piece at a time: PRODUCE hands each piece to its sink.
using Sink = std::function<void(std::string_view)>;
bool WriteOutput(const std::string& path, const std::function<void(const Sink&)>& produce,
                 const std::vector<std::string>& logs, std::string& error);

// PRODUCE's pieces to standard output, as they come; false with `error` at a fault.
bool WriteStandardOutput(const std::function<void(const Sink&)>& produce, std::string& error);

}  // namespace report
