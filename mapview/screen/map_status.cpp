/*
 * Each position update becomes either a shift of the map layers or a turned and newly drawn map.
 * UpdateMapForPosition drives it: it has UpdateMapRotationState gather settings, fix and velocity
 * into one shared rotation state, then compares the pending rotation with the applied one and the
 * new position with the position view record. InitMapPositionState has to fill that state and the
 * view records beforehand. The rotation counts as applied only once the map has been drawn with
 * it, so a turn that was held back stays open for a later update. The profile line is kept apart,
 * as cached end points that a second XOR drawing removes.
 */
#include "mapview/screen/map_status.h"

#include <algorithm>
#include <cmath>

#include "frame/settings/settings_store.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/geoid_height.h"
#include "geodesy/earth/quick_distance.h"
#include "frame/base/status_flags.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/line_clipping.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/canvas/map_lines.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_info.h"
#include "mapview/screen/map_marker.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/screen/map_scrolling.h"
#include "mapview/window/map_sprite_art.h"
#include "mapview/window/map_window.h"
#include "mapview/screen/track_trail.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/screen/map_startup.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/screen/map_update.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/guidance/backtrack.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_store.h"
#include "frame/time/gps_clock.h"

namespace ostrel {
namespace {

constexpr uint32_t kStatusHeadingShown = 0x0004;     // the point ahead is kept
constexpr uint32_t kStatusKeepMoving = 0x2000000;    // an old fix still counts as moving
// Seconds; outside simulation an older fix clears the moving state unless kStatusKeepMoving is
// set.
constexpr double kMovingFixAge = 32.0;
constexpr double kLookaheadTurn = kDegToRad;  // one degree
// The point ahead near a pole: the cosine of the latitude is kept from 0.
constexpr double kSmallestCosine = 1e-3;
constexpr double kPolarLatitude = 80.0;
constexpr float kRotationStep = 1.0f;       // degrees that ask for a new Track Up drawing
constexpr float kSmallestTurn = 0.002f;     // degrees worth a turn of the map
// Half of the start-up viewport's last pixel index: 383 / 2 = 191.
constexpr int32_t kStartPoint = 191;        // map image point of the first view
constexpr int32_t kNoLine = -1;
constexpr int16_t kCrossbarHalf = 4;
constexpr int16_t kArrowBack = 4;

// The end points exactly as drawn, because erasing has to XOR the same pixels again. A topX of
// kNoLine means that no line is on the image.
struct ProfileLine {
  int32_t topX = kNoLine, topY = kNoLine, baseX = kNoLine, baseY = kNoLine;
  // Erasing picks the line's shape from this copy, so a change of the MapPageExtra setting in
  // between does no harm.
  int32_t extra = 0;  // the panel the line was drawn for
};

struct StatusState {
  MapRotationState rotation;
  ProfileLine profile;
  int16_t mapTop = kProfileLineLength;
  bool profileStripPossible = false;
};

StatusState& Status() {
  static StatusState state;
  return state;
}

double Degrees(double radians) { return radians * kRadToDeg; }

// |a - b| folded into 0..180 degrees.
float AngleApart(float a, float b) {
  // The difference is first brought into 0..360, then the long way round is replaced by the short
  // one: 350 against 10 gives 340, hence 20.
  const float d = std::fabs(NormaliseDegreesF(a - b));
  return d > 180.0f ? 360.0f - d : d;
}

// Copies the position part of a view record, keeping the target's follow
// state and cursor words.
void TakePosition(MapViewRecord& target, const MapViewRecord& source) {
  // The assignment below overwrites the whole record, so these three fields are saved first and
  // put back afterwards.
  const uint32_t follow = target.FollowState, box = target.BoxMode, style = target.CursorStyle;
  target = source;
  target.FollowState = follow;
  target.BoxMode = box;
  target.CursorStyle = style;
}

// Puts the leg's end into the rotation state in degrees, as the turn about it in
// UpdateMapForPosition needs. If the waypoint cannot be read, the former destination stays.
bool StoreLegDestination(const RoutePointRef& to) {
  WaypointRecord waypoint{};
  if (!WaypointStore::Get(waypoint, to.waypoint)) return false;
  MapRotationState& s = Status().rotation;
  s.legDestinationLatitude = Degrees(waypoint.latitude);
  s.legDestinationLongitude = Degrees(waypoint.longitude);
  return true;
}


// Debounces a new Track Up rotation: it becomes pending once it has held
// for two updates (at once after a change of the settings).
void SampleRotation(MapRotationState& s, int16_t rotation, float rotationF, int32_t threshold) {
  // The difference is cut to whole degrees. With a threshold of 5, a jump from 10 to 20 drops the
  // pending mark and restarts the count; two further steady updates then make 20 pending.
  const int16_t d = int16_t(AngleApart(float(rotation), float(s.sampledRotation)));
  ++s.debounceCounter;
  if (d >= threshold && d < 360) {
    const bool was = s.rotationPending != 0;
    s.rotationPending = 0;
    // The count restarts only at the first jump. During a continuous turn it runs on, so the
    // rotation still becomes pending at the second update after that jump instead of being put off
    // for as long as the turn lasts.
    if (was) s.debounceCounter = 0;
  }
  s.sampledRotation = rotation;
  s.sampledRotationF = rotationF;
  if (s.debounceCounter >= 2 || s.settingsChanged) {
    s.pendingRotation = rotation;
    s.pendingRotationF = rotationF;
    s.debounceCounter = 0;
    s.rotationPending = 1;
  }
}

// Draws the cached profile line in XOR into the map image (drawing it a
// second time removes it).
void XorProfileLine(const ProfileLine& line) {
  // The surface and the line style are shared drawing state; both are put back at the end so that
  // later drawing is not left in XOR mode.
  const uint8_t surface = SetCurrentSurface(kSurfaceMapImage);
  LineStyle saved;
  GetLineStyle(saved);
  LineStyle style;
  style.rasterMode = kRasterXor;
  SetLineStyle(style);
  const SurfaceRect image{0, kMapRectRightLimit, 0, kMapRectBottomLimit};
  auto segment = [&](SurfacePoint from, SurfacePoint to) {
    SurfaceLine visible;
    // The line's top can lie above the image when the position is near the upper edge; a segment
    // with no visible part is skipped.
    if (ClipLineToRect({from, to}, image, visible)) DrawMapLine(visible.from, visible.to);
  };
  const SurfacePoint top{line.topX, line.topY};
  segment({line.baseX, line.baseY}, top);
  // The horizontal profile runs across the top, so the line ends in a crossbar; the terrain
  // profile runs ahead, so it ends in an arrowhead.
  if (line.extra == kMapExtraHorizProfile) {
    segment({top.x - kCrossbarHalf, top.y}, {top.x + kCrossbarHalf, top.y});
  } else {
    segment(top, {top.x + kCrossbarHalf, top.y + kArrowBack});
    segment(top, {top.x - kCrossbarHalf, top.y + kArrowBack});
  }
  SetLineStyle(saved);
  SetCurrentSurface(surface);
}

}  // namespace

MapRotationState& GetMapRotationState() { return Status().rotation; }

double NormaliseDegrees(double degrees) {
  // fmod keeps the sign of its first argument, so -30 stays -30 and needs the 360 added to become
  // 330.
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360.0;
  // A tiny negative value plus 360 can round to exactly 360; it becomes 0 so that the result stays
  // below 360.
  return d >= 360.0 ? 0.0 : d;
}

float NormaliseDegreesF(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  return d >= 360.0f ? 0.0f : d;
}

int16_t HeadingSector(int32_t degrees) {
  // Counts steps of 11.25 degrees, two to a sector, so that each sector is centred on its
  // direction. 11 gives step 0 and sector 0, 12 gives step 1 and sector 1, 34 gives step 3 and
  // sector 2, 348 gives step 30 and sector 15, and 349 gives step 31, which is north again.
  const int32_t s = degrees * 4 / 45;
  return int16_t(s >= 1 && s <= 30 ? (s + 1) / 2 : 0);
}

void InitMapPositionState() {
  MapRotationState& s = Status().rotation;
  s = MapRotationState{};
  s.orientation = kOrientationNorthUp;
  s.northReference = ReadSetting(setting::NorthReference);

  // The current fix, the stored last position, or while none was ever
  // known the default map centre.
  PositionFix fix = MapStartPosition();
  if (!fix.valid) {
    // The stored last position; nothing else of the old fix counts.
    const PositionFix stored = fix;
    fix = PositionFix{};
    fix.latitude = stored.latitude;
    fix.longitude = stored.longitude;
    fix.height = 0;
  }
  // For a position without a valid fix the height was set to 0 above, so the record then holds the
  // geoid height alone.
  fix.height += GeoidHeight(fix.latitude, fix.longitude);
  MapViewRecord position;
  position.Fix = fix;
  position.Latitude = Degrees(fix.latitude);
  position.Longitude = Degrees(fix.longitude);
  position.X = kStartPoint;
  position.Y = kStartPoint;
  position.HeadingSector = kNoHeadingSector;

  MapViewRecord& view = GetMapViewRecord(kPositionViewRecord);
  TakePosition(view, position);
  // TakePosition leaves the follow state as it was, so both records get theirs explicitly.
  view.FollowState = kViewFollows;
  SetCurrentMapViewRecord(kPositionViewRecord);
  MapViewRecord& cursor = GetMapViewRecord(kCursorViewRecord);
  TakePosition(cursor, position);
  cursor.FollowState = kViewNotInCursorMode;
  SelectMapViewRecord(fix, kPositionViewRecord);
  s.newPosition = position;
  // With the point ahead on the position itself, their distance is 0 and under the minimum, so
  // IsLookaheadDue asks for a real point once the receiver moves.
  s.lookahead = position;
  SetMapCenter(fix.latitude, fix.longitude);
  ResetProfileLine();
  ResetGotoLine();
}

// Reads the fix, velocity and new position of the current update, so UpdateMapRotationState calls
// it after filling them in.
bool IsLookaheadDue() {
  const MapRotationState& s = Status().rotation;
  if (!s.fixValid || !s.velocityValid || !(s.velocity.speed > kSlowSpeed)) return false;
  if ((StatusFlags().load() & kStatusHeadingShown) == 0) return false;
  double turn = std::fabs(double(s.velocity.course) - double(s.lookaheadCourse));
  turn = std::fmod(turn, kTwoPi);
  // Takes the shorter way round: courses of 359 and 1 degrees differ by 2, not 358.
  if (turn > kPi) turn = kTwoPi - turn;
  if (turn > kLookaheadTurn) return true;
  const float distance = QuickDistance(s.newPosition.Fix.latitude, s.newPosition.Fix.longitude,
                                       s.lookahead.Fix.latitude, s.lookahead.Fix.longitude);
  // At 10 m/s the point lies 150 m ahead. Driving towards it brings the distance below 50 m after
  // some 10 seconds; being farther off than 150 m means that the position has left the line.
  return distance > s.lookaheadDistance || distance < kLookaheadMinimum;
}

void UpdateLookaheadPoint() {
  MapRotationState& s = Status().rotation;
  // Up to about 3.3 m/s the 50 m minimum applies; 20 m/s gives 300 m.
  const float distance = std::max(s.velocity.speed * kLookaheadSeconds, kLookaheadMinimum);
  const double angle = double(distance) * kEarthMeanRadiusInverse;
  const double course = s.velocity.course;
  const double latitude = s.newPosition.Fix.latitude;
  // The cosine is 0 at a pole: a longitude step there would divide by 0.
  const double cosine = std::max(std::fabs(std::cos(latitude)), kSmallestCosine);
  double aheadLatitude = latitude + angle * std::cos(course);
  // Meridians draw together towards the poles, so the eastward step is divided by the cosine: at
  // 60 degrees latitude it doubles.
  double aheadLongitude = s.newPosition.Fix.longitude + angle * std::sin(course) / cosine;
  aheadLatitude = std::clamp(aheadLatitude, -kHalfPi, kHalfPi);
  // Brings the longitude back into -pi..pi after a step over the 180 degree meridian.
  aheadLongitude = std::remainder(aheadLongitude, kTwoPi);
  s.lookahead.Fix = s.newPosition.Fix;
  s.lookahead.Fix.latitude = aheadLatitude;
  s.lookahead.Fix.longitude = aheadLongitude;
  s.lookahead.Latitude = Degrees(aheadLatitude);
  s.lookahead.Longitude = Degrees(aheadLongitude);
  const MapImagePoint p = GeoToScreen(s.lookahead.Longitude, s.lookahead.Latitude);
  s.lookahead.X = p.x;
  s.lookahead.Y = p.y;
  s.lookaheadCourse = float(course);
  s.lookaheadDistance = distance;
}

// The first source that yields a leg wins, and its index goes into courseUpLeg, where
// UpdateMapForPosition notices a change and redraws. Without a leg, the former index and
// destination remain.
float GetCourseUpBearing() {
  MapRotationState& s = Status().rotation;
  LegRecord leg{};
  RoutePointRef from{}, to{};
  if (GetGotoLeg(leg, from, to)) {
    StoreLegDestination(to);
    s.courseUpLeg = 0;
    return leg.bearing;
  }
  int route = -1, j = 0;
  // The calls depend on each other from left to right: the route number is needed for its active
  // leg, and both for the leg record.
  if (GetActiveRoute(route) && RouteStore::GetActiveLeg(route, j) && RouteStore::GetLeg(route, j, leg, from, to)) {
    StoreLegDestination(to);
    s.courseUpLeg = int16_t(j);
    return leg.bearing;
  }
  int i = 0;
  int16_t count = 0;
  if (GetBacktrackLegIndex(i) && GetBacktrackLeg(i, leg, from, to, count)) {
    StoreLegDestination(to);
    s.courseUpLeg = int16_t(i);
    return leg.bearing;
  }
  return 0;
}

void UpdateMapRotationState(bool cursorMode) {
  MapRotationState& s = Status().rotation;
  const int32_t threshold = ReadSetting(setting::MapStatusParam);
  const int32_t northReference = ReadSetting(setting::NorthReference);
  const int32_t orientation = ReadSetting(setting::MapOrientation);
  // Has to be worked out before the copies below are overwritten. Leaving cursor mode counts as a
  // change too, so that a track mode takes up its rotation at once instead of waiting for the
  // debounce.
  s.settingsChanged = orientation != s.orientation || northReference != s.northReference ||
                      (s.lastCursorMode && !cursorMode);
  s.orientation = orientation;
  s.northReference = northReference;
  s.lastCursorMode = cursorMode;
  // Only the track modes are debounced; in the others a rotation may be drawn at every update.
  if (orientation != kOrientationTrackUp) s.rotationPending = 1;

  PositionFix fix{};
  FixHeader header{};
  // A fix whose fixMode is 1 is treated like no fix at all.
  s.fixValid = GetCurrentFix(fix, header) != 0 && fix.fixMode != 1;
  VelocityRecord velocity{};
  s.velocityValid = GetVelocity(velocity) != 0;
  s.velocity = s.velocityValid ? velocity : VelocityRecord{};
  int16_t week = 0;
  int32_t seconds = 0;
  GetGpsTime(week, seconds);
  s.moving = s.velocityValid;
  s.slow = !s.velocityValid || s.velocity.speed < kSlowSpeed;

  const uint32_t flags = StatusFlags().load();
  // Starting from the position view keeps the last known place when there is no valid fix.
  TakePosition(s.newPosition, GetMapViewRecord(kPositionViewRecord));
  double age = 0;
  bool stale = false;
  if (s.fixValid) {
    s.newPosition.Fix = fix;
    // Counts across the week change: a fix at second 604790 of one week, seen at second 5 of the
    // next, is 604800 + 5 - 604790 = 15 seconds old.
    age = (double(week) - double(fix.week)) * double(kSecondsPerWeek) + double(seconds) - fix.secondsOfWeek;
    s.newPosition.Longitude = Degrees(fix.longitude);
    s.newPosition.Latitude = Degrees(fix.latitude);
    // Set only from a valid fix; without one the former value stays. UpdateMapForPosition does not
    // turn or redraw the map while it is set.
    s.polar = s.newPosition.Latitude < -kPolarLatitude || s.newPosition.Latitude > kPolarLatitude;
    stale = age > kStaleFixAge || (flags & kStatusReceiverPosition) == 0;
  }
  if ((flags & kStatusSimulation) == 0) {
    // Without a valid fix the age is still 0, so only a missing velocity clears the state then.
    if (!s.velocityValid || (age > kMovingFixAge && (flags & kStatusKeepMoving) == 0)) s.moving = 0;
  }
  s.lookaheadDue = IsLookaheadDue();

  double target = 0;  // radians
  s.rotationChanged = 0;
  if (orientation == kOrientationCourseUp) {
    target = GetCourseUpBearing();
    s.rotationChanged = 1;
  }
  int16_t sector = kNoHeadingSector;
  // Without a known heading the sector stays kNoHeadingSector. A stale fix normally has none; the
  // further track mode still accepts it while kStatusKeepMoving is set.
  const bool headingKnown =
      s.fixValid && s.velocityValid && (!stale || (orientation == kOrientationTrack2 && (flags & kStatusKeepMoving)));
  if (headingKnown) {
    const double c1 = s.velocity.course, c2 = s.velocity.courseCopy;
    double heading = c2;  // North Up: the course itself
    // In cursor mode the track modes do not turn the map, except when a setting has just changed.
    const bool retarget = !cursorMode || s.settingsChanged;
    if (orientation == kOrientationTrackUp) {
      if (retarget) {
        target = c2;
        s.rotationChanged = 1;
      }
      // Outside cursor mode the map turns with the course, so the marker points straight up. In
      // cursor mode the map keeps its applied rotation: a course of 90 on a map turned by 300
      // shows as 30, which is sector 1.
      heading = cursorMode ? c2 + double(s.appliedRotationF) * kDegToRad : 0.0;
    } else if (orientation == kOrientationTrack2) {
      if (retarget) {
        target = c1;
        s.rotationChanged = 1;
      }
      heading = c2 - target;
    } else if (orientation == kOrientationCourseUp) {
      // The leg's bearing points up, so the marker shows how far the course departs from it.
      heading = c2 - target;
    }
    sector = HeadingSector(int32_t(NormaliseDegrees(Degrees(heading))));
  }

  if (s.rotationChanged) {
    // The map turns against the direction that is to point up: a course of 90 degrees gives a
    // rotation of 270.
    const float rotationF = NormaliseDegreesF(float(360.0 - Degrees(target)));
    const int16_t rotation = int16_t(int32_t(rotationF) % 360);
    if (IsTrackOrientation(orientation)) {
      SampleRotation(s, rotation, rotationF, threshold);
    } else {
      s.pendingRotation = rotation;
      s.pendingRotationF = rotationF;
      s.rotationPending = 1;
    }
  }
  s.newPosition.HeadingSector = sector;
  // Runs last because it starts from the new position and velocity and stores the course that the
  // next check compares with.
  if (s.lookaheadDue) UpdateLookaheadPoint();
}

void ResetScrollRemainders() {
  MapRotationState& s = Status().rotation;
  s.scrollRemainderX = 0;
  s.scrollRemainderY = 0;
}

// Decides on a redraw first, then handles the movement, and draws the turned map at the end. The
// pixel differences refer to the map as it now stands, so they are taken before any turn.
int UpdateMapForPosition() {
  MapRotationState& s = Status().rotation;
  const bool cursorMode = IsMapCursorMode();
  // Read before UpdateMapRotationState, which may replace it with the index of a new leg.
  const int16_t lastLeg = s.courseUpLeg;
  UpdateMapRotationState(cursorMode);
  MapViewRecord& next = s.newPosition;
  const MapImagePoint p = GeoToScreen(next.Longitude, next.Latitude);
  next.X = p.x;
  next.Y = p.y;
  MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);

