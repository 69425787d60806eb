/*
 * Stores the drawn path in one static buffer that the shared point list refers to while the path
 * is open. OpenPathBuffers has to come first: the list's pointer doubles as the open flag, and
 * AddPathPoint stores nothing without it.
 */
#include "mapview/screen/overlay_point_list.h"

#include <cstring>

#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/quick_distance.h"

namespace ostrel {
namespace {

constexpr float kShortestPathStep = 1.0f;  // metres

struct PathBuffers {
  double points[kPathPointLimit][2];
  int16_t elevations[kPathPointLimit];
};

PathBuffers& Buffers() {
  static PathBuffers buffers{};
  return buffers;
}

}  // namespace

OverlayPointList& GetOverlayPointList() {
  static OverlayPointList list;
  return list;
}

void OpenPathBuffers() {
  std::memset(&Buffers(), 0, sizeof(PathBuffers));
  GetOverlayPointList().points = Buffers().points;
  GetOverlayPointList().count = 0;
}

void ClosePathBuffers() {
  GetOverlayPointList().count = 0;
  // Only the list lets go of the buffer; the static contents remain until the next opening zeroes
  // them.
  GetOverlayPointList().points = nullptr;
}

bool PathBuffersOpen() { return GetOverlayPointList().points == Buffers().points; }

double (*PathPoints())[2] { return Buffers().points; }

int16_t* PathElevations() { return Buffers().elevations; }

PathPointResult AddPathPoint(double longitude, double latitude) {
  if (!PathBuffersOpen()) return kPathPointIgnored;
  int16_t& count = PathPointCount();
  if (count > 0) {
    const double* last = Buffers().points[count - 1];
    // Written as a negated comparison so that a distance that is not a number is ignored too.
    // Tested before the limit, so repeating the last point of a full path gives ignored, not full.
    if (!(QuickDistance(last[1] * kDegToRad, last[0] * kDegToRad, latitude * kDegToRad, longitude * kDegToRad) >
          kShortestPathStep))
      return kPathPointIgnored;
  }
  if (count >= kPathPointLimit) return kPathFull;
  Buffers().points[count][0] = longitude;
  Buffers().points[count][1] = latitude;
  ++count;
  return kPathPointStored;
}

}  // namespace ostrel
