// The per-fix GIS logging step: logs the current fix into the open feature
// of the open job when the logging interval allows. No job can be opened
// yet, so it does nothing.
#pragma once

namespace ostrel {

void LogFixToJob();

}  // namespace ostrel