  bool redraw = false;
  // The turn still missing from the drawn map, from 0 up to 360: applied 300 and pending 270 give
  // 330.
  float change = NormaliseDegreesF(s.pendingRotationF - s.appliedRotationF);
  if (s.orientation == kOrientationNorthUp) {
    s.pendingRotation = 0;
    s.pendingRotationF = 0;
    s.sampledRotation = 0;
    s.sampledRotationF = 0;
    // North Up has to take back whatever rotation is applied: after 300 the map is turned by
    // another 60.
    change = NormaliseDegreesF(-s.appliedRotationF);
    if (change != 0 && !s.polar) {
      TakePosition(position, next);
      redraw = true;
    }
  }
  if (s.courseUpLeg != lastLeg) redraw = true;
  DrawHeadingIndicator(s.appliedRotationF);

  if (s.fixValid && !s.polar && s.rotationPending) {
    if (!cursorMode && IsPointInMapWindow(next.X, next.Y, 0) == 0) redraw = true;
    // Turns of less than a degree are left to add up, since each one costs a full redraw.
    if (IsTrackOrientation(s.orientation) && s.velocityValid &&
        AngleApart(s.pendingRotationF, s.appliedRotationF) >= kRotationStep)
      redraw = true;
    if (s.orientation == kOrientationCourseUp && s.pendingRotation != s.appliedRotation) redraw = true;
  }

