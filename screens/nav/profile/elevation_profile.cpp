/*
 * Builds and scrolls a height profile along a route, a path, the track or a road. Load sets the
 * position, clears the statistics and fills the point arrays through one of the loaders;
 * ComputeProfile then derives leg lengths, bearings, elevations and axes and sets the first view.
 * The view is a start point on a leg plus a span in metres, with the cursor at its middle. Zoom
 * and key methods change the start, the span or the lead-in and then call FindVisibleLegs, which
 * places the cursor again. An empty profile has legs_ at 0, and the view methods test for that
 * first.
 */
#include "screens/nav/profile/elevation_profile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/base/critical_section.h"
#include "frame/base/unit_lengths.h"
#include "frame/settings/settings_store.h"
#include "geodesy/datums/datum_conversion.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/geoid_height.h"
#include "frame/base/status_flags.h"
#include "mapdb/vector/layer_file.h"
#include "mapdb/vector/map_collection.h"
#include "mapdb/vector/object_geometry.h"
#include "mapdb/vector/object_types.h"
#include "mapdb/vector/record_block.h"
#include "mapdb/vector/vector_object.h"
#include "mapview/topo/topo_layer.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "navigation/fix/position_fix.h"
#include "navigation/format/unit_format_distance.h"
#include "navigation/stores/nav_math.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_store.h"
#include "frame/time/gps_clock.h"
#include "navigation/track/track_log.h"
#include "mapview/screen/map_highlight.h"
#include "mapview/screen/overlay_point_list.h"
#include "navigation/track/track_logging.h"

