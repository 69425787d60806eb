// The elevation profile of a line on the map: its points (a stored route,
// a drawn path, the track history or the highlighted road), the legs
// between them, the elevation at each point and the statistics, and the
// view over it (the horizontal and vertical scales, the view start, the
// cursor half a span from the left edge, zoom and stepping).
//
// Points are kept as longitude and latitude in degrees. Elevations come
// from the map set's elevation layer (scale 0) where it answers, else from
// the source (waypoint heights, track heights above the geoid). A source
// of more than 80 points takes every s-th point; the total length and the
// statistics then come from measuring all source points in slices of the
// profile's point count.
//
// A profile whose legs have no length at all is empty (no legs): nothing
// divides by its span. GUI thread; the track ring is copied under one hold
// of the global data lock.
#pragma once
#include <cstdint>
#include <vector>

#include "mapview/view/map_view_record.h"

namespace ostrel {

// What the profile follows: kind and one argument (route index, drawn
// point count).
enum ProfileSourceKind : int32_t {
  kProfileSourceRoad = 0,
  kProfileSourceRoute = 1,
  kProfileSourcePath = 2,
  kProfileSourceTrack = 3,
};
struct ProfileSource {
  int32_t kind = kProfileSourceTrack;
  int16_t argument = 0;
};

inline constexpr int16_t kProfileNoElevation = -16192;
inline constexpr int kProfileMaxPoints = 80;
inline constexpr int kProfileMaxSubSamples = 119;
inline constexpr uint16_t kCursorBeyondEnd = 0xFFFF;
inline constexpr float kProfileNoMinimum = 51200.0f;

// Graph geometry: the bottom row and the right column are fixed.
inline constexpr int kGraphBottom = 188;
inline constexpr int kGraphRight = 235;

// 1 below 81 points, else count / 80 + 1.
int ChooseProfileStep(int count);

// The point d metres from (longitude, latitude) along bearing b (radians)
// on the 6371000 m sphere; degrees in and out.
void StepAlongBearing(double longitude, double latitude, double bearing, double d, double& outLongitude,
                      double& outLatitude);

// The current position's height above the geoid (whole metres, truncated):
// the height less the geoid height at the position taken into the primary
// datum. Radians.
int16_t HeightAboveGeoid(double latitude, double longitude, float height);

struct ProfileStatistics {
  int32_t count = 0;
  float maximum = 0;
  float minimum = kProfileNoMinimum;
  float sum = 0;
  // Every value counts; only values of 0 m or more lower the minimum.
  void Add(float elevation);
  float ShownMinimum() const { return minimum >= kProfileNoMinimum ? 0.0f : minimum; }
};

// The distance units' unit length: 1852 m (nautical), 1609.344 m (miles),
// else 1000 m.
float ProfileUnitLength();

class ElevationProfile {
 public:
  // The graph area from the map layer's corner (left edge, top edge).
  explicit ElevationProfile(int left = 4, int top = 8);

  // Takes the current position (the active view record with a map set and
  // a source other than the track, else the current fix) and builds the
  // profile of the source.
  void Load(const ProfileSource& source, bool mapSetOpen);
  // The position the profile projects (for tests and the screen).
  void SetPosition(double latitude, double longitude, float height, bool stale);

  // Built pieces (tests read them).
  int Legs() const { return legs_; }
  int Step() const { return step_; }
  int PointCount() const { return legs_ >= 0 ? legs_ + 1 : 0; }
  double Longitude(int i) const { return points_[size_t(2 * i)]; }
  double Latitude(int i) const { return points_[size_t(2 * i + 1)]; }
  int16_t Elevation(int i) const { return elevations_[size_t(i)]; }
  float LegLength(int j) const { return lengths_[size_t(j)]; }
  float LegBearing(int j) const { return bearings_[size_t(j)]; }
  // Track: the copied ring point (0 the oldest) a profile point was taken
  // from; -1 for the current position.
  int16_t FirstRingIndex(int j) const { return ringIndexes_[size_t(j)]; }
  uint8_t Icon(int i) const { return size_t(i) < icons_.size() ? icons_[size_t(i)] : 0; }
  int RingPointCount() const { return int(ringHeights_.size()); }
  float TotalLength() const { return totalLength_; }
  float FullSpan() const { return fullSpan_; }
  uint8_t FillColour() const { return fillColour_; }
  const ProfileStatistics& Statistics() const { return stats_; }
  float Minimum() const { return minimum_; }
  float Maximum() const { return maximum_; }
  const ProfileSource& Source() const { return source_; }
  bool IsTrack() const { return source_.kind == kProfileSourceTrack; }
  // The position's projection: leg (-1 none) and along-leg distance.
  int ProjectionLeg() const { return projectionLeg_; }
  float ProjectionDistance() const { return projectionDistance_; }
  int16_t PositionElevation() const { return positionElevation_; }
  const MapViewRecord& Position() const { return position_; }
  bool PositionStale() const { return stale_; }