  // Against the position view as the marker was last drawn: a redraw takes
  // the new record at once, and its marker must still be drawn with the new
  // sector (a standing receiver's marker turns with the map to Track Up).
  const bool sectorChanged = next.HeadingSector != position.HeadingSector;
  const bool moved = next.Latitude != position.Latitude || next.Longitude != position.Longitude;
  if (!redraw) {
    if (!cursorMode) SetMapCenter(next.Fix.latitude, next.Fix.longitude);
  } else {
    TakePosition(position, next);
  }

  if (sectorChanged || moved) {
    // Layers move in steps of kLayerAlignX and kLayerAlignY, and the rest is carried to the next
    // update. If the step were 8, a move of -11 would shift by -8 and carry -3, because the
    // remainder keeps its sign. Without the carry, slow movement would never shift the map.
    int32_t dx = next.X - position.X + s.scrollRemainderX;
    int32_t dy = next.Y - position.Y + s.scrollRemainderY;
    s.scrollRemainderX = int16_t(dx % kLayerAlignX);
    s.scrollRemainderY = int16_t(dy % kLayerAlignY);
    dx -= s.scrollRemainderX;
    dy -= s.scrollRemainderY;
    uint8_t bits = 0;
    if (dx < 0) bits |= kLayerMovedLeft;
    if (dx > 0) bits |= kLayerMovedRight;
    if (dy < 0) bits |= kLayerMovedUp;
    if (dy > 0) bits |= kLayerMovedDown;
    // Comes after the differences were taken, as it replaces the old pixel position they are
    // measured from.
    TakePosition(position, next);
    if (!redraw) {
      const bool shifted = dx != 0 || dy != 0;
      const bool tailClear = IsTrackTailClear() != 0;
      // A new sector alone only needs the marker brought up to date; the trail and the lines are
      // drawn again just for a shift or a clear tail.
      if (sectorChanged || shifted || tailClear) {
        if (ScrollMapForPosition(bits, dx, dy)) ResetScrollRemainders();
        if (shifted || tailClear) {
          if (IsTrackTrailAllowed()) DrawNavigationLines();
          if (ReadSetting(setting::ShowTrackLines) == 1 && ReadSetting(setting::TrackMode) != 0) UpdateTrackTrail();
          DrawTrackTrailLayer();
          DrawGotoLines(1);
        }
      }
    } else {
      DrawPositionMarkerSprites();
    }
  }

