// Lines (13).
#include <algorithm>
#include <cmath>

#include "mapdb/vector/object_geometry.h"
#include "mapdb/vector/object_types.h"
#include "mapdb/vector/payload_coding.h"

namespace ostrel {
namespace {

// The low 13 bits of the count word, so a line has at most 8191 points.
constexpr uint16_t kPointCountMask = 0x1FFF;

void ResetLine(VectorObject* o) {
  o->recordId = kNoRecordId;
  ReturnDecodeBuffer(o);
  o->points = nullptr;
  o->pointCount = 0;
  BaseReset(o);
}

void FreeLine(VectorObject* o) {
  ReturnDecodeBuffer(o);
  o->points = nullptr;
  o->pointCount = 0;
  BaseFree(o);
}

// The first and last point of a line with the corner flag: corners of the box.
void CornerPoints(const CellRect& b, int mode, LayerPoint* first, LayerPoint* last) {
  switch (mode) {
    case 0:
      *first = {b.minX, b.minY};
      *last = {b.maxX, b.maxY};
      break;
    case 1:
      *first = {b.maxX, b.maxY};
      *last = {b.minX, b.minY};
      break;
    case 2:
      *first = {b.minX, b.maxY};
      *last = {b.maxX, b.minY};
      break;
    default:
      *first = {b.maxX, b.minY};
      *last = {b.minX, b.maxY};
      break;
  }
}

// With the corner flag the end points come from the record box and just the points between them
// are read; otherwise the first point is read and the rest are decoded from it. A count word of
// 0xA005 means the flag, mode 1 and 5 points: the line starts at the box maximum, ends at its
// minimum, and 3 points are decoded.
void DecodeLine(VectorObject* o) {
  PayloadReader reader(o->record, o->readPos, o->recordSize);
  uint8_t t = 0;
  uint16_t w = 0;
  // The fixed part is two single bytes and the 16-bit count word.
  if (reader.Remaining() < 4) {
    o->error = 1;
    return;
  }
  reader.U8(&t);
  reader.U8(&o->semanticCode);
  reader.U16(&w);
  const uint32_t n = w & kPointCountMask;
  const int mode = (w >> 13) & 3;
  const bool corners = (w & 0x8000) != 0;
  // The corner form needs a point for either end, so a count of 1 is refused there.
  if (n < 1 || (corners && n < 2)) {
    o->error = 1;
    return;
  }
  auto* points = static_cast<LayerPoint*>(BorrowDecodeBuffer(o, 0, n * uint32_t(sizeof(LayerPoint))));
  if (points == nullptr) {
    o->error = 1;
    return;
  }
  o->points = points;
  bool ok;
  if (corners) {
    LayerPoint last;
    CornerPoints(o->box, mode, &points[0], &last);
    ok = DecodeVertexData(o, reader, points[0], n - 2, n > 2, points + 1);
    points[n - 1] = last;
  } else {
    ok = DecodeFirstPoint(o, reader, mode, &points[0]) &&
         DecodeVertexData(o, reader, points[0], n - 1, n > 1, points + 1);
  }
  if (!ok) {
    o->error = 1;
    return;
  }
  // The count is set after the vertices succeed, so the error paths above do not announce
  // half-decoded points.
  o->pointCount = uint16_t(n);
  DecodeIdentifierTail(o, t, reader, &o->recordId);
  o->readPos = uint16_t(reader.Position());
}

bool LineWindowTest(VectorObject* o, const MapWindow& w, uint16_t* inside) {
  const BoxAgainstWindow box = CompareBoxWithWindow(o, w);
  if (inside != nullptr) *inside = box == BoxAgainstWindow::kInside ? 1 : 0;
  if (box == BoxAgainstWindow::kInside) return true;
  if (box == BoxAgainstWindow::kMisses) return false;
  // Reached when the box alone decides nothing; one segment that meets the window is enough.
  // Adding 1 to i, rather than taking 1 from the count, gives no pass for a count of 0.
  for (uint32_t i = 0; i + 1 < o->pointCount; ++i) {
    const MapUnitPoint a = o->ToMap(o->points[i].x, o->points[i].y);
    const MapUnitPoint c = o->ToMap(o->points[i + 1].x, o->points[i + 1].y);
    if (SegmentMeetsWindow(a, c, w)) return true;
  }
  return false;
}

bool LineCellTest(VectorObject* o, const CellRect& r) {
  // A single point has no segment, so it is tested on its own.
  if (o->pointCount == 1) {
    const LayerPoint& p = o->points[0];
    return p.x >= r.minX && p.x <= r.maxX && p.y >= r.minY && p.y <= r.maxY;
  }
  for (uint32_t i = 0; i + 1 < o->pointCount; ++i) {
    if (SegmentMeetsRect(o->points[i], o->points[i + 1], r)) return true;
  }
  return false;
}

// Picks the nearest segment by squared distance in layer integers with ref.q, then computes the
// point on that one segment in map units with ref.k. Both factors come from the last
// SetDistanceReference call, which must match the point and layer in use.
bool LineNearestPoint(VectorObject* o, const MapUnitPoint& p, int16_t outlineOnly, MapUnitPoint* out, uint16_t* index) {
  if (o->pointCount < 2) return BaseNearestPoint(o, p, outlineOnly, out, index);
  const LayerPoint ip{MapToLayer(p.x, o->scaleX, o->offsetX), MapToLayer(p.y, o->scaleY, o->offsetY)};
  const DistanceReference& ref = GetDistanceReference();
  uint32_t best = 0;
  double bestDistance = 0;
  for (uint32_t i = 0; i + 1 < o->pointCount; ++i) {
    double d = SegmentDistanceSquared(ip, o->points[i], o->points[i + 1], ref.q);
    // On equal distances the earlier segment stays; the index reported is that of its first point.
    if (i == 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  if (index != nullptr) *index = uint16_t(best);
  if (out != nullptr) {
    *out = NearestOnSegment(p, o->ToMap(o->points[best].x, o->points[best].y),
                            o->ToMap(o->points[best + 1].x, o->points[best + 1].y), ref.k);
  }
  return true;
}

}  // namespace

const VectorObjectOps kLineOps = {ResetLine,    FreeLine,      DecodeLine,      LineWindowTest,
                                  LineCellTest, BasePointTest, LineNearestPoint};

void InitLineType(VectorObject* o) {
  o->points = nullptr;
  o->pointCount = 0;
}

}  // namespace ostrel
