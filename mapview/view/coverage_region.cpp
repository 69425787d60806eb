#include "mapview/view/coverage_region.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "frame/settings/settings_store.h"
#include "mapdb/config/map/layer_control.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/line_clipping.h"
#include "mapview/canvas/map_lines.h"
#include "mapview/canvas/polygon_fill.h"
#include "mapview/view/map_scale_ladder.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"

namespace ostrel {
namespace {

constexpr int kCoveragePasses = 4;
constexpr uint16_t kClipRoom = 20;
constexpr uint16_t kBlankOutPattern = 0x1248;
constexpr uint8_t kOutlineColour = 3;
constexpr uint8_t kLayerControlColour = 8;
constexpr int32_t kMarineUsage = 1;

bool Overlaps(const double box[4], const MapRect& v) {
  return v.MaxX >= box[0] && v.MinX <= box[1] && v.MinY <= box[3] && v.MaxY >= box[2];
}

// Draws the closed ring of points (count pairs) clipped to the map image in
// the colour and width given, solid, leaving out the edges whose bit is set
// in skip (edge i runs from point i to the next); colour and line style are
// restored.
void DrawClippedRing(const int32_t* points, uint16_t count, uint8_t colour, uint8_t width, uint8_t skip = 0) {
  if (points == nullptr || count == 0) return;
  LineStyle saved;
  GetLineStyle(saved);
  const uint8_t savedColour = GetForegroundColor();
  LineStyle style;
  style.width = width;
  style.pattern = 0xFFFF;
  style.rasterMode = 0;
  style.colorChoice = 0;
  SetLineStyle(style);
  SetForegroundColor(colour);
  const SurfaceRect& image = MapImageRect();
  for (uint16_t i = 0; i < count; ++i) {
    if (i < 8 && (skip >> i & 1) != 0) continue;
    const uint16_t j = uint16_t(i + 1 < count ? i + 1 : 0);
    const SurfaceLine line{{points[2 * i], points[2 * i + 1]}, {points[2 * j], points[2 * j + 1]}};
    // A segment of no length (a ring of one point) shows nothing.
    if (line.from == line.to) continue;
    SurfaceLine visible;
    if (ClipLineToRect(line, image, visible) != 0) DrawMapLine(visible.from, visible.to);
  }
  SetForegroundColor(savedColour);
  SetLineStyle(saved);
}

// A detail map whose region is its box, loaded and not drawn at every level:
// one whose box is the ground it covers.
bool IsDetailBox(const MapGroup& group) {
  return group.Loaded != 0 && group.IsAdditional == 0 && group.Coverage.FromBox != 0 && group.Coverage.PointCount == 4 &&
         group.Coverage.Points != nullptr;
}

bool Same(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a)); }

// Whether the stretch from..to of the line at `at` (x = at for a north-south
// edge, else y = at) is covered whole by the boxes of the detail maps other
// than `self` (the base map, group 0, is not one) that lie beyond it: whose
// own edge on that line faces the other way (beyondIsHigh: their box runs on
// to higher values from the line).
bool CoveredBeyond(const MapGroup* groups, uint16_t count, uint16_t self, bool northSouth, double at, double from,
                   double to, bool beyondIsHigh) {
  std::vector<std::pair<double, double>> spans;
  for (uint16_t h = 1; h < count; ++h) {
    if (h == self || !IsDetailBox(groups[h])) continue;
    const double* b = groups[h].Coverage.RegionBox;
    const double edge = northSouth ? (beyondIsHigh ? b[0] : b[1]) : (beyondIsHigh ? b[2] : b[3]);
    if (!Same(edge, at)) continue;
    const double low = std::max(from, northSouth ? b[2] : b[0]), high = std::min(to, northSouth ? b[3] : b[1]);
    if (low < high) spans.emplace_back(low, high);
  }
  std::sort(spans.begin(), spans.end());
  double reached = from;
  for (const auto& [low, high] : spans) {
    if (low > reached && !Same(low, reached)) return false;
    reached = std::max(reached, high);
  }
  return reached >= to || Same(reached, to);
}

// The edges of the group's box that other detail maps' boxes continue
// (MapCoverageRegion::SharedEdges): the builder's detail maps tile a region,
// and the line between two of them is no edge of the map's ground.
uint8_t SharedEdgesOf(const MapGroup* groups, uint16_t count, uint16_t g) {
  const MapGroup& group = groups[g];
  if (g == 0 || !IsDetailBox(group)) return 0;
  const double* p = group.Coverage.Points.get();
  const double* box = group.Coverage.RegionBox;
  uint8_t shared = 0;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    const double x0 = p[2 * i], y0 = p[2 * i + 1], x1 = p[2 * j], y1 = p[2 * j + 1];
    bool covered = false;
    if (Same(x0, x1) && !Same(y0, y1)) {
      // Beyond the west edge lie maps whose east edge is on it, and so on.
      covered = CoveredBeyond(groups, count, g, true, x0, std::min(y0, y1), std::max(y0, y1), Same(x0, box[1]));
    } else if (Same(y0, y1) && !Same(x0, x1)) {
      covered = CoveredBeyond(groups, count, g, false, y0, std::min(x0, x1), std::max(x0, x1), Same(y0, box[3]));
    }
    if (covered) shared = uint8_t(shared | 1u << i);
  }
  return shared;
}

}  // namespace

int CoverageRegion::IsCentreInside(const MapGroup& group, const MapRect& view) {
  const double* box = group.Coverage.RegionBox;
  const double cx = (view.MinX + view.MaxX) / 2, cy = (view.MinY + view.MaxY) / 2;
  return cx >= box[0] && cx <= box[1] && cy >= box[2] && cy <= box[3] ? 1 : 0;
}

