// The device's debug output: texts for a developer, never shown to the user.
// The host writes each one as a line to the diagnostics (stderr).
#pragma once
#include <string_view>

namespace ostrel::win {

void DebugOutput(std::string_view text);

}  // namespace ostrel::win
