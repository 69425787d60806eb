/*
 * Holds the payload formats and the bounds of geometry records. Vertices enter a line or area
 * through AppendVertex or ReplaceLastVertex, which widen its bounds as they go. The bounds are not
 * written to the file: reading a line passes each vertex through AppendVertex and so builds them
 * again. A multi-part geometry stores no bounds and works them out from its parts on each call.
 */
#include "gis/job/geometry_records.h"

#include <algorithm>
#include <atomic>
#include <cfloat>

namespace ostrel {
namespace {

// The start value is the result when there are no parts, and must lose to any real bound: for
// minimums 5 and -3, DBL_MAX gives way to 5, then to -3.
template <typename Bound>
double OverParts(const MultiPartGeometry& geometry, double start, Bound bound, bool minimum) {
  double result = start;
  for (const auto& part : geometry.parts) {
    double value = bound(*part);
    result = minimum ? std::min(result, value) : std::max(result, value);
  }
  return result;
}

}  // namespace

uint64_t GeometryRecord::NextSerial() {
  // Records are made on the GUI thread and the receiver thread alike.
  static std::atomic<uint64_t> next{1};
  // Relaxed order is enough because only the uniqueness of the number matters; no other data is
  // passed between threads through it.
  return next.fetch_add(1, std::memory_order_relaxed);
}

double MultiPartGeometry::MinX() const {
  return OverParts(*this, DBL_MAX, [](const GeometryRecord& g) { return g.MinX(); }, true);
}
double MultiPartGeometry::MinY() const {
  return OverParts(*this, DBL_MAX, [](const GeometryRecord& g) { return g.MinY(); }, true);
}
double MultiPartGeometry::MaxX() const {
  return OverParts(*this, -DBL_MAX, [](const GeometryRecord& g) { return g.MaxX(); }, false);
}
double MultiPartGeometry::MaxY() const {
  return OverParts(*this, -DBL_MAX, [](const GeometryRecord& g) { return g.MaxY(); }, false);
}

bool PointCoordinateRecord::WritePayload(JobFileStream& stream) const {
  return stream.WriteF64(a) && stream.WriteF64(b) && stream.WriteF64(c);
}

bool PointCoordinateRecord::ReadPayload(JobFileStream& stream) {
  return stream.ReadF64(a) && stream.ReadF64(b) && stream.ReadF64(c);
}

// Minimum above maximum marks the bounds as empty.
LineSummaryRecord::LineSummaryRecord() : minX(DBL_MAX), minY(DBL_MAX), maxX(-DBL_MAX), maxY(-DBL_MAX) {}

bool LineSummaryRecord::WritePayload(JobFileStream& stream) const {
  return stream.WriteU16(vertexCount) && stream.WriteF64(length);
}

// Only the room for the vertices is reserved; the list stays empty and the bounds are not touched.
bool LineSummaryRecord::ReadPayload(JobFileStream& stream) {
  return stream.ReadU16(vertexCount) && stream.ReadF64(length) && vertices.Reserve(vertexCount);
}

bool AreaSummaryRecord::WritePayload(JobFileStream& stream) const {
  return LineSummaryRecord::WritePayload(stream) && stream.WriteF64(area);
}

bool AreaSummaryRecord::ReadPayload(JobFileStream& stream) {
  return LineSummaryRecord::ReadPayload(stream) && stream.ReadF64(area);
}

bool VertexRecord::WritePayload(JobFileStream& stream) const {
  return stream.WriteI32(x) && stream.WriteI32(y);
}

bool VertexRecord::ReadPayload(JobFileStream& stream) { return stream.ReadI32(x) && stream.ReadI32(y); }

void LineGeometryRecord::Widen(int32_t x, int32_t y) {
  minX = std::min(minX, x);
  minY = std::min(minY, y);
  maxX = std::max(maxX, x);
  maxY = std::max(maxY, y);
}

// The bounds widen only after the append succeeded, so a full list leaves them as they were.
bool LineGeometryRecord::AppendVertex(int32_t x, int32_t y) {
  if (vertices.Append(Vertex{x, y}) < 0) return false;
  Widen(x, y);
  return true;
}

// The bounds still cover the vertex that was replaced: if the last vertex at x = 10 was the
// rightmost and moves to 4, maxX stays 10. They may therefore be wider than the vertices, until
// the line is read back from the file.
bool LineGeometryRecord::ReplaceLastVertex(int32_t x, int32_t y) {
  if (vertices.IsEmpty()) return false;
  vertices.Back() = Vertex{x, y};
  Widen(x, y);
  return true;
}

bool LineGeometryRecord::WritePayload(JobFileStream& stream) const {
  bool ok = stream.WriteU16(vertices.Count()) && stream.WriteF64(length);
  for (const Vertex& v : vertices) ok = ok && stream.WriteI32(v.x) && stream.WriteI32(v.y);
  return ok;
}

// Expects a new record, since vertices are added to those present. Each takes 8 bytes, two i32, so
// a count of 1000 needs 8000 bytes left in the file.
bool LineGeometryRecord::ReadPayload(JobFileStream& stream) {
  uint16_t count;
  if (!stream.ReadU16(count) || !stream.ReadF64(length)) return false;
  // The list is allocated only when the file can hold it.
  if (!stream.FitsInRemaining(count, 8) || !vertices.Reserve(count)) return false;
  for (uint16_t i = 0; i < count; ++i) {
    Vertex v;
    if (!stream.ReadI32(v.x) || !stream.ReadI32(v.y) || !AppendVertex(v.x, v.y)) return false;
  }
  return true;
}

bool AreaGeometryRecord::WritePayload(JobFileStream& stream) const {
  return LineGeometryRecord::WritePayload(stream) && stream.WriteF64(area);
}

// The area follows the whole vertex list, so it can be reached only once every vertex has been
// read.
bool AreaGeometryRecord::ReadPayload(JobFileStream& stream) {
  return LineGeometryRecord::ReadPayload(stream) && stream.ReadF64(area);
}

}  // namespace ostrel
