// The waypoint icon table's code texts: the short codes ("a" to "z", then
// "aa" to "ap") by which waypoint icons travel in PC sentences and waypoint
// files. 42 entries; entry k stands for icon index k.
#pragma once

namespace ostrel {

constexpr int kWaypointIconCodeCount = 42;
// The icon index that the code "zz" stands for.
constexpr int kWaypointIconIndexZz = 105;

// The code of the entry whose icon index matches; the first entry's code
// when none does.
const char* GetWaypointIconByIndex(int iconIndex);
// The icon index of the entry whose code matches (compared whole); 105 for
// "zz"; 0 when none matches or code is null.
int GetWaypointIconIndexByCode(const char* code);

}  // namespace ostrel
