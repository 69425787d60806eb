/*
 * Finds which feature of the open job lies under a map image point and leaves it in the job state,
 * where GetPickedFeatureType reads it. The point is turned into vertex units, the tolerance is
 * measured in the same units, and the visible entries are walked: points by Manhattan distance,
 * lines by their vertices and segments. The key of the last search is kept in gCache, used under
 * the job model lock like the picked feature.
 */
#include "gis/map/job_feature_hit.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "gis/job/feature_visibility.h"
#include "gis/job/job_state.h"
#include "gis/job/vertex_conversion.h"
#include "gis/map/open_feature_drawing.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_transform.h"
#include "platform/gdi/int128.h"

namespace ostrel {
namespace {

// The key of the last search and its result.
struct HitCache {
  bool valid = false;
  int32_t x = 0, y = 0;
  double scale = 0.0;
  Vertex p;
  uint32_t changeCount = 0;
  uint32_t visibility = 0;
};
HitCache gCache;

int64_t Manhattan(Vertex a, Vertex b) { return std::llabs(int64_t(a.x) - b.x) + std::llabs(int64_t(a.y) - b.y); }

bool IsLinePart(const GeometryRecord* geometry) {
  if (geometry == nullptr) return false;
  const uint8_t code = geometry->TypeCode();
  return code == kJobRecordLineGeometry || code == kJobRecordAreaGeometry;
}

// The segment's distance measure from p, as the integer formula of the
// original device gives it, evaluated wide enough that no product wraps.
// dx is not 0.
Int128 SegmentDistance(Vertex p, Vertex a, int64_t dx, int64_t dy) {
  // The offset of p in y from the endless line through a is turned into the Manhattan distance to
  // the foot of the perpendicular. With a at 0,0, dx = dy = 10 and p at 5,9: offset -4, spread 20,
  // divisor 2, so -4 * 20 / 2 / 10 gives 4 once the sign is dropped.
  const Int128 offset = (Int128(p.x) * dy) / dx - (Int128(a.x) * dy) / dx - p.y + a.y;
  const Int128 spread = std::llabs(dx) + std::llabs(dy);
  const Int128 divisor = (Int128(dy) * dy / dx) / dx + 1;
  const Int128 d = offset * spread / divisor / dx;
  return d < 0 ? -d : d;
}

}  // namespace

Vertex ScreenToVertex(int32_t x, int32_t y) {
  const GeoPoint g = ScreenToGeo(x, y);
  return Vertex{RoundVertexUnit((g.Longitude - kVertexOffset) / kVertexScale),
                RoundVertexUnit((-g.Latitude - kVertexOffset) / kVertexScale)};
}

bool HitTestPolyline(const LineGeometryRecord& part, Vertex p, int64_t t) {
  if (!IsGeometryInView(part)) return false;
  const VertexArray& vertices = part.vertices;
  for (size_t i = 0; i < vertices.Count(); ++i) {
    const Vertex v = vertices[i];
    if (Manhattan(v, p) <= t) return true;
    if (i == 0) continue;
    const Vertex a = vertices[i - 1];
    const int64_t dx = int64_t(v.x) - a.x, dy = int64_t(v.y) - a.y;
    // A segment no longer than t is left to the tests of its two end vertices.
    if (std::llabs(dx) + std::llabs(dy) <= t) continue;
    // The segment's box widened by the tolerance, inclusive: a segment along
    // an axis has a box of no width, and must still be found.
    const int64_t minX = std::min<int64_t>(a.x, v.x) - t, maxX = std::max<int64_t>(a.x, v.x) + t;
    const int64_t minY = std::min<int64_t>(a.y, v.y) - t, maxY = std::max<int64_t>(a.y, v.y) + t;
    // SegmentDistance measures to the endless line, so this test is what rejects points well
    // beyond the segment's ends.
    if (p.x < minX || p.x > maxX || p.y < minY || p.y > maxY) continue;
    // A north-south segment has dx 0, which SegmentDistance would divide by; its distance is the
    // plain difference in x.
    const Int128 distance = dx != 0 ? SegmentDistance(p, a, dx, dy) : Int128(std::llabs(int64_t(p.x) - a.x));
    if (distance <= t / 2) return true;
  }
  return false;
}

bool HitTestMultiPart(const MultiPartGeometry& geometry, Vertex p, int64_t t) {
  for (const auto& part : geometry.parts) {
    if (IsLinePart(part.get()) && HitTestPolyline(static_cast<const LineGeometryRecord&>(*part), p, t)) return true;
  }
  return false;
}

void HitTestJobFeature(int32_t x, int32_t y) {
  JobModelGuard lock;
  JobState& state = GetJobState();
  JobDocument& document = GetJobDocument();
  const MapTransform* transform = CurrentMapTransform();
  if (transform == nullptr || transform->Valid == 0) {
    state.pickedFeature = nullptr;
    state.pickedFeatureIndex = -1;
    // Dropping the key makes the next test search again once a view is there, instead of returning
    // early with this empty pick.
    gCache.valid = false;
    return;
  }
  const Vertex p = ScreenToVertex(x, y);
  HitCache key;
  key.valid = true;
  key.x = x;
  key.y = y;
  key.scale = GetMapViewScale();
  key.p = p;
  key.changeCount = state.changeCount;
  key.visibility = FeatureVisibilityGeneration();
  const HitCache& last = gCache;
  if (last.valid && last.x == key.x && last.y == key.y && last.scale == key.scale && last.p == key.p &&
      last.changeCount == key.changeCount && last.visibility == key.visibility) {
    return;
  }
  gCache = key;
  // IsGeometryInView projects the part's bounds with the transform's quantization, so the vertex
  // units must be set before the walk.
  SetJobVertexQuantization();
  // With 10 units to a pixel on an unturned map this is 40 + 40 = 80: vertices are hit within 80,
  // segments within 40.
  const int64_t t = Manhattan(p, ScreenToVertex(x + 4, y + 4));
  int bestPoint = -1, lineHit = -1;
  int64_t bestDistance = INT64_MAX;
  for (size_t i = 0; i < document.entries.Count(); ++i) {
    const FeatureEntry& entry = document.entries[i];
    const GeometryRecord* geometry = entry.geometry.get();
    if (geometry == nullptr || !IsFeatureTypeVisible(entry.TypeIndex())) continue;
    const uint8_t code = geometry->TypeCode();
    if (code == kJobRecordVertex) {
      const auto& point = static_cast<const VertexRecord&>(*geometry);
      const int64_t d = Manhattan(Vertex{point.x, point.y}, p);
      if (d <= t && d < bestDistance) {
        bestDistance = d;
        bestPoint = int(i);
      }
    } else if (bestPoint < 0) {
      // Once a point is hit the line tests are skipped, as their result could no longer win.
      bool hit = false;
      if (IsLinePart(geometry)) {
        hit = HitTestPolyline(static_cast<const LineGeometryRecord&>(*geometry), p, t);
      } else if (code == kJobRecordMultiPart) {
        hit = HitTestMultiPart(static_cast<const MultiPartGeometry&>(*geometry), p, t);
      }
      if (hit) lineHit = int(i);
    }
  }
  const int picked = bestPoint >= 0 ? bestPoint : lineHit;
  // Points into the entries' own storage, so it is good only until the entries change, which the
  // changeCount in the key covers.
  state.pickedFeature = picked >= 0 ? &document.entries[size_t(picked)] : nullptr;
  state.pickedFeatureIndex = picked;
}

bool GetPickedFeatureType(std::string& typeName) {
  JobModelGuard lock;
  const FeatureEntry* picked = GetJobState().pickedFeature;
  if (picked == nullptr) return false;
  const FeatureTypeRecord* type = GetJobDocument().TypeOf(*picked);
  typeName = type != nullptr ? type->name : "";
  return true;
}

bool IdentifyJobFeatureAt(int32_t x, int32_t y, std::string& typeName) {
  HitTestJobFeature(x, y);
  return GetPickedFeatureType(typeName);
}

}  // namespace ostrel
