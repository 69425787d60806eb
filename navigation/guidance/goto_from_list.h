// The Goto command of the waypoint, search and result lists, as the
// navigation engine carries it out; the screen that gives the command asks
// the user first (screens/waypoints/details/goto_question.h). A search
// result that is not a stored waypoint goes in as temporary waypoint 1003.
#pragma once

namespace ostrel {

// Whether a Goto started now replaces one that runs: a destination is set
// and no route is active. The question then says so.
bool GotoFromListReplaces();

// Ends what is navigated to, deletes the temporary waypoints of a search
// result (1003) and of a GIS feature, stores waypoint 1003 when w is 1003
// (name, and latitude and longitude in radians in the primary datum; a
// caller that holds a WGS 84 map position converts it first) and starts a
// Goto to w. Without a fix the Goto stays off.
void StartGotoFromList(int w, const char* name, double latitude, double longitude);

}  // namespace ostrel
