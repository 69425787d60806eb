// Geometry of the job's features: a point (VertexRecord), a line or area
// with its vertex list (LineGeometryRecord, AreaGeometryRecord), and the
// multi-part container that a feature's geometry becomes when it has more
// than one part. The summary and coordinate records (7, 8, 9) are read and
// skipped by the loader.
//
// Vertices are integers: x = longitude in degrees / 0.00001, y = minus the
// latitude in degrees / 0.00001 (north is negative y), rounded half away
// from zero by the job engine. Bounds are reported as f64.
#pragma once
#include <cstdint>

#include "gis/job/growable_array.h"
#include "gis/job/job_records.h"

namespace ostrel {

enum GeometryKind : uint16_t {
  kGeometryPoint = 0,
  kGeometryLine = 1,
  kGeometryArea = 2,
  kGeometryMultiPart = 3,
};

struct Vertex {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const Vertex&) const = default;
};
using VertexArray = GrowableArray<Vertex, kDeviceVertexBytes>;
// The growth step of a line's vertex list.
inline constexpr uint16_t kVertexGrowthStep = 1000;

class GeometryRecord : public JobRecord {
 public:
  GeometryRecord() : serial_(NextSerial()) {}

  virtual uint16_t Kind() const = 0;
  virtual double MinX() const = 0;
  virtual double MinY() const = 0;
  virtual double MaxX() const = 0;
  virtual double MaxY() const = 0;

  // A number no other geometry record of this run has had, not even one
  // freed before this was made. Whatever remembers a record from one call
  // to the next (what the map has drawn of the open part) keys on it, never
  // on the address, which a record made after a free may be given.
  uint64_t Serial() const { return serial_; }

 protected:
  // A copy is another record, and an assigned record holds other geometry:
  // both take a serial of their own.
  GeometryRecord(const GeometryRecord& other) : JobRecord(other), serial_(NextSerial()) {}
  GeometryRecord& operator=(const GeometryRecord& other) {
    JobRecord::operator=(other);
    serial_ = NextSerial();
    return *this;
  }

 private:
  static uint64_t NextSerial();

  uint64_t serial_;
};

// 0: the parts of a feature, in order (owned). Its bounds are those of all
// parts; with no parts the largest f64 (minimum) and its negative (maximum).
class MultiPartGeometry : public GeometryRecord {
 public:
  RecordArray<GeometryRecord> parts{16};
  uint8_t TypeCode() const override { return kJobRecordMultiPart; }
  uint16_t Kind() const override { return kGeometryMultiPart; }
  double MinX() const override;
  double MinY() const override;
  double MaxX() const override;
  double MaxY() const override;
};

// 7: three numbers; bounds (a, b, a, b).
class PointCoordinateRecord : public GeometryRecord {
 public:
  double a = 0.0, b = 0.0, c = 0.0;
  uint8_t TypeCode() const override { return kJobRecordPointCoordinate; }
  uint16_t Kind() const override { return kGeometryPoint; }
  double MinX() const override { return a; }
  double MinY() const override { return b; }
  double MaxX() const override { return a; }
  double MaxY() const override { return b; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
};

// 8: a vertex count and a length; reading reserves an (empty) vertex list
// to the count.
class LineSummaryRecord : public GeometryRecord {
 public:
  uint16_t vertexCount = 0;
  double length = 0.0;  // metres
  double minX, minY, maxX, maxY;
  VertexArray vertices;
  LineSummaryRecord();
  uint8_t TypeCode() const override { return kJobRecordLineSummary; }
  uint16_t Kind() const override { return kGeometryLine; }
  double MinX() const override { return minX; }
  double MinY() const override { return minY; }
  double MaxX() const override { return maxX; }
  double MaxY() const override { return maxY; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
};

// 9: as 8, then the area.
class AreaSummaryRecord : public LineSummaryRecord {
 public:
  double area = 0.0;  // square metres
  uint8_t TypeCode() const override { return kJobRecordAreaSummary; }
  uint16_t Kind() const override { return kGeometryArea; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
};

// 20: a point, or one more vertex of the line being replayed.
class VertexRecord : public GeometryRecord {
 public:
  int32_t x = 0;
  int32_t y = 0;
  VertexRecord() = default;
  VertexRecord(int32_t vx, int32_t vy) : x(vx), y(vy) {}
  uint8_t TypeCode() const override { return kJobRecordVertex; }
  uint16_t Kind() const override { return kGeometryPoint; }
  double MinX() const override { return x; }
  double MinY() const override { return y; }
  double MaxX() const override { return x; }
  double MaxY() const override { return y; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
};

// 21: one part of a line: its vertices (growing by 1000), its length and
// its bounds, which start empty (minimum the largest i32, maximum the
// smallest) and only grow.
class LineGeometryRecord : public GeometryRecord {
 public:
  VertexArray vertices{kVertexGrowthStep};
  double length = 0.0;  // metres
  int32_t minX = INT32_MAX;
  int32_t minY = INT32_MAX;
  int32_t maxX = INT32_MIN;
  int32_t maxY = INT32_MIN;

  uint8_t TypeCode() const override { return kJobRecordLineGeometry; }
  uint16_t Kind() const override { return kGeometryLine; }
  double MinX() const override { return minX; }
  double MinY() const override { return minY; }
  double MaxX() const override { return maxX; }
  double MaxY() const override { return maxY; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;

  // Appends a vertex and widens the bounds; false when the list cannot grow
  // (65535 vertices, or no memory).
  bool AppendVertex(int32_t x, int32_t y);
  // Overwrites the last vertex and widens the bounds to it; false when the
  // list is empty.
  bool ReplaceLastVertex(int32_t x, int32_t y);

 protected:
  void Widen(int32_t x, int32_t y);
};

// 22: as 21, then the area.
class AreaGeometryRecord : public LineGeometryRecord {
 public:
  double area = 0.0;  // square metres
  uint8_t TypeCode() const override { return kJobRecordAreaGeometry; }
  uint16_t Kind() const override { return kGeometryArea; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
};

}  // namespace ostrel