  if (redraw && !s.polar) {
    if (GetMapRefresh() & kMapRefreshFull) RequestMapRefresh(kMapRefreshOverlays);
    const MapViewRecord& current = CurrentMapViewRecord();
    const MapImagePoint centre = GetCenterScreenPoint();
    if (change >= kSmallestTurn) {
      if (s.orientation == kOrientationCourseUp) {
        // Course Up turns about the leg's destination by the full pending rotation, not by the
        // difference, so an applied rotation is taken back first: 300 is undone by a turn of 60,
        // then 270 is applied.
        if (s.appliedRotation != 0) RotateMapView(NormaliseDegreesF(-s.appliedRotationF), centre.x, centre.y);
        RotateAndCenter(s.pendingRotationF, s.legDestinationLongitude, s.legDestinationLatitude);
      } else {
        // The other orientations turn by the difference alone, about the current view's position.
        RotateAndCenter(change, current.Longitude, current.Latitude);
      }
    } else {
      // Reached when the map has to be drawn anew at the same angle, for instance because the
      // position left the window.
      RotateMapView(0, centre.x, centre.y);
    }
    ShowMapAt(current.Longitude, current.Latitude);
    if (s.lookaheadDue) {
      // The pixel position from UpdateLookaheadPoint belonged to the map before the turn, so it is
      // worked out again.
      const MapImagePoint ahead = GeoToScreen(s.lookahead.Longitude, s.lookahead.Latitude);
      s.lookahead.X = ahead.x;
      s.lookahead.Y = ahead.y;
    }
    // Only here does the pending rotation count as drawn. Near a pole this block is skipped and
    // the difference remains.
    s.appliedRotation = s.pendingRotation;
    s.appliedRotationF = s.pendingRotationF;
    ResetScrollRemainders();
    s.debounceCounter = 0;
    // A track mode has to pass the debounce again, so its next turn comes two updates later at the
    // earliest, unless the settings change.
    s.rotationPending = 0;
  }
  return redraw ? 1 : 0;
}

