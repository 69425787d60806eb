// A record of the program's start-up and shutdown steps, one short name per
// step in the order they ran (the module initialisers, the map engine's
// start-up, the thread starts and stops, the save at the end ...). Tests read
// it to check the order; the program only appends a few dozen names a run.
// Any thread may record.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

void RecordProgramStep(std::string_view name);
std::vector<std::string> ProgramSteps();
void ClearProgramSteps();

}  // namespace ostrel