namespace ostrel {
namespace {

constexpr float kStepPixels = 5.0f;
constexpr int kFixAgeStale = 31;

TopoLayer* ProfileLayer() {
  MapSet* set = CurrentMapSet();
  return set != nullptr ? set->ElevationLayer : nullptr;
}

// Points are longitude, latitude pairs in degrees, while GreatCircle takes latitude first and in
// radians. A length or bearing that is not finite becomes 0, so one bad leg cannot spoil the sum.
void LegOf(const double* a, const double* b, float& length, float& bearing) {
  float back = 0;
  GreatCircle(a[1] * kDegToRad, a[0] * kDegToRad, b[1] * kDegToRad, b[0] * kDegToRad, back, length, bearing);
  if (!std::isfinite(length)) length = 0;
  if (!std::isfinite(bearing)) bearing = 0;
}

}  // namespace

// Up to kProfileMaxPoints points are all kept. Beyond that the step is rounded up past the ratio,
// so count / step stays within the maximum: twice the maximum gives step 3.
int ChooseProfileStep(int count) { return count < kProfileMaxPoints + 1 ? 1 : count / kProfileMaxPoints + 1; }

void StepAlongBearing(double longitude, double latitude, double bearing, double d, double& outLongitude,
                      double& outLatitude) {
  const double delta = d / kEarthMeanRadius;
  // A step in a local plane: longitude and latitude are in degrees, the bearing in radians, d in
  // metres. The eastward part is divided by the cosine of the new latitude because meridians draw
  // together towards the poles.
  const double lat2 = latitude * kDegToRad + std::cos(bearing) * delta;
  const double lon2 = longitude * kDegToRad + std::sin(bearing) / std::cos(lat2) * delta;
  outLatitude = lat2 / kDegToRad;
  outLongitude = lon2 / kDegToRad;
}

int16_t HeightAboveGeoid(double latitude, double longitude, float height) {
  double lat = latitude, lon = longitude;
  ConvertDatum(kWgs84ToDatum, ReadSetting(setting::PrimaryDatum), 1, lat, lon);
  const double h = double(height) - GeoidHeight(lat, lon);
  // The finite test and the limits come before the cast, since converting a non-number or a value
  // outside int16_t is undefined.
  if (!std::isfinite(h)) return 0;
  return int16_t(std::clamp(h, -32767.0, 32767.0));
}

void ProfileStatistics::Add(float elevation) {
  ++count;
  sum += elevation;
  if (elevation > maximum) maximum = elevation;
  // A negative elevation counts in the sum and can raise the maximum, but it does not lower the
  // minimum.
  if (elevation >= 0 && elevation < minimum) minimum = elevation;
}

float ProfileUnitLength() {
  const int32_t units = ReadSetting(setting::DistanceUnits);
  if (units == 0) return kMetresPerNauticalMileFloat;
  if (units == 1 || units == 3) return kMetresPerStatuteMileFloat;
  return 1000.0f;
}

ElevationProfile::ElevationProfile(int left, int top) : left_(left), top_(top) {}

// Returns 0 when there is no layer or no point, and out is then left as the caller filled it.
// Callers read 0 as no answer and use the elevations they already have.
int ElevationProfile::LayerElevations(const double* lonLat, uint32_t count, int16_t* out) {
  TopoLayer* layer = ProfileLayer();
  if (layer == nullptr || count == 0) return 0;
  return layer->ElevationsAlongLine(lonLat, count, out, 0);
}

void ElevationProfile::SetPosition(double latitude, double longitude, float height, bool stale) {
  // The whole record is reset, so anything else the caller wants in it, such as X and Y in Load,
  // must be set after this call. Fix holds radians, while Latitude and Longitude hold degrees.
  position_ = MapViewRecord{};
  position_.Fix.latitude = latitude;
  position_.Fix.longitude = longitude;
  position_.Fix.height = height;
  position_.Latitude = latitude / kDegToRad;
  position_.Longitude = longitude / kDegToRad;
  stale_ = stale;
  positionElevation_ = HeightAboveGeoid(latitude, longitude, height);
}

void ElevationProfile::ClearStatistics() { stats_ = ProfileStatistics{}; }

// Sizes the arrays for the thinned points and sets legs_ to one less than their number; a count of
// 0 gives an empty profile with valid arrays. There is room for two points beyond legs_ + 1, which
// LoadRoad uses when it appends the last vertex. A ring index of -1 means that the point is no
// stored track point.
void ElevationProfile::Allocate(int count) {
  step_ = ChooseProfileStep(count);
  legs_ = std::max(count / step_ - 1, 0);
  points_.assign(size_t(2 * (legs_ + 3)), 0.0);
  lengths_.assign(size_t(legs_ + 2), 0.0f);
  bearings_.assign(size_t(legs_ + 2), 0.0f);
  elevations_.assign(size_t((legs_ + 4) & ~1), 0);
  ringIndexes_.assign(size_t(legs_ + 3), -1);
  icons_.assign(size_t(legs_ + 3), 0);
}

void ElevationProfile::Load(const ProfileSource& source, bool mapSetOpen) {
  source_ = source;
  fillColour_ = 5;
  legs_ = 0;
  step_ = 1;
  projectionLeg_ = -1;
  cursorLeg_ = kCursorBeyondEnd;
  selectedRing_ = -1;
  leadIn_ = 0;
  metresPerPixel_ = verticalScale_ = 1000;
  if (mapSetOpen && source.kind != kProfileSourceTrack) {
    MapViewRecord copy;
    {
      // The record is copied under the lock and used after release, so latitude, longitude and
      // height belong to the same moment.
      CriticalSectionGuard lock(GlobalDataLock());
      copy = CurrentMapViewRecord();
    }
    SetPosition(copy.Latitude * kDegToRad, copy.Longitude * kDegToRad, copy.Fix.height, false);
    position_.X = copy.X;
    position_.Y = copy.Y;
  } else {
    PositionFix fix{};
    FixHeader header{};
    const bool have = GetCurrentFix(fix, header) != 0;
    if (!have) {
      // Without a fix the position is put just beside zero latitude and longitude, and stale is
      // set below.
      fix.latitude = 1e-8;
      fix.longitude = -1e-8;
    }
    int16_t week = 0;
    int32_t seconds = 0;
    GetGpsTime(week, seconds);
    // Counting the weeks keeps the age right across a week change: a fix at second 604790 seen at
    // second 10 of the next week is 604800 - 604780 = 20 seconds old.
    const double age = (double(week) - fix.week) * kSecondsPerWeek + (double(seconds) - fix.secondsOfWeek);
    const bool stale = !have || age >= kFixAgeStale || (StatusFlags().load() & kStatusReceiverPosition) == 0;
    SetPosition(fix.latitude, fix.longitude, fix.height, stale);
  }
  // The loaders only add to the statistics, in several portions for a thinned line, so they must
  // be cleared before the switch.
  ClearStatistics();
  switch (source.kind) {
    case kProfileSourceRoute: LoadRoutePoints(source.argument); break;
    case kProfileSourcePath: LoadPathPoints(source.argument); break;
    case kProfileSourceTrack: LoadTrackPoints(); break;
    case kProfileSourceRoad: LoadRoad(); break;
    default: Allocate(0); break;
  }
}

void ElevationProfile::LoadRoutePoints(int route) {
  RouteRecord record{};
  if (route >= 0 && route < kRouteCount) {
    CriticalSectionGuard lock(GlobalDataLock());
    // Only the record is copied here; the legs and waypoints are fetched one by one after the lock
    // is released. If one cannot be fetched, the loop stops and n keeps the unbroken legs before
    // it.
    record = GetRouteRecords()[size_t(route)];
  }
  const int legs = record.inUse != 0 ? std::clamp<int>(record.legCount, 0, kRouteLegs) : 0;
  Allocate(legs > 0 ? legs + 1 : 0);
  int n = 0;
  for (int j = 0; j < legs; ++j) {
    LegRecord leg{};
    RoutePointRef from{}, to{};
    if (RouteStore::GetLeg(route, j, leg, from, to) == 0) break;
    WaypointRecord a{}, b{};
    if (WaypointStore::Get(a, from.waypoint) == 0 || WaypointStore::Get(b, to.waypoint) == 0) break;
    // Each leg writes both of its ends, so an inner point is written twice: leg 0 fills points 0
    // and 1, leg 1 fills points 1 and 2.
    points_[size_t(2 * j)] = a.longitude / kDegToRad;
    points_[size_t(2 * j + 1)] = a.latitude / kDegToRad;
    elevations_[size_t(j)] = int16_t(std::clamp<float>(a.height, -32767, 32767));
    points_[size_t(2 * j + 2)] = b.longitude / kDegToRad;
    points_[size_t(2 * j + 3)] = b.latitude / kDegToRad;
    elevations_[size_t(j + 1)] = int16_t(std::clamp<float>(b.height, -32767, 32767));
    icons_[size_t(j)] = a.icon;
    icons_[size_t(j + 1)] = b.icon;
    n = j + 1;
  }
  legs_ = n;
  ComputeProfile(true);
}

// Fewer than two points make an empty profile. The elevations start at that of the own position
// and remain so unless the map layer answers in ComputeLegs.
void ElevationProfile::LoadPathPoints(int count) {
  const OverlayPointList& path = GetOverlayPointList();
  const int n = path.points != nullptr ? std::clamp<int>(std::min<int>(count, path.count), 0, 31) : 0;
  Allocate(n >= 2 ? n : 0);
  for (int i = 0; i < n && n >= 2; ++i) {
    points_[size_t(2 * i)] = path.points[i][0];
    points_[size_t(2 * i + 1)] = path.points[i][1];
    elevations_[size_t(i)] = positionElevation_;
  }
  ComputeProfile(true);
}

int16_t ElevationProfile::TrackPointElevation(int ring) const {
  return ring >= 0 && size_t(ring) < ringHeights_.size() ? ringHeights_[size_t(ring)] : positionElevation_;
}

void ElevationProfile::LoadTrackPoints() {
  // One copy of the ring from its oldest point, under one hold of the lock,
  // so that the receiver thread cannot tear it while the profile reads it.
  std::vector<TrackPoint> ring;
  {
    CriticalSectionGuard lock(GlobalDataLock());
    int16_t head = 0, count = 0;
    GetTrackHeadAndCount(head, count);
    const TrackLog& log = GetTrackLog();
    // Until the ring is full its oldest point is in slot 0. After that it is the slot following
    // head, wrapping round: with head in the last slot the copy starts at 0.
    const int oldest = count < kTrackPoints ? 0 : (head + 1) % kTrackPoints;
    ring.reserve(size_t(count));
    for (int i = 0; i < count; ++i) ring.push_back(log.points[(oldest + i) % kTrackPoints]);
  }
  trackTimes_.clear();
  ringHeights_.clear();
  for (const TrackPoint& p : ring) {
    double lat = p.latitude, lon = p.longitude;
    ConvertDatum(kWgs84ToDatum, ReadSetting(setting::PrimaryDatum), 1, lat, lon);
    // The geoid height is looked up at the converted position, but only the height is kept; the
    // profile points below use the unconverted coordinates.
    const double h = std::round(double(p.height) - GeoidHeight(lat, lon));
    ringHeights_.push_back(int16_t(std::isfinite(h) ? std::clamp(h, -32767.0, 32767.0) : 0));
    trackTimes_.push_back({p.week, p.secondsOfWeek});
  }
  const bool recording = ReadSetting(setting::TrackMode) != kTrackModeOff;
  const int ringCount = int(ring.size());
  // While the track is recorded, the current position is added as its last point, so a single
  // stored point is enough for a profile.
  const int count = ringCount + (recording ? 1 : 0);
  if (ringCount < 1 || count < 2) {
    Allocate(0);
    return;
  }
  Allocate(count);
  const int s = step_;
  // One place is left for the current position. With 301 points, step 2 and recording on, 149 come
  // from the ring and the position makes 150, the number that Allocate reckoned with.
  const int fromRing = recording ? count / s - 1 : count / s;
  int n = 0;
  for (int k = 0; k < fromRing && k * s < ringCount; ++k, ++n) {
    const TrackPoint& p = ring[size_t(k * s)];
    points_[size_t(2 * n)] = p.longitude / kDegToRad;
    points_[size_t(2 * n + 1)] = p.latitude / kDegToRad;
    elevations_[size_t(n)] = ringHeights_[size_t(k * s)];
    // The index leads back from a thinned profile point to the full ring, so the cursor can visit
    // the points skipped between two profile points.
    ringIndexes_[size_t(n)] = int16_t(k * s);
  }
  if (recording) {
    points_[size_t(2 * n)] = position_.Longitude;
    points_[size_t(2 * n + 1)] = position_.Latitude;
    elevations_[size_t(n)] = positionElevation_;
    ringIndexes_[size_t(n)] = -1;
    ++n;
  }
  legs_ = std::max(n - 1, 0);
  // A thinned line cuts corners and misses peaks, so the length and statistics are taken from the
  // full point list. ComputeProfile is then told not to take them again from the thinned one.
  if (s > 1) {
    std::vector<double> all;
    std::vector<int16_t> allElevations;
    for (int i = 0; i < ringCount; ++i) {
      all.push_back(ring[size_t(i)].longitude / kDegToRad);
      all.push_back(ring[size_t(i)].latitude / kDegToRad);
      allElevations.push_back(ringHeights_[size_t(i)]);
    }
    if (recording) {
      all.push_back(position_.Longitude);
      all.push_back(position_.Latitude);
      allElevations.push_back(positionElevation_);
    }
    MeasureSlices(all, allElevations);
  }
  ComputeProfile(s == 1);
}

void ElevationProfile::LoadRoad() {
  // Starts from an empty profile, so the early returns below leave valid arrays and a view with
  // nothing in it.
  Allocate(0);
  MapSet* set = CurrentMapSet();
  const HighlightedObject& selected = GetSelectedObject();
  if (set == nullptr || set->Collection == nullptr || (selected.ids[0] & 0xFFFF) == 0xFFFF) {
    ComputeProfile(true);
    return;
  }
  // The line object is made before the record is fetched, and the record
  // is copied into ordinary memory at once: the decode may allocate from
  // the engine's budget, and a cache purge then must not free the record
  // under the object.
  std::vector<double> vertices;
  VectorObject* line = CreateVectorObject(kObjectLine);
  const uint8_t* fetched =
      line != nullptr ? set->Collection->FetchObject(uint16_t(selected.ids[0]), selected.ids[1], selected.ids[2]) : nullptr;
  MapLayer* layer = fetched != nullptr ? set->Collection->FindLayerById(uint16_t(selected.ids[0])) : nullptr;
  if (layer != nullptr && layer->file->header.typeCode == kObjectLine) {
    const std::vector<uint8_t> record(fetched, fetched + RecordSize(fetched));
    LoadVectorObject(line, record.data(), ObjectRef{selected.ids[0], selected.ids[1], selected.ids[2]});
    if (line->state == kObjectDecoded && line->points != nullptr) {
      vertices.reserve(2 * size_t(line->pointCount));
      for (uint16_t i = 0; i < line->pointCount; ++i) {
        const MapUnitPoint p = line->ToMap(line->points[i].x, line->points[i].y);
        vertices.push_back(p.x);
        // The decoded map's y runs opposite to latitude, so its sign is turned here.
        vertices.push_back(-p.y);
      }
    }
  }
  // Runs whether or not the fetch and decode succeeded, because the line object is made before
  // either. The vertices were copied out, so nothing refers to it afterwards.
  if (line != nullptr) {
    line->Reset();
    DestroyVectorObject(line);
  }
  const int c = int(vertices.size() / 2);
  if (c < 2) {
    ComputeProfile(true);
    return;
  }
  Allocate(c);
  const int s = step_;
  int n = 0;
  for (int k = 0; k < c / s; ++k, ++n) {
    points_[size_t(2 * n)] = vertices[size_t(2 * k * s)];
    points_[size_t(2 * n + 1)] = vertices[size_t(2 * k * s + 1)];
  }
  if (s > 1 && (c / s) * s < c - 1) {
    points_[size_t(2 * n)] = vertices[size_t(2 * (c - 1))];
    points_[size_t(2 * n + 1)] = vertices[size_t(2 * (c - 1) + 1)];
    ++n;
  }
  // Starting values: where the map layer answers, ComputeLegs replaces them with terrain heights.
  for (int i = 0; i < n; ++i) elevations_[size_t(i)] = positionElevation_;
  legs_ = std::max(n - 1, 0);
  if (s > 1) {
    std::vector<int16_t> allElevations(size_t(c), positionElevation_);
    MeasureSlices(vertices, allElevations);
  }
  ComputeProfile(s == 1);
}

void ElevationProfile::MeasureSlices(const std::vector<double>& all, std::vector<int16_t>& allElevations) {
  const int total = int(allElevations.size());
  const int slice = legs_ + 1;
  double sum = 0;
  // One entry more than a slice, for the extra point that the last slice of a track may take in.
  std::vector<float> lengths(size_t(slice) + 1), bearings(size_t(slice) + 1);
  for (int first = 0; first < total; first += slice) {
    int count = std::min(slice, total - first);
    // The track's current position joins the last slice rather than
    // standing alone.
    if (IsTrack() && total - (first + count) == 1) ++count;
    if (count >= 3) {
      std::vector<double> points(all.begin() + 2 * first, all.begin() + 2 * (first + count));
      sum += ComputeLegs(points.data(), allElevations.data() + first, lengths.data(), bearings.data(), count, true,
                         false);
    }
    // A slice longer than normal has already taken the final point; another round would start on
    // that same point. With 301 points and slices of 150, the second slice takes 151 and ends the
    // loop.
    if (count > slice) break;
  }
  totalLength_ = float(sum);
  TakeStatistics();
}

// Fills lengths and bearings for count points and returns the total length. For anything but a
// track it first replaces the elevations with those of the map layer. The caller chooses whether
// statistics and the position's projection are updated, so the same routine serves the drawn
// profile and the slices of a longer line.
double ElevationProfile::ComputeLegs(double* points, int16_t* elevations, float* lengths, float* bearings, int count,
                                     bool statistics, bool projection) {
  int16_t replacement = positionElevation_;
  bool answered = false;
  if (!IsTrack() && count > 0) {
    std::vector<int16_t> layer(size_t(count), kProfileNoElevation);
    if (LayerElevations(points, uint32_t(count), layer.data()) != 0) {
      answered = true;
      bool gap = false;
      for (int i = 0; i < count; ++i) {
        if (layer[size_t(i)] == kProfileNoElevation) {
          gap = true;
          elevations[i] = replacement;
        } else {
          // The last known height is carried over gaps: 120, none, 130 becomes 120, 120, 130. A
          // gap at the start takes the elevation of the own position.
          elevations[i] = replacement = layer[size_t(i)];
        }
      }
      if (gap) fillColour_ = 1;
    }
  }
  double sum = 0;
  for (int j = 1; j < count; ++j) {
    LegOf(points + 2 * (j - 1), points + 2 * j, lengths[j - 1], bearings[j - 1]);
    sum += lengths[j - 1];
  }
  if (projection) {
    // A track's position is taken as the end of its last leg, given at least two legs. For other
    // sources the first leg near enough to the position is used. ProjectPosition reads points_ and
    // lengths_ directly, so projection must only be asked for when those are the arrays passed in.
    if (IsTrack()) {
      if (count - 1 >= 2) {
        projectionLeg_ = count - 2;
        projectionDistance_ = lengths[count - 2];
      }
    } else {
      for (int j = 1; j < count && projectionLeg_ < 0; ++j) ProjectPosition(j - 1);
    }
  }
  if (!statistics) return sum;
  for (int i = 0; i < count; ++i) {
    if (elevations[i] != kProfileNoElevation) stats_.Add(elevations[i]);
  }
  if (!answered || IsTrack() || sum <= 0) return sum;
  // The ground length of two graph columns sets the sampling. With a sum of 20000 m and a width of
  // 200, it is 200 m: a leg of 1500 m gets 7 samples, while one of 900 m gives 4 and is skipped.
  const double twoPixels = 2.0 * sum / GraphWidth();
  std::vector<MapUnitPoint> samples(kProfileMaxSubSamples);
  std::vector<double> lonLat(2 * kProfileMaxSubSamples);
  std::vector<int16_t> values(kProfileMaxSubSamples);
  for (int j = 1; j < count; ++j) {
    const double n = std::floor(lengths[j - 1] / twoPixels);
    if (!(n > 4)) continue;
    const int m = int(std::min<double>(n, kProfileMaxSubSamples));
    // MeasurePolyline works in map units with y opposite to latitude, so the sign is turned here
    // and turned back for each sample.
    const MapUnitPoint ends[2] = {{points[2 * (j - 1)], -points[2 * (j - 1) + 1]}, {points[2 * j], -points[2 * j + 1]}};
    if (MeasurePolyline(ends, 2, samples.data(), uint32_t(m)) < 0) continue;
    for (int k = 0; k < m; ++k) {
      lonLat[size_t(2 * k)] = samples[size_t(k)].x;
      lonLat[size_t(2 * k + 1)] = -samples[size_t(k)].y;
    }
    if (LayerElevations(lonLat.data(), uint32_t(m), values.data()) == 0) continue;
    for (int k = 0; k < m; ++k) {
      if (values[size_t(k)] != kProfileNoElevation) stats_.Add(values[size_t(k)]);
    }
  }
  return sum;
}

void ElevationProfile::ProjectPosition(int j) {
  const double* a = &points_[size_t(2 * j)];
  const double* b = &points_[size_t(2 * j + 2)];
  double boxX = 0, boxY = 0;
  if (MapSet* set = CurrentMapSet(); set != nullptr && set->Transform != nullptr) {
    // The margin is four pixels of the map in use, so it follows the map's zoom. Without a map it
    // is 0 and the position must lie within the leg's own bounds.
    const MapPoint box = set->Transform->PixelsToMapUnits(4, 4);
    boxX = std::fabs(box.X);
    boxY = std::fabs(box.Y);
  }
  const double px = position_.Longitude, py = position_.Latitude;
  if (px < std::min(a[0], b[0]) - boxX || px > std::max(a[0], b[0]) + boxX || py < std::min(a[1], b[1]) - boxY ||
      py > std::max(a[1], b[1]) + boxY)
    return;
  // The foot of the perpendicular in a local plane (longitude scaled by the
  // cosine of the latitude).
  const double k = std::cos(a[1] * kDegToRad);
  const double dx = (b[0] - a[0]) * k, dy = b[1] - a[1];
  const double qx = (px - a[0]) * k, qy = py - a[1];
  const double lengthSquared = dx * dx + dy * dy;
  // The share of the leg at the foot of the perpendicular, held to the leg itself: 0.25 on a leg
  // of 800 m gives a distance of 200 m. A leg without extent gives 0 instead of a division by
  // zero.
  double t = lengthSquared > 0 ? (qx * dx + qy * dy) / lengthSquared : 0;
  t = std::clamp(t, 0.0, 1.0);
  projectionLeg_ = j;
  projectionDistance_ = float(t * lengths_[size_t(j)]);
}

// Ends each load that found points: computes the legs, then the scales, then the first view. Pass
// false for statistics when MeasureSlices has already set the total length and the vertical axis,
// as they would be overwritten.
void ElevationProfile::ComputeProfile(bool statistics) {
  const int count = legs_ + 1;
  double sum = 0;
  if (legs_ > 0) {
    sum = ComputeLegs(points_.data(), elevations_.data(), lengths_.data(), bearings_.data(), count, statistics, true);
  }
  if (!(sum > 0)) {
    // A profile without length is empty: nothing to scale or walk.
    legs_ = 0;
    sum = 0;
    projectionLeg_ = -1;
  }
  // The span covers the legs as drawn, while totalLength_ may come from the full point list. The
  // view therefore keeps span_ for geometry and spanLabel_ for the length to show.
  fullSpan_ = float(sum);
  if (statistics) {
    totalLength_ = float(sum);
    TakeStatistics();
  }
  if (legs_ == 0) totalLength_ = 0;
  InitialView();
}

void ElevationProfile::TakeStatistics() {
  minimum_ = stats_.ShownMinimum();
  maximum_ = stats_.maximum;
  SetVerticalAxis(int(minimum_), int(maximum_));
}

void ElevationProfile::SetVerticalAxis(int minimum, int maximum) {
  // The top is the next multiple of 20 m above the maximum and the bottom the multiple at or below
  // the minimum: 133 to 247 gives 120 to 260.
  double top = (maximum / 20 + 1) * 20, bottom = (minimum / 20) * 20;
  if (!AreElevationsMetric()) {
    const int t = int(top * kProfileSurveyFeetPerMetre), b = int(bottom * kProfileSurveyFeetPerMetre);
    // In feet the metric bounds are widened again to hundreds: 260 m is 853 ft and becomes 900,
    // 120 m is 393 ft and becomes 300. The results are stored in metres, as everything else here
    // is.
    top = (t / 100 + 1) * 100 * kProfileMetresPerSurveyFoot;
    bottom = (b / 100) * 100 * kProfileMetresPerSurveyFoot;
  }
  axisTop_ = float(top);
  axisBottom_ = float(bottom);
  verticalScale_ = float((top - bottom) / (GraphHeight() + 1));
}

void ElevationProfile::SetHorizontalScale(float span) { metresPerPixel_ = span / float(GraphWidth()); }

int ElevationProfile::ElevationToY(float elevation) const {
  const double metres = std::trunc(double(elevation) - axisBottom_);
  // Rounds to the nearest row; the wide limits keep an extreme value manageable before the result
  // is held inside the graph. Rows grow downwards, so height is subtracted from the bottom.
  const double p = verticalScale_ > 0 ? std::trunc(metres / verticalScale_ + 0.5) : 0;
  const double y = kGraphBottom - std::clamp(p, -1e6, 1e6);
  return int(std::clamp<double>(y, top_, kGraphBottom));
}

int ElevationProfile::DistanceToX(float d) const {
  // With 50 metres per pixel, a distance of 1000 lands 20 columns from the origin, which lies 2
  // columns right of left_.
  const double p = metresPerPixel_ > 0 ? std::trunc(double(d) / metresPerPixel_ + 0.5) : 0;
  const double x = std::clamp(p, -1e6, 1e6) + left_ + 2;
  return int(std::clamp<double>(x, left_, kGraphRight));
}

float ElevationProfile::ElevationAlongLeg(int j, float d, bool terrain, double longitude, double latitude) const {
  // Index legs_ is the final point and has no leg after it, so its own elevation is returned; any
  // other index outside the profile gives 0.
  if (j < 0 || j >= legs_) return j == legs_ && j >= 0 ? elevations_[size_t(j)] : 0.0f;
  const float e0 = elevations_[size_t(j)], e1 = elevations_[size_t(j + 1)];
  const float length = lengths_[size_t(j)];
  // The map layer is asked only on a leg longer than eight pixels, at least a metre from its
  // start, and not for a track. If it does not answer, the leg's starting elevation is used.
  if (terrain && length >= 1 && d >= 1 && length > 4 * Pixels(2) && !IsTrack()) {
    const double point[2] = {longitude, latitude};
    int16_t value = kProfileNoElevation;
    if (LayerElevations(point, 1, &value) == 0) return e0;
    // Held to the shown range so that it stays on the axis. The inner max keeps the upper limit
    // from falling below the lower one, which std::clamp requires.
    return std::clamp<float>(value, minimum_, std::max(minimum_, maximum_));
  }
  if (d <= 1 || length <= 1 || d > length) return e0;
  // A straight line between the ends: from 100 to 160 over 1000 m, 400 m in gives 124.
  return std::trunc(e0 - (e0 - e1) * d / length);
}

void ElevationProfile::InitialView() {
  span_ = fullSpan_;
  spanLabel_ = totalLength_;
  leadIn_ = 0;
  selectedRing_ = -1;
  // The start must be set before the cursor is placed, because PlaceCursor walks from it.
  SetViewStartAt(0, 0);
  SetHorizontalScale(span_);
  PlaceCursor();
  FindVisibleLegs();
}

void ElevationProfile::SetViewStartAt(int leg, float into) {
  if (legs_ <= 0) {
    startLeg_ = 0;
    startRemaining_ = 0;
    startLon_ = points_.size() >= 2 ? points_[0] : 0;
    startLat_ = points_.size() >= 2 ? points_[1] : 0;
    startElevation_ = elevations_.empty() ? 0 : elevations_[0];
    return;
  }
  leg = std::clamp(leg, 0, legs_ - 1);
  const float length = lengths_[size_t(leg)];
  into = std::clamp(into, 0.0f, length);
  startLeg_ = leg;
  startRemaining_ = length - into;
  // At either end the stored point is taken as it is, which avoids the rounding of a computed step
  // and an elevation query.
  if (into <= 0) {
    startLon_ = points_[size_t(2 * leg)];
    startLat_ = points_[size_t(2 * leg + 1)];
    startElevation_ = elevations_[size_t(leg)];
  } else if (into >= length) {
    startLon_ = points_[size_t(2 * leg + 2)];
    startLat_ = points_[size_t(2 * leg + 3)];
    startElevation_ = elevations_[size_t(leg + 1)];
  } else {
    StepAlongBearing(points_[size_t(2 * leg)], points_[size_t(2 * leg + 1)], bearings_[size_t(leg)], into, startLon_,
                     startLat_);
    startElevation_ = ElevationAlongLeg(leg, into, true, startLon_, startLat_);
  }
}

// Finds the leg, and the distance into it, that lies d metres right of the view's left edge. The
// lead-in, the empty stretch before the first point, is taken off first. With legs of 300 and 500,
// a start 100 into the first and no lead-in, 350 gives 150 into the second. Past the last leg the
// Walk is returned as constructed.
ElevationProfile::Walk ElevationProfile::WalkFromStart(float d) const {
  Walk w;
  if (legs_ <= 0) return w;
  float left = d - leadIn_;
  if (left < 0) left = 0;
  int leg = startLeg_;
  float into = lengths_[size_t(leg)] - startRemaining_;
  float remaining = startRemaining_;
  while (left > remaining) {
    left -= remaining;
    if (++leg >= legs_) return w;
    into = 0;
    remaining = lengths_[size_t(leg)];
  }
  w.leg = uint16_t(leg);
  w.into = into + left;
  return w;
}

void ElevationProfile::SetCursorAt(const Walk& w) {
  cursorLeg_ = w.leg;
  if (w.leg == kCursorBeyondEnd) {
    cursorInto_ = 0;
    selectedRing_ = -1;
    if (legs_ > 0) {
      cursorTerrain_ = elevations_[size_t(legs_)];
      cursorShown_ = elevations_[size_t(legs_)];
    }
    return;
  }
  cursorInto_ = w.into;
  StepAlongBearing(points_[size_t(2 * w.leg)], points_[size_t(2 * w.leg + 1)], bearings_[w.leg], w.into, cursorLon_,
                   cursorLat_);
  cursorTerrain_ = ElevationAlongLeg(w.leg, w.into, false, cursorLon_, cursorLat_);
  cursorShown_ = int16_t(cursorTerrain_);
  if (IsTrack()) {
    // A track point is picked from the distance only when none is selected, so a choice made with
    // the keys is kept. The cursor then shows that point's own height rather than the interpolated
    // one.
    if (selectedRing_ < 0) SelectTrackPoint();
    if (selectedRing_ >= 0) {
      cursorShown_ = TrackPointElevation(selectedRing_);
      cursorTerrain_ = cursorShown_;
    }
  }
}

void ElevationProfile::SelectTrackPoint() {
  if (cursorLeg_ == kCursorBeyondEnd || cursorLeg_ >= ringIndexes_.size()) return;
  const int first = ringIndexes_[cursorLeg_];
  if (first < 0) return;
  const float length = lengths_[cursorLeg_];
  // The share of the leg is turned into skipped points: with step 3, halfway along a leg starting
  // at ring index 12 rounds 1.5 up to 2 and selects 14.
  const int offset = length > 0 ? int(std::lround(cursorInto_ / length * step_)) : 0;
  int ring = first + offset;
  // Within the copied ring and not past the next profile point's index.
  const int next = cursorLeg_ + 1 < int(ringIndexes_.size()) ? ringIndexes_[size_t(cursorLeg_ + 1)] : -1;
  const int last = next >= 0 ? next : int(ringHeights_.size()) - 1;
  selectedRing_ = int16_t(std::clamp(ring, first, std::max(first, last)));
}

void ElevationProfile::PlaceCursor() {
  if (legs_ <= 0) {
    cursorLeg_ = kCursorBeyondEnd;
    return;
  }
  SetCursorAt(WalkFromStart(span_ / 2));
}

void ElevationProfile::FindVisibleLegs() {
  if (legs_ <= 0) {
    visibleLegs_ = 0;
    cursorLeg_ = kCursorBeyondEnd;
    return;
  }
  // The selection survives a scroll as long as the cursor is still on a leg; beyond the end it is
  // dropped.
  const int16_t kept = selectedRing_;
  SetCursorAt(WalkFromStart(span_ / 2));
  if (cursorLeg_ == kCursorBeyondEnd) selectedRing_ = -1;
  else if (kept >= 0 && IsTrack()) {
    selectedRing_ = kept;
    cursorShown_ = TrackPointElevation(kept);
    cursorTerrain_ = cursorShown_;
  }
  const Walk end = WalkFromStart(span_);
  // Counts both the first and the last leg in view: a start on leg 2 and an end on leg 4 make 3.
  visibleLegs_ = (end.leg == kCursorBeyondEnd ? legs_ - 1 : end.leg) - startLeg_ + 1;
}

void ElevationProfile::CenterWindowOnCursor() {
  if (legs_ <= 0 || cursorLeg_ == kCursorBeyondEnd) return;
  // Uses the cursor as placed under the previous span, so call this after changing span_ but
  // before FindVisibleLegs moves the cursor.
  double fromStart = cursorInto_;
  for (int j = 0; j < cursorLeg_; ++j) fromStart += lengths_[size_t(j)];
  const double half = span_ / 2;
  if (fromStart <= half) {
    SetViewStartAt(0, 0);
    // Too near the beginning to centre by scrolling, so blank space fills the rest: a cursor 300 m
    // along with a half span of 500 m gets a lead-in of 200 m.
    leadIn_ = float(half - fromStart);
    return;
  }
  double back = fromStart - half;
  int leg = 0;
  while (leg < legs_ - 1 && back > lengths_[size_t(leg)]) back -= lengths_[size_t(leg++)];
  leadIn_ = 0;
  SetViewStartAt(leg, float(back));
}

bool ElevationProfile::ZoomIn() {
  // The span must stay longer than one distance unit: in kilometres, 3000 m halves to 1500, and a
  // further step to 750 is refused.
  if (legs_ <= 0 || !(span_ / 2 > ProfileUnitLength())) return false;
  span_ /= 2;
  spanLabel_ /= 2;
  leadIn_ = 0;
  selectedRing_ = -1;
  CenterWindowOnCursor();
  SetHorizontalScale(span_);
  FindVisibleLegs();
  return true;
}

bool ElevationProfile::ZoomOut() {
  if (legs_ <= 0 || !(span_ < fullSpan_)) return false;
  span_ *= 2;
  spanLabel_ *= 2;
  leadIn_ = 0;
  selectedRing_ = -1;
  // Once the whole profile would fit, the view is rebuilt, which restores the exact span and label
  // and also brings the cursor back to the middle.
  if (span_ >= fullSpan_) {
    InitialView();
    return true;
  }
  CenterWindowOnCursor();
  SetHorizontalScale(span_);
  FindVisibleLegs();
  return true;
}

void ElevationProfile::StepBack() {
  if (legs_ <= 0) return;
  int leg = startLeg_;
  // Five pixels of ground are taken off the distance into the starting leg. A negative rest is
  // carried into earlier legs: 20 m in, less 50, becomes 270 on a preceding leg of 300. At the
  // first point it stops at 0.
  float into = lengths_[size_t(leg)] - startRemaining_ - Pixels(kStepPixels);
  while (into < 0 && leg > 0) into += lengths_[size_t(--leg)];
  SetViewStartAt(leg, std::max(into, 0.0f));
}

void ElevationProfile::StepForward() {
  if (legs_ <= 0) return;
  int leg = startLeg_;
  // The mirror of StepBack: what exceeds a leg is carried into the next, and the start stops at
  // the end of the last leg.
  float into = lengths_[size_t(leg)] - startRemaining_ + Pixels(kStepPixels);
  while (leg < legs_ - 1 && into > lengths_[size_t(leg)]) into -= lengths_[size_t(leg++)];
  SetViewStartAt(leg, std::min(into, lengths_[size_t(leg)]));
}

void ElevationProfile::KeyLeft() {
  if (legs_ <= 0) return;
  const float step = Pixels(kStepPixels);
  if (IsTrack() && selectedRing_ > 0 && cursorLeg_ != kCursorBeyondEnd) {
    const int before = std::max(int(cursorLeg_) - 1, 0);
    // The selection may go back one ring point at a time, down to the index of the profile point
    // before the cursor's leg. The marker -1 is raised to 0, the oldest ring point.
    const int bound = std::max<int>(ringIndexes_[size_t(before)], 0);
    if (selectedRing_ - 1 >= bound) {
      --selectedRing_;
      // Within one step of the leg's start, only the selection moves and the view stays. Farther
      // in, both move.
      if (!(cursorInto_ > step)) {
        FindVisibleLegs();
        return;
      }
    }
  }
  if (AtStartPoint() || (startLeg_ == 0 && startRemaining_ >= lengths_[0])) {
    // With the first point already at the left edge, the profile is pushed right instead. Half the
    // span is the limit, at which the cursor in the middle stands on the first point.
    leadIn_ = std::min(leadIn_ + step, span_ / 2);
  } else {
    StepBack();
  }
  FindVisibleLegs();
}

void ElevationProfile::KeyRight() {
  if (legs_ <= 0) return;
  const float step = Pixels(kStepPixels);
  if (IsTrack()) {
    // Coming out of the blank lead-in, the selection starts at the first profile point's ring
    // index.
    if (selectedRing_ < 0 && leadIn_ > 0) selectedRing_ = std::max<int16_t>(ringIndexes_[0], 0);
    if (selectedRing_ >= 0) {
      const int endIndex = cursorLeg_ == kCursorBeyondEnd ? legs_ : cursorLeg_ + 1;
      int bound = ringIndexes_[size_t(endIndex)];
      // The current position has no ring index, so on the leg leading to it the limit is the
      // newest stored point.
      if (bound < 0) bound = int(ringHeights_.size()) - 1;
      if (selectedRing_ + 1 <= bound) {
        ++selectedRing_;
        if (cursorLeg_ != kCursorBeyondEnd && !(lengths_[cursorLeg_] - cursorInto_ > step)) {
          FindVisibleLegs();
          return;
        }
      }
    }
  }
  // The lead-in is used up before the start moves, undoing what KeyLeft added. With the cursor
  // beyond the end there is no further scrolling.
  if (leadIn_ > 0 && startLeg_ == 0) {
    leadIn_ = std::max(leadIn_ - step, 0.0f);
  } else if (cursorLeg_ != kCursorBeyondEnd) {
    StepForward();
  }
  FindVisibleLegs();
}

}  // namespace ostrel
