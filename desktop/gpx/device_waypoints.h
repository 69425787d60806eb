// The waypoints, routes and track log of a device root, for the GPX tool:
// the root opened as a session (session/device_session.h: the program's
// single-instance lock, its MEMORY.DAT loaded and checked as the program's
// start-up does); an import is planned and checked whole before the first
// store changes, and kept with the program's own MEMORY.DAT save (a
// temporary file renamed over the old).
#pragma once
#include <string>
#include <vector>

#include "desktop/gpx/gpx_file.h"
#include "session/device_session.h"

namespace ostrel::desktop {

// The name the GPX file and a route's name take for routes (1..20).
std::string DeviceRouteName(int route);
// The English name of a waypoint icon, as it travels in GPX's sym.
std::string IconSymbol(int icon);
// The icon of a GPX symbol: the icon whose English name it is (case does
// not count); -1 for a symbol that names none.
int IconOfSymbol(const std::string& symbol);

// The stored user waypoints, the routes in use (their points in travel
// order) and the track log (oldest point first) of the session's root as
// GPX contents; nothing when the stores do not hold that root's
// (DeviceSession::LoadStores).
GpxContents ReadDeviceWaypoints(const session::DeviceSession& device);

// What an import of a GPX file did. (A name of its own: the job import's
// report is desktop::ImportReport, and a program that links both libraries
// must not meet two classes of one name.)
struct GpxImportReport {
  std::vector<std::string> changes;   // names, messages and symbols that changed
  std::vector<std::string> existing;  // waypoints already there by name and place (not stored again)
  std::vector<std::string> leftOut;   // what the file holds that is not imported (its tracks)
  int waypointsAdded = 0;
  int routesAdded = 0;
};

// Stores the file's waypoints and routes in the session's root and saves
// its MEMORY.DAT; the stores must hold that root's (LoadStores). A point
// of a stored waypoint's name (or a name the file gave before) is that
// waypoint only at its place (within a metre); elsewhere it is stored
// under another name, listed. Tracks are not imported; each is listed.
// Every limit is checked before the first store changes: names
// within 8 characters and messages within 30 in the device's code page
// (Windows-1252; what had to change is listed), elevations within the
// entered range, free waypoint, message and route slots, 2 to 31 points a
// route, each leg longer than the shortest route leg. False with the reason
// and nothing written when one fails, or when the file has neither
// waypoints nor routes.
bool ImportGpx(session::DeviceSession& device, const GpxContents& contents, GpxImportReport& report,
               std::string& error);

}  // namespace ostrel::desktop
