// A local TCP port that nobody listens on at the moment (for a server a test
// or a tool starts: gpsd, gpsfake).
#pragma once
#include <string>

namespace ostrel::desktop {

// The port's number as text; empty when none could be had.
std::string FreeLocalPort();

}  // namespace ostrel::desktop