void CoverageRegion::UpdateState(MapGroup& group, const MapTransform& transform, const MapRect& view) {
  group.State = kCoverageNone;
  if (group.Loaded == 0) return;
  if (group.IsAdditional != 0) {
    group.State = kCoverageAlways;
    return;
  }
  MapCoverageRegion& region = group.Coverage;
  const int16_t limit = int16_t(FindZoomLevelForScale(region.CurrentScale + 1.0));
  int32_t level = GetZoomLevel();
  if (level < 0) level = limit + 1;
  const bool overlaps = Overlaps(region.RegionBox, view);
  if (level > limit)
    group.State = overlaps ? kCoverageTouching : kCoverageNone;
  else if (IsCentreInside(group, view) != 0)
    group.State = kCoverageShown;
  else
    group.State = overlaps ? kCoverageTouching : kCoverageNone;
  if (group.State != kCoverageTouching && group.State != kCoverageShown) return;
  if (region.Points == nullptr || region.ScreenPoints == nullptr) return;
  for (uint16_t i = 0; i < region.PointCount; ++i) {
    const MapImagePoint p = transform.MapToScreen(region.Points[2 * i], region.Points[2 * i + 1]);
    region.ScreenPoints[2 * i] = p.x;
    region.ScreenPoints[2 * i + 1] = p.y;
  }
}

int CoverageRegion::BeginPass(MapGroup& group, int pass, DrawOrderRange& range, int skipFill,
                                 uint16_t positionCount) {
  if (group.Loaded == 0 || group.State == kCoverageNone || pass < 0 || pass >= kCoveragePasses) return 0;
  range = group.Ranges[pass];
  // A range of the configuration that reaches past the draw positions is
  // not walked.
  if (range.Count != 0 && uint32_t(range.First) + range.Count > positionCount) range.Count = 0;
  const int drawn = range.Count != 0 && (group.State == kCoverageAlways || group.State == kCoverageShown) ? 1 : 0;
  if (pass == 0 && skipFill == 0) FillBox(group);
  if (pass == 3) DrawOutline(group);
  return drawn;
}

void CoverageRegion::FillBox(const MapGroup& group) {
  const MapCoverageRegion& region = group.Coverage;
  if (group.Loaded == 0 || group.IsAdditional != 0 || group.State != kCoverageShown || region.FromBox == 0) return;
  if (region.PointCount < 4 || region.ScreenPoints == nullptr) return;
  SurfacePoint ring[5];
  for (int i = 0; i < 5; ++i) ring[i] = {region.ScreenPoints[2 * (i % 4)], region.ScreenPoints[2 * (i % 4) + 1]};
  SurfacePoint clipped[kClipRoom + 1];
  ClipPointList list{0, clipped, kClipRoom};
  ClipPolylineToRect(MapPolygon{4, ring}, MapImageRect(), list);
  if (list.count <= 2) return;
  FillStyle saved;
  GetFillStyle(saved);
  FillStyle style = saved;
  style.color = ReadSetting(setting::PrimaryUsage) == kMarineUsage ? group.MarineBackground : 0;
  style.pattern = kBlankOutPattern;
  style.rasterMode = 0;
  SetFillStyle(style);
  clipped[list.count] = clipped[0];
  FillMapPolygon(MapPolygon{uint16_t(list.count + 1), clipped});
  SetFillStyle(saved);
}

void CoverageRegion::DrawOutline(const MapGroup& group) {
  const MapCoverageRegion& region = group.Coverage;
  if (group.Loaded == 0 || group.IsAdditional != 0) return;
  if (group.State != kCoverageTouching && group.State != kCoverageShown) return;
  DrawClippedRing(region.ScreenPoints.get(), region.PointCount, kOutlineColour, 1, region.SharedEdges);
}

int CoverageRegion::SetZoomRange(const MapGroup& group, uint8_t level) {
  if (group.IsAdditional != 0) return 1;
  return level <= uint8_t(FindZoomLevelForScale(group.Coverage.CurrentScale + 1.0)) ? 1 : 0;
}

void DrawLayerControlBox(const MapGroup& group, const MapTransform& transform) {
  const LayerControl* control = group.Control;
  if (group.Loaded == 0 || control == nullptr || control->Entries == nullptr || control->Selected >= control->Count)
    return;
  const LayerControlEntry& e = control->Entries[control->Selected];
  const double corners[4][2] = {{e.MinX, e.MinY}, {e.MaxX, e.MinY}, {e.MaxX, e.MaxY}, {e.MinX, e.MaxY}};
  int32_t points[8];
  for (int i = 0; i < 4; ++i) {
    const MapImagePoint p = transform.MapToScreen(corners[i][0], corners[i][1]);
    points[2 * i] = p.x;
    points[2 * i + 1] = p.y;
  }
  DrawClippedRing(points, 4, kLayerControlColour, 2);
}

void MapSet::UpdateCoverage(const MapRect& view) {
  OnlyBaseMapInView = 1;
  if (OpenStatus == 0 || Groups == nullptr || Transform == nullptr) return;
  for (uint16_t g = 0; g < GroupCount; ++g) {
    CoverageRegion::UpdateState(Groups[g], *Transform, view);
    MapCoverageRegion& region = Groups[g].Coverage;
    region.SharedEdges =
        Groups[g].State == kCoverageTouching || Groups[g].State == kCoverageShown ? SharedEdgesOf(Groups.get(), GroupCount, g) : 0;
    if (g > 0 && (Groups[g].State == kCoverageAlways || Groups[g].State == kCoverageShown)) OnlyBaseMapInView = 0;
  }
}

}  // namespace ostrel
