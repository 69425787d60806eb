// Saving the track log as a route: the newest points are thinned to their
// turn points, simplified to at most 31 points, stored as waypoints named
// "TnnPmm" and joined into the first free route. Runs on the GUI thread (the
// track menu).
#pragma once
#include <cstdint>
#include <vector>

namespace ostrel {

struct MercatorPoint {
  double x;
  double y;
};

// Squared distance from p to the segment a-b in Mercator units (x
// differences taken the short way round).
double SegmentDistanceSquared(const MercatorPoint& p, const MercatorPoint& a, const MercatorPoint& b);
// Some point of list strictly between positions a and i lies farther than
// tol2 (squared) from the segment a-i.
bool SegmentHasOutlier(const std::vector<MercatorPoint>& list, int a, int i, double tol2);
// Keeps the first and last point and every point where the path bends away
// by more than the tolerance; result: positions into list.
std::vector<int> SimplifyTrackList(const std::vector<MercatorPoint>& list, double tol2);
// Keeps the first point, the points where the path turns (at least
// spacing2 from the last kept point, and turning back or turning by a sine
// squared of turnRatio with an offset of turnSize), and the last point;
// stops at `limit` kept points. Result: positions into list.
std::vector<int> SelectTurnPoints(const std::vector<MercatorPoint>& list, double spacing2, double turnSize,
                                  double turnRatio, int limit);
// The Mercator position of a track slot (slot outside 0..1999: 0, 0).
MercatorPoint GetTrackPointMercator(int slot);
// Adds the waypoint "<prefix><nn>" (the first free nn) at the track point;
// the slot, or -1 when the store is full.
int CreateSavedTrackWaypoint(const char* prefix, int slot);

namespace track_log {

// Saves the track as a route: the number of points saved, or 0 when no
// route could be built.
int BuildSavedTrack();

}  // namespace track_log
}  // namespace ostrel
