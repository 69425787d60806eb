// The PC link's deletion command (CMD "DEL"), under GlobalDataLock:
//   "WAY"  ends the Goto, deletes every route, empties the waypoint store and
//          the waypoint messages;
//   "ROU"  ends the Goto, deletes every route;
//   "TRA"  clears the track log;
//   "FIX"  empties the fix history;
//   "ALL"  clears the warm-start marker, deletes MEMORY.DAT and quits, so the
//          next start begins from factory values.
// Afterwards the navigation solution is invalid. Result 2; 3 for any other
// argument.
#pragma once

namespace ostrel {

int DeleteByCommand(const char* argument);

}  // namespace ostrel