  // The view.
  int Left() const { return left_; }
  int Top() const { return top_; }
  int GraphHeight() const { return kGraphBottom - top_; }
  int GraphWidth() const { return kGraphRight - left_ - 1; }
  int MiddleColumn() const { return (kGraphRight - left_) / 2 + 4; }
  float Span() const { return span_; }
  float SpanLabelValue() const { return spanLabel_; }
  float MetresPerPixel() const { return metresPerPixel_; }
  float LeadIn() const { return leadIn_; }
  float AxisTop() const { return axisTop_; }
  float AxisBottom() const { return axisBottom_; }
  float VerticalScale() const { return verticalScale_; }
  int StartLeg() const { return startLeg_; }
  float StartRemaining() const { return startRemaining_; }
  double StartLongitude() const { return startLon_; }
  double StartLatitude() const { return startLat_; }
  float StartElevation() const { return startElevation_; }
  uint16_t CursorLeg() const { return cursorLeg_; }
  float CursorElevation() const { return cursorTerrain_; }
  int16_t CursorShownElevation() const { return cursorShown_; }
  int16_t SelectedRingIndex() const { return selectedRing_; }
  int VisibleLegs() const { return visibleLegs_; }
  bool AtStartPoint() const { return startLeg_ == 0 && startRemaining_ >= LegLengthOr0(0); }

  void SetVerticalAxis(int minimum, int maximum);
  void SetHorizontalScale(float span);
  int ElevationToY(float elevation) const;
  int DistanceToX(float d) const;
  // Linear between the leg's points (terrain: the layer's value at the
  // point, within the profile's range).
  float ElevationAlongLeg(int j, float d, bool terrain, double longitude, double latitude) const;
  void PlaceCursor();
  void FindVisibleLegs();
  // Keys: 2 zoom in, 3 zoom out, 6 back, 7 forward; true when the view
  // changed.
  bool ZoomIn();
  bool ZoomOut();
  void StepBack();
  void StepForward();
  void KeyLeft();
  void KeyRight();
  void CenterWindowOnCursor();
  // The distance of n pixels at the current horizontal scale.
  float Pixels(float n) const { return metresPerPixel_ * n; }
  // The elevations of count points (degrees) from the layer into out; 0
  // when the layer does not answer.
  static int LayerElevations(const double* lonLat, uint32_t count, int16_t* out);

 private:
  struct TrackCopy;
  void ClearStatistics();
  void Allocate(int count);
  void LoadRoutePoints(int route);
  void LoadPathPoints(int count);
  void LoadTrackPoints();
  void LoadRoad();
  // Steps 2 to 5 over points [first, first + count) of buffers; returns the
  // sum of the leg lengths.
  double ComputeLegs(double* points, int16_t* elevations, float* lengths, float* bearings, int count,
                     bool statistics, bool projection);
  void ComputeProfile(bool statistics);
  void MeasureSlices(const std::vector<double>& all, std::vector<int16_t>& allElevations);
  void TakeStatistics();
  void InitialView();
  void ProjectPosition(int j);
  float LegLengthOr0(int j) const { return j >= 0 && j < legs_ ? lengths_[size_t(j)] : 0.0f; }
  // Walks d metres from the view start (after the lead-in); leg kCursor
  // BeyondEnd when past the last point.
  struct Walk {
    uint16_t leg = kCursorBeyondEnd;
    float into = 0;  // metres into the leg
  };
  Walk WalkFromStart(float d) const;
  void SetCursorAt(const Walk& w);
  void SelectTrackPoint();
  int16_t TrackPointElevation(int ring) const;
  void SetViewStartAt(int leg, float into);

  ProfileSource source_;
  int left_, top_;
  int legs_ = 0;
  int step_ = 1;
  std::vector<double> points_;
  std::vector<float> lengths_, bearings_;
  std::vector<int16_t> elevations_;
  std::vector<int16_t> ringIndexes_;
  std::vector<int16_t> ringHeights_;  // track: height of every copied ring point
  struct TrackTime {
    int16_t week;
    double seconds;
  };
  std::vector<TrackTime> trackTimes_;  // track: time of every copied ring point
  std::vector<uint8_t> icons_;         // route: each point's waypoint icon
  float totalLength_ = 0, fullSpan_ = 0;
  uint8_t fillColour_ = 5;
  ProfileStatistics stats_;
  float minimum_ = 0, maximum_ = 0;
  MapViewRecord position_;
  bool stale_ = false;
  int16_t positionElevation_ = 0;
  int projectionLeg_ = -1;
  float projectionDistance_ = 0;
  bool layerAnswered_ = false;

  float span_ = 0, spanLabel_ = 0, metresPerPixel_ = 1000, leadIn_ = 0;
  float axisTop_ = 0, axisBottom_ = 0, verticalScale_ = 1000;
  int startLeg_ = 0;
  float startRemaining_ = 0;
  double startLon_ = 0, startLat_ = 0;
  float startElevation_ = 0;
  uint16_t cursorLeg_ = kCursorBeyondEnd;
  float cursorInto_ = 0;
  double cursorLon_ = 0, cursorLat_ = 0;
  float cursorTerrain_ = 0;
  int16_t cursorShown_ = 0;
  int16_t selectedRing_ = -1;
  int visibleLegs_ = 0;

  friend class ElevationProfileScreen;
};

}  // namespace ostrel
