// Runs a public command-line tool (GeoConvert, GeodSolve, cs2cs ...) as a
// filter: the input lines go to its standard input, its output lines come
// back. The independent reference of the numeric tests.
#pragma once
#include <string>
#include <vector>

namespace ostrel::testing {

// The output lines (without line ends) of `command` fed with the lines;
// empty when it could not run or gave a line count other than the input's.
std::vector<std::string> RunFilter(const std::string& command, const std::vector<std::string>& lines);

}  // namespace ostrel::testing
