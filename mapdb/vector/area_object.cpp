// Areas (12).
#include <algorithm>

#include "mapdb/vector/object_geometry.h"
#include "mapdb/vector/object_types.h"
#include "mapdb/vector/payload_coding.h"

namespace ostrel {
namespace {

// The low 14 bits of a ring word are the count or start, the top two the ring's first-point mode:
// 0x4002 as the count word means two rings, with mode 1 for ring 0.
constexpr uint16_t kRingCountMask = 0x3FFF;
constexpr uint16_t kRingStartMask = 0x3FFF;

// The three pointers lie in one borrowed buffer, so they are dropped together once it is returned.
void ClearOutline(VectorObject* o) {
  ReturnDecodeBuffer(o);
  o->outline = nullptr;
  o->edgeFlags = nullptr;
  o->ringStarts = nullptr;
  o->outlineCount = 0;
  o->ringCount = 0;
}

void ResetArea(VectorObject* o) {
  o->recordId = kNoRecordId;
  ClearOutline(o);
  BaseReset(o);
}

void FreeArea(VectorObject* o) {
  ClearOutline(o);
  BaseFree(o);
}

// A ring's slots include its closing point, hence the - 1: starts 0 and 5 mean four vertices in
// slots 0 to 3 and the closing point in slot 4.
uint32_t RingVertices(const VectorObject* o, uint32_t k) {
  return uint32_t(o->ringStarts[k + 1] - o->ringStarts[k] - 1);
}

bool DecodeAreaFailed(VectorObject* o) {
  o->error = 1;
  return false;
}

bool DecodeAreaBody(VectorObject* o) {
  PayloadReader reader(o->record, o->readPos, o->recordSize);
  uint8_t t = 0;
  uint16_t a = 0, b = 0;
  if (!reader.U8(&t) || !reader.U8(&o->semanticCode) || !reader.U16(&a) || !reader.U16(&b)) return DecodeAreaFailed(o);
  const uint32_t rings = b & kRingCountMask;
  if (rings < 1) return DecodeAreaFailed(o);
  // The first field counts the vertices of all rings. With two or more rings, each adds a closing
  // point, and rings - 2 return points follow: 10 vertices in 3 rings give 10 + 3 + 1 = 14. For a
  // single ring the total leaves the closing point out.
  const uint32_t total = uint32_t(a) + 2 * rings - 2;
  // The size check covers all ring start words, so the loop below can read them without testing
  // each result.
  if (total > 0xFFFF || reader.Remaining() < 2 * (rings - 1)) return DecodeAreaFailed(o);

  // Room for total + 1 points at 8 bytes, rings + 1 starts at 2 bytes and total + 1 flag bytes.
  // The points come first and the bytes last, which keeps each array aligned.
  const uint32_t bytes = total * 9 + 2 * rings + 11;
  auto* buffer = static_cast<uint8_t*>(BorrowDecodeBuffer(o, 1, bytes));
  if (buffer == nullptr) return DecodeAreaFailed(o);
  o->outline = reinterpret_cast<LayerPoint*>(buffer);
  o->ringStarts = reinterpret_cast<uint16_t*>(buffer + size_t(total + 1) * sizeof(LayerPoint));
  o->edgeFlags = buffer + size_t(total + 1) * sizeof(LayerPoint) + size_t(rings + 1) * 2;
  std::fill(o->edgeFlags, o->edgeFlags + total + 1, uint8_t(0));
  o->ringCount = uint16_t(rings);
  o->outlineCount = uint16_t(total);

  // Ring starts with their first-point modes (kept in the flag bytes until
  // the rings are read: there are at least R of them); each ring holds at
  // least one vertex and the last ends at A + R.
  uint8_t* modes = o->edgeFlags;
  o->ringStarts[0] = 0;
  modes[0] = uint8_t(b >> 14);
  for (uint32_t k = 1; k < rings; ++k) {
    uint16_t v;
    reader.U16(&v);
    o->ringStarts[k] = v & kRingStartMask;
    modes[k] = uint8_t(v >> 14);
  }
  const uint32_t end = uint32_t(a) + rings;
  if (end > 0xFFFF) return DecodeAreaFailed(o);
  o->ringStarts[rings] = uint16_t(end);
  for (uint32_t k = 0; k < rings; ++k) {
    // Requires room for a vertex and the closing point. As the last start is fixed at end, this
    // also proves the starts ascending and every ring inside the buffer.
    if (uint32_t(o->ringStarts[k + 1]) < uint32_t(o->ringStarts[k]) + 2) return DecodeAreaFailed(o);
  }

  // A single-point box allows no escapes in any ring.
  if (o->version != 0 && o->box.minX == o->box.maxX && o->box.minY == o->box.maxY) o->version = 0;
  for (uint32_t k = 0; k < rings; ++k) {
    LayerPoint* ring = o->outline + o->ringStarts[k];
    const uint32_t n = RingVertices(o, k);
    if (!DecodeFirstPoint(o, reader, modes[k], &ring[0]) ||
        !DecodeVertexData(o, reader, ring[0], n - 1, true, ring + 1)) {
      return DecodeAreaFailed(o);
    }
    // For a single ring this is slot total, the extra one allocated beyond outlineCount.
    ring[n] = ring[0];  // closing point
  }
  // Back through the first vertices of the middle rings to ring 0.
  uint32_t next = end;
  // The test also keeps the unsigned rings - 2 from wrapping for a single ring. The way back
  // repeats the links between rings in the opposite direction, so in an even-odd count they cancel
  // and only the ring edges matter.
  if (rings >= 3) {
    for (uint32_t k = rings - 2; k >= 1; --k) o->outline[next++] = o->outline[o->ringStarts[k]];
  }
  // Wipes the modes kept here; the flags of closing and return points stay 0.
  std::fill(o->edgeFlags, o->edgeFlags + total + 1, uint8_t(0));

  uint8_t e = 0;
  // Non-zero flags every edge at once; zero means one flag byte per vertex follows, ring by ring.
  if (!reader.U8(&e)) return DecodeAreaFailed(o);
  for (uint32_t k = 0; k < rings; ++k) {
    uint8_t* flags = o->edgeFlags + o->ringStarts[k];
    const uint32_t n = RingVertices(o, k);
    if (e != 0) {
      std::fill(flags, flags + n, uint8_t(1));
    } else {
      if (reader.Remaining() < n) return DecodeAreaFailed(o);
      std::copy(reader.Here(), reader.Here() + n, flags);
      reader.Skip(n);
    }
  }
  // The identifier tail starts at an even position.
  if (reader.Position() % 2 != 0) reader.Skip(1);
  DecodeIdentifierTail(o, t, reader, &o->recordId);
  o->readPos = uint16_t(reader.Position());
  return true;
}

void DecodeArea(VectorObject* o) {
  // Zero counts make the loops over rings and outline do nothing after a failed decode. The buffer
  // stays attached until ClearOutline returns it.
  if (!DecodeAreaBody(o)) {
    o->outlineCount = 0;
    o->ringCount = 0;
  }
}

// Calls edge(first vertex index, from, to) for every edge of every ring of
// at least two vertices (consecutive edges, then the closing edge); stops
// when it returns true.
template <class EdgeFn>
bool ForEachRingEdge(const VectorObject* o, EdgeFn edge) {
  for (uint32_t k = 0; k < o->ringCount; ++k) {
    const uint32_t start = o->ringStarts[k], n = RingVertices(o, k);
    if (n < 2) continue;
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t from = start + i, to = i + 1 < n ? from + 1 : start;
      if (edge(from, o->outline[from], o->outline[to])) return true;
    }
  }
  return false;
}

// Even-odd rule over the outline as one closed path, in map units.
bool AreaPointTest(VectorObject* o, const MapUnitPoint& p) {
  if (o->error != 0 || o->outlineCount == 0) return false;
  bool inside = false;
  const uint32_t n = o->outlineCount;
  // Starting j at the last point joins the end of the path to its start.
  for (uint32_t i = 0, j = n - 1; i < n; j = i++) {
    const MapUnitPoint a = o->ToMap(o->outline[j].x, o->outline[j].y);
    const MapUnitPoint c = o->ToMap(o->outline[i].x, o->outline[i].y);
    // An edge counts only when exactly one end is at or below p.y. A vertex shared by two edges is
    // thus not counted twice, and horizontal edges drop out, so the division below has a non-zero
    // divisor.
    if ((a.y <= p.y) == (c.y <= p.y)) continue;
    const double x = a.x + (p.y - a.y) * (c.x - a.x) / (c.y - a.y);
    if (p.x < x) inside = !inside;
  }
  return inside;
}

bool AreaWindowTest(VectorObject* o, const MapWindow& w, uint16_t* inside) {
  const BoxAgainstWindow box = CompareBoxWithWindow(o, w);
  if (inside != nullptr) *inside = box == BoxAgainstWindow::kInside ? 1 : 0;
  // The box alone settles this case, so it comes before the error check.
  if (box == BoxAgainstWindow::kInside) return true;
  if (box == BoxAgainstWindow::kMisses || o->error != 0) return false;
  bool hit = ForEachRingEdge(o, [&](uint32_t, const LayerPoint& a, const LayerPoint& c) {
    return SegmentMeetsWindow(o->ToMap(a.x, a.y), o->ToMap(c.x, c.y), w);
  });
  // When no edge meets the window, the window is wholly inside or wholly outside the area, so
  // testing its centre is enough.
  return hit || AreaPointTest(o, {(w.minX + w.maxX) / 2, (w.minY + w.maxY) / 2});
}

bool AreaCellTest(VectorObject* o, const CellRect& r) {
  if (o->outlineCount == 0) return false;
  // The sums are formed in 64 bits because two 32-bit corners could overflow.
  const int64_t x = (int64_t(r.minX) + r.maxX) >> 1, y = (int64_t(r.minY) + r.maxY) >> 1;
  return EvenOddContainsInt(o->outline, o->outlineCount, x, y);
}

bool AreaNearestPoint(VectorObject* o, const MapUnitPoint& p, int16_t outlineOnly, MapUnitPoint* out, uint16_t* index) {
  if (outlineOnly == 0 && AreaPointTest(o, p)) {
    if (out != nullptr) *out = p;
    if (index != nullptr) *index = 0;
    return true;
  }
  // Edges are ranked in layer units; the resulting point is then computed in map units on the
  // chosen edge.
  const LayerPoint ip{MapToLayer(p.x, o->scaleX, o->offsetX), MapToLayer(p.y, o->scaleY, o->offsetY)};
  const DistanceReference& ref = GetDistanceReference();
  bool found = false;
  double bestDistance = 0;
  uint32_t best = 0;
  LayerPoint bestFrom{}, bestTo{};
  ForEachRingEdge(o, [&](uint32_t from, const LayerPoint& a, const LayerPoint& c) {
    double d = SegmentDistanceSquared(ip, a, c, ref.q);
    // The strict comparison keeps the first of equally near edges.
    if (!found || d < bestDistance) {
      found = true;
      bestDistance = d;
      best = from;
      bestFrom = a;
      bestTo = c;
    }
    return false;
  });
  // Reached when no ring has two vertices, as after a failed decode.
  if (!found) return BaseNearestPoint(o, p, outlineOnly, out, index);
  if (index != nullptr) *index = uint16_t(best);
  if (out != nullptr) *out = NearestOnSegment(p, o->ToMap(bestFrom.x, bestFrom.y), o->ToMap(bestTo.x, bestTo.y), ref.k);
  return true;
}

}  // namespace

// Initialised by position, so the order must match the members of VectorObjectOps.
const VectorObjectOps kAreaOps = {ResetArea,    FreeArea,      DecodeArea,      AreaWindowTest,
                                  AreaCellTest, AreaPointTest, AreaNearestPoint};

void InitAreaType(VectorObject* o) { ClearOutline(o); }

}  // namespace ostrel
