// The language the text tests' double-byte provider reports: a test
// installs Japanese() and turns the double-byte rules on or off by the flag
// alone, which the rules ask again at every call.
#pragma once

namespace ostrel::testing {

inline bool g_japanese = false;
inline bool Japanese() { return g_japanese; }

}  // namespace ostrel::testing
