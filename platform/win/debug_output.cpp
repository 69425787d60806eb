/*
 * Passes the length to fprintf, so the text needs no terminating NUL.
 */
#include "platform/win/debug_output.h"

#include <cstdio>

namespace ostrel::win {

void DebugOutput(std::string_view text) {
  std::fprintf(stderr, "ostrel: %.*s\n", static_cast<int>(text.size()), text.data());
}

}  // namespace ostrel::win