void ResetProfileLine() { Status().profile = ProfileLine{}; }

// Works only while the image still holds the line. On a newly drawn image the XOR would draw it
// instead, which is what ResetProfileLine is for.
void EraseProfileLine() {
  ProfileLine& line = Status().profile;
  if (line.topX == kNoLine) return;
  XorProfileLine(line);
  line = ProfileLine{};
}

// Does not remove an earlier line, so EraseProfileLine has to come first; drawing twice at the
// same place would make the line vanish.
void DrawProfileLine() {
  const int32_t extra = ReadSetting(setting::MapPageExtra);
  if (!IsDataStripShown() || !IsProfileStripPossible()) return;
  if (!ProfileShowsData(extra, ReadSetting(setting::MapOrientation))) return;
  const MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);
  ProfileLine& line = Status().profile;
  line.baseX = position.X;
  line.baseY = position.Y;
  line.topX = position.X;
  // May be negative near the upper edge: a position at row 40 with a length of 59 gives -19, and
  // the drawing clips it.
  line.topY = position.Y - Status().mapTop;
  line.extra = extra;
  XorProfileLine(line);
}

void DrawTrackTrailLayer() {
  EraseProfileLine();
  DrawProfileLine();
  FlushMapLayersIfDue();
}

int16_t GetMapTop() { return Status().mapTop; }

