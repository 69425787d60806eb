/*
 * Draws the logged track and a movable tail on the map image, in two ways that share one static
 * TrackTrailState. The full redraw empties the cache, walks the ring from its oldest point and
 * leaves the last joined slot behind. The update then erases the old tail, joins the slots from
 * there up to the head and draws a new tail to the position marker. The tail has to go before new
 * segments are drawn, because drawing it a second time restores only pixels that have not changed
 * since.
 */
#include "mapview/screen/track_trail.h"

#include <cmath>

#include "frame/settings/settings_store.h"
#include "geodesy/datums/geodesy_constants.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/graphics_request.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/canvas/map_lines.h"
#include "mapview/view/map_view_record.h"
#include "mapview/window/map_window.h"
#include "mapview/view/map_coordinates.h"
#include "frame/device/map_refresh_flags.h"
#include "navigation/fix/position_fix.h"

namespace ostrel {
namespace {

constexpr uint8_t kTrailColour = 3;
// The tail is drawn in exclusive-or with white, which inverts what lies
// below (XOR with black would change nothing on this canvas).
constexpr uint8_t kTailColour = 0;

TrackTrailState& Trail() {
  static TrackTrailState state;
  return state;
}

// The map image with the trail style in the raster mode; the surface, line
// style and colour come back at the end of the scope.
class TrailDrawScope : public DrawingStateScope {
 public:
  explicit TrailDrawScope(uint8_t rasterMode) : DrawingStateScope(kSurfaceMapImage) {
    LineStyle style;
    style.width = 1;
    style.pattern = kTrailPattern;
    style.rasterMode = rasterMode;
    SetLineStyle(style);
    SetForegroundColor(rasterMode == kRasterXor ? kTailColour : kTrailColour);
  }
};

SurfaceRect WindowRect() {
  SurfaceRect rect;
  GetMapWindowRect(rect);
  return rect;
}

// Counting whole weeks in makes times comparable across a week change: second 604790 of one week
// and second 10 of the next are 20 seconds apart. Fractions of a second are dropped.
double FullGpsTime(const TrackPoint& p) { return double(p.week) * kSecondsPerWeek + std::trunc(p.secondsOfWeek); }

uint16_t NextIndex(int i) { return uint16_t((i + 1) % kTrackPoints); }

// Pixels stay as they are: with tailDrawn at 0 the next update will not erase a tail still on the
// image, so the image has to be rendered again, which ResetTrackTrail requests.
void ClearCache() {
  TrackTrailState& t = Trail();
  for (uint16_t& i : t.lastThree) i = kNoTrailIndex;
  t.lastJoined = kNoTrailIndex;
  t.tailDrawn = 0;
}

// Does not erase anything; the tail must already be off the image, or the image rendered anew.
void ForgetTail() {
  TrackTrailState& t = Trail();
  t.tailDrawn = 0;
  for (int32_t& v : t.tail) v = -1;
  t.tailVisible = SurfaceLine{};
}

// Joins slots i and j; false when either cannot be read.
bool JoinSlots(int i, int j) {
  // A segment left out for a time gap or for lying outside the window still counts as joined, so a
  // walk goes on past it; an unreadable slot ends the walk.
  TrackPoint a{}, b{};
  if (GetTrackPoint(a, i) == 0 || GetTrackPoint(b, j) == 0) return false;
  DrawTrailSegment(a, b);
  return true;
}

}  // namespace

const TrackTrailState& GetTrackTrailState() { return Trail(); }

bool IsValidTrackIndex(int16_t index) { return index >= 0 && index < kTrackPoints; }

void PushTrailIndex(uint16_t index) {
  TrackTrailState& t = Trail();
  if (t.lastThree[2] == index) return;
  t.lastThree[0] = t.lastThree[1];
  t.lastThree[1] = t.lastThree[2];
  t.lastThree[2] = index;
}

bool AreTrailPointsJoined(const TrackPoint& a, const TrackPoint& b) {
  // The limit itself is excluded: 14399 seconds apart joins, 14400 does not.
  return std::fabs(FullGpsTime(a) - FullGpsTime(b)) < kTrailGapSeconds;
}

int DrawTrailSegment(const TrackPoint& a, const TrackPoint& b) {
  if (!AreTrailPointsJoined(a, b)) return 0;
  const double aLongitude = a.longitude * kRadToDeg, aLatitude = a.latitude * kRadToDeg;
  double bLongitude = b.longitude * kRadToDeg;
  const double bLatitude = b.latitude * kRadToDeg;
  // Takes the short way round the date line: from 179 to -179 degrees the difference is -358, so
  // the second point becomes 181 and the line spans 2 degrees instead of crossing the whole map.
  if (bLongitude - aLongitude > 180.0) bLongitude -= 360.0;
  if (bLongitude - aLongitude < -180.0) bLongitude += 360.0;
  const MapImagePoint p = GeoToScreen(aLongitude, aLatitude);
  const MapImagePoint q = GeoToScreen(bLongitude, bLatitude);
  if (p == q) return 0;
  SurfaceLine visible;
  if (ClipLineToRect({{p.x, p.y}, {q.x, q.y}}, WindowRect(), visible) == 0) return 0;
  DrawMapLine(visible.from, visible.to);
  return 1;
}

void ResetTrackTrail() {
  ClearCache();
  RequestMapRefresh(kMapRefreshFull);
}

int IsTrackTailClear() { return Trail().tailDrawn == 0 ? 1 : 0; }

int IsTrackTrailAllowed() { return 1; }

void RedrawTrackTrail() {
  if (!GetMapCanvas().IsCreated()) return;
  TrailDrawScope scope(kRasterCopy);
  if (ReadSetting(setting::ShowTrackLines) != 1) return;
  // The full redraw is the refresh: its reset asks for no other.
  ClearCache();
  // A freshly rendered image holds no tail, so exclusive-or drawing at the old place would add one
  // instead of removing it.
  ForgetTail();
  int16_t head = 0, count = 0;
  GetTrackHeadAndCount(head, count);
  if (count == 0) return;
  // In a full ring the slot after the head is the oldest, so head 4 starts the walk at 5; before
  // that the points begin at slot 0.
  int i = count == kTrackPoints ? NextIndex(head) : 0;
  PushTrailIndex(uint16_t(i));
  for (int step = 0; step < count - 1; ++step) {
    const uint16_t j = NextIndex(i);
    if (!JoinSlots(i, j)) return;
    PushTrailIndex(j);
    Trail().lastJoined = j;
    i = j;
  }
}

void UpdateTrackTrail() {
  if (!GetMapCanvas().IsCreated()) return;
  int16_t head = 0, count = 0;
  GetTrackHeadAndCount(head, count);
  if (count < 1) return;
  TrackTrailState& t = Trail();
  if (t.tailDrawn != 0) {
    // The clipped line is stored and repeated as it was, since a line clipped or projected anew
    // could touch other pixels and leave traces.
    TrailDrawScope xorScope(kRasterXor);
    DrawMapLine(t.tailVisible.from, t.tailVisible.to);
    ForgetTail();
  }
  {
    TrailDrawScope scope(kRasterCopy);
    for (int k = 0; k < 2; ++k) {
      // An empty cache entry, 0xFFFF, becomes -1 here and fails the index check. In copy mode
      // drawing a segment again does no harm.
      const int16_t a = int16_t(t.lastThree[k]), b = int16_t(t.lastThree[k + 1]);
      if (IsValidTrackIndex(a) && IsValidTrackIndex(b) && a != b && !JoinSlots(a, b)) return;
    }
    // From the last joined point up to the head; nothing when it is the head.
    int i = t.lastJoined == kNoTrailIndex ? 0 : t.lastJoined;
    // With slot 7 joined last and the head at 9, this joins 7 to 8 and 8 to 9. The step limit ends
    // the walk after one round should the head lie outside the ring.
    for (int step = 0; step < kTrackPoints && i != head; ++step) {
      const uint16_t j = NextIndex(i);
      if (!JoinSlots(i, j)) return;
      PushTrailIndex(j);
      // Stored after each join, so that a walk stopped by an unreadable slot resumes at this point
      // in the next update.
      t.lastJoined = j;
      i = j;
    }
  }
  TrackPoint newest{};
  PositionFix fix{};
  FixHeader header{};
  if (GetTrackPoint(newest, head) == 0 || GetCurrentFix(fix, header) == 0) return;
  double longitude = newest.longitude * kRadToDeg;
  const double fixLongitude = fix.longitude * kRadToDeg;
  // Brings the newest point to the fix's side of the date line: 179.5 against a fix at -179.5
  // becomes -180.5, and the tail stays short.
  if (longitude - fixLongitude > 180.0) longitude -= 360.0;
  if (longitude - fixLongitude < -180.0) longitude += 360.0;
  const MapImagePoint p = GeoToScreen(longitude, newest.latitude * kRadToDeg);
  const MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);
  const MapImagePoint q{position.X, position.Y};
  if (p == q) return;
  SurfaceLine visible;
  if (ClipLineToRect({{p.x, p.y}, {q.x, q.y}}, WindowRect(), visible) == 0) {
    ForgetTail();
    return;
  }
  TrailDrawScope xorScope(kRasterXor);
  DrawMapLine(visible.from, visible.to);
  t.tail[0] = p.x;
  t.tail[1] = p.y;
  t.tail[2] = q.x;
  t.tail[3] = q.y;
  t.tailVisible = visible;
  t.tailDrawn = 1;
}

}  // namespace ostrel
