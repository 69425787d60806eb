/*
 * Draws the open job's features into the map image, in two ways. DrawJobFeatures paints the
 * features whose type is visible and then their labels; DrawOpenFeatureProgress and
 * DrawOpenFeatureSegmentTo add the latest piece of the feature being logged on top of what is
 * already there. All three hold the job model lock and open a JobDrawScope, which sets the vertex
 * units that projecting a vertex depends on. Lines go from vertices to screen points, through the
 * guard cut when a point is far off, and then to the clipper. gProgress and gLabelScale carry what
 * earlier drawings did.
 */
#include "gis/map/open_feature_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "frame/language/font_roles.h"
#include "gis/job/feature_visibility.h"
#include "gis/job/job_state.h"
#include "gis/job/vertex_conversion.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/line_clipping.h"
#include "mapview/canvas/map_lines.h"
#include "mapview/canvas/map_text.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/window/map_window.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_transform.h"

namespace ostrel {
namespace {

constexpr uint16_t kDashPatterns[3] = {0xFFFF, 0xAAAA, 0xDBDB};
constexpr uint8_t kDefaultColour = 3;
constexpr int kDefaultLabelFont = 1;
constexpr int kFirstFeatureIcon = 87;
constexpr int kFeatureIconLimit = 132;
constexpr int kGridPointIcon = 131;
// Points are drawn, and labels placed, while they lie in the map image
// shrunk by this margin.
constexpr int32_t kPointMargin = 8;
// Map image points further out than this are recomputed in doubles and the
// segment cut down to the guard box before the integer clipper sees it, so
// that a far vertex never wraps a line across the screen.
constexpr int32_t kNearLimit = 1 << 20;
constexpr double kGuard = 4096.0;

// The scale of the last DrawJobFeatures.
double gLabelScale = 0.0;

// What the progress drawing has done for the open part, known by its serial
// (a part made after another was freed may have the freed one's address).
struct ProgressState {
  uint64_t partSerial = 0;
  uint32_t changeCount = 0;
  // Index of the last vertex already painted, from which the next drawing picks up.
  int lastDrawn = 0;
  bool pointDrawn = false;
  bool labelDrawn = false;
};
ProgressState gProgress;

// The type code is checked first because static_cast checks nothing itself; a null geometry comes
// back as null.
const VertexRecord* AsPoint(const GeometryRecord* geometry) {
  return geometry != nullptr && geometry->TypeCode() == kJobRecordVertex ? static_cast<const VertexRecord*>(geometry)
                                                                         : nullptr;
}

const LineGeometryRecord* AsLinePart(const GeometryRecord* geometry) {
  if (geometry == nullptr) return nullptr;
  const uint8_t code = geometry->TypeCode();
  return code == kJobRecordLineGeometry || code == kJobRecordAreaGeometry
             ? static_cast<const LineGeometryRecord*>(geometry)
             : nullptr;
}

const MultiPartGeometry* AsMultiPart(const GeometryRecord* geometry) {
  return geometry != nullptr && geometry->TypeCode() == kJobRecordMultiPart
             ? static_cast<const MultiPartGeometry*>(geometry)
             : nullptr;
}

// The part new vertices go to: the geometry, or a multi-part's last part.
const GeometryRecord* OpenPart(const GeometryRecord* geometry) {
  const MultiPartGeometry* multi = AsMultiPart(geometry);
  if (multi == nullptr) return geometry;
  // A multi-part without parts has nowhere to put a vertex, so callers get null and draw nothing.
  return multi->parts.IsEmpty() ? nullptr : multi->parts.Back().get();
}

bool IsViewUsable() {
  const MapTransform* t = CurrentMapTransform();
  return t != nullptr && t->Valid != 0;
}

bool IsNear(MapImagePoint p) { return std::abs(p.x) < kNearLimit && std::abs(p.y) < kNearLimit; }

MapImagePointD VertexToScreenD(int32_t x, int32_t y) {
  const MapTransform* t = CurrentMapTransform();
  if (t == nullptr) return {};
  const MapPoint m = t->QuantToMap(x, y);
  return t->MapToScreenD(m.X, m.Y);
}

// Cuts the segment a-b (map image doubles) down to the guard box around the
// image (Liang-Barsky); false when it misses the box.
bool CutToGuard(MapImagePointD& a, MapImagePointD& b) {
  const double lo = -kGuard, hi = kMapRectRightLimit + kGuard;
  const double dx = b.x - a.x, dy = b.y - a.y;
  double t0 = 0.0, t1 = 1.0;
  // Each side of the box has a p, the speed of leaving through it, and a q, the room left to it at
  // a; the segment crosses that side at t = q / p.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - lo, hi - a.x, a.y - lo, hi - a.y};
  for (int i = 0; i < 4; ++i) {
    if (!std::isfinite(q[i])) return false;
    if (p[i] == 0.0) {
      // The segment runs parallel to this side, so starting outside it means never coming in.
      if (q[i] < 0.0) return false;
      continue;
    }
    // With a.x = -14096 and dx = 20000 the left side gives -10000 / -20000 = 0.5, so the segment
    // enters halfway, at x = -4096.
    const double r = q[i] / p[i];
    if (p[i] < 0.0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
  }
  const MapImagePointD from{a.x + t0 * dx, a.y + t0 * dy}, to{a.x + t1 * dx, a.y + t1 * dy};
  a = from;
  b = to;
  return true;
}

SurfacePoint RoundedPoint(const MapImagePointD& p) {
  return {int32_t(std::lround(p.x)), int32_t(std::lround(p.y))};
}

// The segment between two vertices with the screen points a and b, clipped
// to the map image and drawn in the current line style.
void DrawVertexSegment(const Vertex& va, MapImagePoint a, const Vertex& vb, MapImagePoint b) {
  SurfaceLine line{{a.x, a.y}, {b.x, b.y}};
  if (!IsNear(a) || !IsNear(b)) {
    // A near end keeps its integer pixel, so that it still meets the neighbouring segment; only a
    // far end is projected again in doubles.
    MapImagePointD da = IsNear(a) ? MapImagePointD{double(a.x), double(a.y)} : VertexToScreenD(va.x, va.y);
    MapImagePointD db = IsNear(b) ? MapImagePointD{double(b.x), double(b.y)} : VertexToScreenD(vb.x, vb.y);
    if (!CutToGuard(da, db)) return;
    line = SurfaceLine{RoundedPoint(da), RoundedPoint(db)};
    if (line.from == line.to) return;
  }
  SurfaceLine visible;
  if (ClipLineToRect(line, MapImageRect(), visible) != 0) DrawMapLine(visible.from, visible.to);
}

LineStyle FeatureLineStyle(const FeatureTypeRecord& type, uint8_t colorChoice) {
  LineStyle style;
  // Capped before the cast, as the style's width has 8 bits: 300 becomes 255, where the bare cast
  // would give 44.
  style.width = uint8_t(std::min<uint16_t>(type.lineWidth, 255));
  style.pattern = FeatureDashPattern(type);
  style.rasterMode = 0;
  style.colorChoice = colorChoice;
  return style;
}

// The drawing state the job layer changes, saved on entry and restored on
// exit, with the map image selected and the vertex units set.
class JobDrawScope {
 public:
  JobDrawScope() : scope_(kSurfaceMapImage) {
    GetTextStyle(text_);
    SetJobVertexQuantization();
  }
  // The body runs before the members are destroyed, so the text style goes back first and scope_
  // is released after it.
  ~JobDrawScope() { GetDrawingState().textStyle = text_; }
  JobDrawScope(const JobDrawScope&) = delete;
  JobDrawScope& operator=(const JobDrawScope&) = delete;

 private:
  DrawingStateScope scope_;
  TextStyle text_;
};

// A point is labelled at itself and a line or area at its first vertex; a part without vertices
// gets no label.
void DrawPartLabel(const GeometryRecord& part, const FeatureTypeRecord& type) {
  int32_t vx = 0, vy = 0;
  uint16_t code = 0;
  if (const VertexRecord* point = AsPoint(&part)) {
    vx = point->x;
    vy = point->y;
    code = kPointLabelCode;
  } else if (const LineGeometryRecord* line = AsLinePart(&part); line != nullptr && !line->vertices.IsEmpty()) {
    vx = line->vertices[0].x;
    vy = line->vertices[0].y;
    code = kLineLabelCode;
  } else {
    return;
  }
  const MapImagePoint p = VertexToScreen(vx, vy);
  if (IsPointInMapWindow(p.x, p.y, kPointMargin) == 0) return;
  SetTextFont(MapLabelFont(FeatureLabelFontIndex(type)));
  SetMapTextColor(FeatureColour(type));
  DrawLabelText(p.x, p.y, type.name, code);
}

// Null when the entry has no geometry, its type is hidden or the type is unknown, so one test by
// the caller covers all three.
const FeatureTypeRecord* VisibleTypeOf(const JobDocument& document, const FeatureEntry& entry) {
  if (!entry.geometry || !IsFeatureTypeVisible(entry.TypeIndex())) return nullptr;
  return document.TypeOf(entry);
}

}  // namespace

uint8_t FeatureColour(const FeatureTypeRecord& type) {
  return type.colour <= 15 ? uint8_t(type.colour) : kDefaultColour;
}

uint16_t FeatureDashPattern(const FeatureTypeRecord& type) {
  return type.linePattern < 3 ? kDashPatterns[type.linePattern] : kDashPatterns[0];
}

int FeatureLabelFontIndex(const FeatureTypeRecord& type) {
  return type.labelFont <= 2 ? int(type.labelFont) : kDefaultLabelFont;
}

uint8_t FeatureIcon(const FeatureEntry& entry, const FeatureTypeRecord& type) {
  int icon = kGridPointIcon;
  if (!type.IsGrid()) {
    // Icons come in pairs, the second for a revisited feature: symbol 0 is 87 or 88, symbol 3 is
    // 93 or 94. Symbol 23 would give 133, past the limit, and falls back to 87.
    icon = kFirstFeatureIcon + 2 * int(type.pointSymbol);
    if (icon >= kFeatureIconLimit) icon = kFirstFeatureIcon;
  }
  return uint8_t(entry.IsRevisited() ? icon + 1 : icon);
}

void SetJobVertexQuantization() {
  // Scale for x and y, then offset for x and y: the same constants PositionToVertex converts with,
  // so that drawing and logging agree on the unit.
  static constexpr double kQuant[4] = {kVertexScale, kVertexScale, kVertexOffset, kVertexOffset};
  static constexpr double kExtent[4] = {-180.864, 180.864, -91.008, 91.008};
  SetTransformQuantization(kQuant, kExtent);
}

MapImagePoint VertexToScreen(int32_t x, int32_t y) { return MapUnitsToScreen(x, y); }

bool IsGeometryInView(const LineGeometryRecord& part) {
  if (part.vertices.IsEmpty() || part.minX > part.maxX || part.minY > part.maxY) return false;
  // The bounding box of the bounds' four corners, so that a turned map
  // (Track Up) finds the part where it is.
  const MapImagePoint corners[4] = {VertexToScreen(part.minX, part.minY), VertexToScreen(part.maxX, part.minY),
                                    VertexToScreen(part.minX, part.maxY), VertexToScreen(part.maxX, part.maxY)};
  int32_t left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
  for (const MapImagePoint& c : corners) {
    left = std::min(left, c.x);
    right = std::max(right, c.x);
    top = std::min(top, c.y);
    bottom = std::max(bottom, c.y);
  }
  SurfaceRect window;
  GetMapWindowRect(window);
  // Touching an edge counts as in view. On a turned map the box around the corners is larger than
  // the part, so a part just outside may pass; its segments are clipped later anyway.
  return !(left > window.right || right < window.left || bottom < window.top || top > window.bottom);
}

int DrawFeaturePoint(const FeatureEntry& entry, const FeatureTypeRecord& type, int32_t x, int32_t y) {
  const MapImagePoint p = VertexToScreen(x, y);
  if (IsPointInMapWindow(p.x, p.y, kPointMargin) == 0) return 0;
  DrawWaypointSymbol(p.x, p.y, FeatureIcon(entry, type));
  return 1;
}

int DrawFeaturePolyline(const LineGeometryRecord& part, const FeatureTypeRecord& type, int first) {
  const VertexArray& vertices = part.vertices;
  if (first < 0 || first >= vertices.Count() || !IsGeometryInView(part)) return 0;
  SetLineStyle(FeatureLineStyle(type, 0));
  SetForegroundColor(FeatureColour(type));
  Vertex previous = vertices[size_t(first)];
  MapImagePoint from = VertexToScreen(previous.x, previous.y);
  for (size_t i = size_t(first) + 1; i < vertices.Count(); ++i) {
    const Vertex v = vertices[i];
    const MapImagePoint to = VertexToScreen(v.x, v.y);
    // previous and from stay at the last drawn vertex here, so a run of steps smaller than a pixel
    // adds up to a segment once it reaches another pixel.
    if (to == from) continue;
    DrawVertexSegment(previous, from, v, to);
    previous = v;
    from = to;
  }
  return 1;
}

int DrawFeatureGeometry(const FeatureEntry& entry, const FeatureTypeRecord& type) {
  const GeometryRecord* geometry = entry.geometry.get();
  if (const VertexRecord* point = AsPoint(geometry)) return DrawFeaturePoint(entry, type, point->x, point->y);
  if (const LineGeometryRecord* line = AsLinePart(geometry)) return DrawFeaturePolyline(*line, type, 0);
  if (const MultiPartGeometry* multi = AsMultiPart(geometry)) {
    for (const auto& part : multi->parts) {
      if (const LineGeometryRecord* line = AsLinePart(part.get())) DrawFeaturePolyline(*line, type, 0);
    }
  }
  return 0;
}

void DrawFeatureLabel(const GeometryRecord& geometry, const FeatureTypeRecord& type) {
  if (type.IsGrid()) return;
  if (const MultiPartGeometry* multi = AsMultiPart(&geometry)) {
    for (const auto& part : multi->parts) {
      if (part) DrawPartLabel(*part, type);
    }
    return;
  }
  DrawPartLabel(geometry, type);
}

void DrawLabelText(int32_t x, int32_t y, const char* text, uint16_t code) {
  if (text == nullptr || text[0] == '\0') return;
  // The same trimmed length is measured and drawn, so characters cut from the text don't shift a
  // centred label.
  const int n = TrimmedTextLength(text, int(std::strlen(text)));
  const int32_t w = MeasureTextWidth(text, n);
  // The low byte sets the side: for x = 100 and a text 40 wide, 1 starts it at 58 so that it ends
  // at 98, 4 starts it at 102, and anything else centres it from 80.
  switch (code & 0xFF) {
    case 1: x = x - w - 2; break;
    case 4: x = x + 2; break;
    default: x = x - w / 2; break;
  }
  // The high byte sets the height: 0x200 moves y = 50 to 42, 0x400 to 60, anything else to 33.
  switch (code & 0xFF00) {
    case 0x200: y -= 8; break;
    case 0x400: y += 10; break;
    default: y -= 17; break;
  }
  if (SetTextPosition(SurfacePoint{x, y}) == 0) return;
  SetTextLayout(1, 0, 0);
  DrawMapText(text, n);
}

void DrawJobFeatures() {
  JobModelGuard lock;
  const JobDocument& document = GetJobDocument();
  if (document.entries.IsEmpty() || !IsViewUsable()) return;
  JobDrawScope scope;
  int counted = 0;
  for (const FeatureEntry& entry : document.entries) {
    if (const FeatureTypeRecord* type = VisibleTypeOf(document, entry)) counted += DrawFeatureGeometry(entry, *type);
  }
  const double scale = GetMapViewScale();
  // At a new scale with many features the labels are left out, and a second drawing at the same
  // scale shows them. With few features they come at once.
  if (scale > kJobLabelScale && (scale == gLabelScale || counted < kJobLabelFeatureLimit)) {
    // A second walk over the entries, so that no feature drawn later covers a label.
    for (const FeatureEntry& entry : document.entries) {
      if (const FeatureTypeRecord* type = VisibleTypeOf(document, entry)) DrawFeatureLabel(*entry.geometry, *type);
    }
  }
  // Stored whether or not labels were drawn, as that is what lets the next drawing at this scale
  // show them.
  gLabelScale = scale;
}

void DrawOpenFeatureProgress() {
  JobModelGuard lock;
  const JobState& state = GetJobState();
  const FeatureEntry* entry = GetFeatureSlot(state.level).entry;
  if (entry == nullptr || !IsViewUsable()) return;
  const FeatureTypeRecord* type = VisibleTypeOf(GetJobDocument(), *entry);
  const GeometryRecord* part = OpenPart(entry->geometry.get());
  if (type == nullptr || part == nullptr) return;
  JobDrawScope scope;
  ProgressState& progress = gProgress;
  // Another part or a changed job makes the remembered progress meaningless, so drawing starts
  // again from the first vertex, label included.
  if (part->Serial() != progress.partSerial || state.changeCount != progress.changeCount) {
    progress = ProgressState{};
    progress.partSerial = part->Serial();
    progress.changeCount = state.changeCount;
  }
  if (const VertexRecord* point = AsPoint(part)) {
    if (progress.pointDrawn) return;
    DrawFeaturePoint(*entry, *type, point->x, point->y);
    DrawFeatureLabel(*point, *type);
    // Set even when the point lay outside the window, so it is not tried again until the part or
    // the change count differs.
    progress.pointDrawn = progress.labelDrawn = true;
  } else if (const LineGeometryRecord* line = AsLinePart(part)) {
    if (line->vertices.IsEmpty()) return;
    // Starts three vertices back: with lastDrawn 9 it begins at 6 and paints three segments again
    // before the new ones.
    DrawFeaturePolyline(*line, *type, std::max(0, progress.lastDrawn - 3));
    if (!progress.labelDrawn) {
      DrawFeatureLabel(*line, *type);
      progress.labelDrawn = true;
    }
    progress.lastDrawn = line->vertices.Count() - 1;
  }
}

void DrawOpenFeatureSegmentTo(const int32_t pair[2]) {
  if (pair == nullptr) return;
  JobModelGuard lock;
  const JobState& state = GetJobState();
  const FeatureEntry* entry = GetFeatureSlot(state.level).entry;
  if (entry == nullptr || !IsViewUsable()) return;
  const FeatureTypeRecord* type = VisibleTypeOf(GetJobDocument(), *entry);
  const LineGeometryRecord* line = AsLinePart(OpenPart(entry->geometry.get()));
  // Two vertices are needed because the segment starts at the last but one; with fewer, Count() -
  // 2u would wrap to a huge index.
  if (type == nullptr || line == nullptr || line->vertices.Count() < 2) return;
  JobDrawScope scope;
  // Must follow the JobDrawScope, whose constructor sets the vertex units the bounds are projected
  // with.
  if (!IsGeometryInView(*line)) return;
  const Vertex from = line->vertices[line->vertices.Count() - 2u];
  const Vertex to{pair[0], pair[1]};
  if (from == to) return;
  const MapImagePoint a = VertexToScreen(from.x, from.y), b = VertexToScreen(to.x, to.y);
  if (a == b) return;
  SetLineStyle(FeatureLineStyle(*type, 1));
  SetForegroundColor(FeatureColour(*type));
  DrawVertexSegment(from, a, to, b);
}

}  // namespace ostrel
