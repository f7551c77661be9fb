// The report's file: written beside its final name and put in place whole.
#pragma once

#include <string>
#include <vector>

namespace report {

// Replaces PATH with TEXT, or leaves it as it was and says why in `error`. A path that
// names one of the logs is refused: the report never takes a log's place.
bool WriteOutput(const std::string& path, const std::string& text, const std::vector<std::string>& logs,
                 std::string& error);

}  // namespace report