void ResetMapTop() { Status().mapTop = kProfileLineLength; }

MapImagePoint ProfileSamplePoint(bool across, const MapViewRecord& position, const SurfaceRect& window,
                                 int32_t columns, int32_t i) {
  if (across) {
    // In a window from 0 to 383, 239 columns leave 144 spare pixels, so the samples run from
    // column 72 to column 310.
    const int32_t centring = ((window.right - window.left) - columns) / 2;
    return {window.left + centring + i, position.Y - GetMapTop()};
  }
  // With the position at row 100 and the window's top at 90, sample 15 would be row 85 and stays
  // at 90. A position at or above the top row gives its own point for every sample.
  const int32_t y = position.Y > window.top ? std::max(position.Y - i, window.top) : position.Y;
  return {position.X, y};
}

void SetProfileStripPossible(bool possible) { Status().profileStripPossible = possible; }

bool IsProfileStripPossible() { return Status().profileStripPossible; }

bool IsTrackOrientation(int32_t orientation) {
  return orientation == kOrientationTrackUp || orientation == kOrientationTrack2;
}

bool ProfileShowsData(int32_t extra, int32_t orientation) {
  if (extra != kMapExtraHorizProfile && extra != kMapExtraTerrain) return false;
  // ProfileFindsData comes last because it may look up as many as 239 points; the cheap tests
  // spare that work.
  return IsTrackOrientation(orientation) && IsTopoLayerShown() != 0 && ProfileFindsData(extra);
}

bool ProfileFindsData(int32_t extra) {
  if (extra != kMapExtraHorizProfile && extra != kMapExtraTerrain) return false;
  SurfaceRect window;
  GetMapWindowRect(window);
  const MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);
  for (int32_t i = 0; i < kProfileStripColumns; ++i) {
    const MapImagePoint p = ProfileSamplePoint(extra == kMapExtraHorizProfile, position, window, kProfileStripColumns, i);
    float elevation = 0;
    // Only the return value counts, so ground at an elevation of 0 is data too. The first hit ends
    // the search.
    if (GetElevationAtScreenPoint(p.x, p.y, elevation) != 0) return true;
  }
  return false;
}

}  // namespace ostrel
