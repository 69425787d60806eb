// The program states an input script can wait for ("until MS NAME"). The
// host layer knows no program state: the program offers each state as a
// named test at start-up, before the script is loaded (the device program
// offers "fix": the receiver has delivered a position fix; it registers its
// states first thing in main, app/main.cpp). A script that waits for a
// state nobody registered is refused when it is loaded.
//
//   RegisterScriptCondition("fix", [] { return ...; }, "the receiver has delivered a position fix");
//
// A test runs on the GUI thread, from the message loop's input pump, and
// must not block.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::host {

using ScriptCondition = bool (*)();
// Called when an until step on the condition begins, for a state that
// counts from there (something happened since the step began).
using ScriptConditionStart = void (*)();

// A name is 1..32 letters, digits, '-' or '_', and not one of the script's
// own words ("not", "text", "pixel", "drawn"); the description is the line that --help shows.
// False (nothing registered) for a bad name or no test; a second
// registration of a name replaces the first.
bool RegisterScriptCondition(std::string_view name, ScriptCondition test, std::string_view description,
                             ScriptConditionStart start = nullptr);
void UnregisterScriptCondition(std::string_view name);
// The test of the name, or null.
ScriptCondition FindScriptCondition(std::string_view name);
// The start of the name's test, or null (none, or no such condition).
ScriptConditionStart FindScriptConditionStart(std::string_view name);

struct ScriptConditionInfo {
  std::string name;
  std::string description;
};
// The registered conditions, in name order.
std::vector<ScriptConditionInfo> ScriptConditions();

}  // namespace ostrel::host
