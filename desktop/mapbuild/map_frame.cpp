/*
 * Fits a map's box to a grid of layer integers and brings the model's geometry onto it. A MapFrame
 * is fixed at construction and its methods share the same edges and scale, so header, texts and
 * points agree. Lines pass through LinePoints; areas pass through PolygonRings, which puts the
 * outer ring first, an order ThinToFit relies on. The box helpers and SquareMetres work in degrees
 * and need no frame.
 */
#include "desktop/mapbuild/map_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "desktop/mapbuild/map_set_plan.h"
#include "desktop/mapwrite/ini_writer.h"
#include "desktop/mapwrite/map_limits.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel::desktop::mapbuild {

namespace {

// The last pixel of the 384 x 384 map image that the transform's second
// control point names.
constexpr const char* kImageCorner = "383 383";

}  // namespace

LonLatBox OnWholeSteps(const LonLatBox& box) {
  // South-west goes down and north-east up, so the box can only grow: longitude 10.01 is 640.64
  // steps, giving 10 as a west edge and 10.015625 as an east one.
  LonLatBox out{{std::floor(box.southWest.lon * kBoxStep) / kBoxStep, std::floor(box.southWest.lat * kBoxStep) / kBoxStep},
                {std::ceil(box.northEast.lon * kBoxStep) / kBoxStep, std::ceil(box.northEast.lat * kBoxStep) / kBoxStep}};
  // Edges on the same step stay equal after rounding; one step more keeps the sides above zero.
  if (out.northEast.lon <= out.southWest.lon) out.northEast.lon = out.southWest.lon + 1 / kBoxStep;
  if (out.northEast.lat <= out.southWest.lat) out.northEast.lat = out.southWest.lat + 1 / kBoxStep;
  return out;
}

MapFrame::MapFrame(const LonLatBox& box, double unitsPerDegree) : units_(unitsPerDegree) {
  const LonLatBox frame = OnWholeSteps(box);
  west_ = frame.southWest.lon;
  south_ = frame.southWest.lat;
  east_ = frame.northEast.lon;
  north_ = frame.northEast.lat;
  sideX_ = int32_t(std::lround((east_ - west_) * units_));
  // The depth grows while the shorter side, halved once more, still holds kIndexCell units: a side
  // of 65536 gives 6 (65536 >> 6 is 1024, >> 7 only 512), unless kIndexDepthMax stops it sooner.
  sideY_ = int32_t(std::lround((north_ - south_) * units_));
  while (depth_ < mapwrite::kIndexDepthMax && (std::min(sideX_, sideY_) >> (depth_ + 1)) >= kIndexCell) ++depth_;
}

LayerHeaderSpec MapFrame::Header(uint8_t type, uint16_t id) const {
  LayerHeaderSpec h;
  h.typeCode = type;
  h.layerId = id;
  // The inverse of ToLayer: x * scale + west is the longitude, y * scale - north is minus the
  // latitude.
  h.scaleX = h.scaleY = 1.0 / units_;
  h.offsetX = float(west_);
  h.offsetY = float(-north_);
  h.extent = {0, 0, sideX_, sideY_};
  h.depth = depth_;
  return h;
}

IntPoint MapFrame::ToLayer(LonLat p) const {
  // Nothing is clipped: a point west or north of the frame gets negative integers.
  return {int32_t(std::lround((p.lon - west_) * units_)), int32_t(std::lround((north_ - p.lat) * units_))};
}

std::string MapFrame::BoxText() const { return mapbuild::BoxText({{west_, south_}, {east_, north_}}); }

std::string BoxText(const LonLatBox& box) {
  // Negating swaps the order of the latitudes: 48 to 49 north is written "-49 -48", still the
  // smaller first.
  return mapwrite::IniNumber(box.southWest.lon) + " " + mapwrite::IniNumber(box.northEast.lon) + " " +
         mapwrite::IniNumber(-box.northEast.lat) + " " + mapwrite::IniNumber(-box.southWest.lat);
}

std::string MapFrame::TransformText() const {
  const double side = std::max(east_ - west_, north_ - south_);
  // With west 10, north 50 and a frame 2 degrees wide and 1 high, the points are 10 -50 and 12
  // -48, the second below the frame's south edge at -49.
  return "2 0 0 " + mapwrite::IniNumber(west_) + " " + mapwrite::IniNumber(-north_) + " " + kImageCorner + " " +
         mapwrite::IniNumber(west_ + side) + " " + mapwrite::IniNumber(side - north_);
}

LonLatBox BoxOf(const std::vector<LonLat>& points) {
  LonLatBox box;
  for (LonLat p : points) box.Extend(p);
  return box;
}

void Extend(LonLatBox& box, const LonLatBox& other) {
  // An empty box has no real corners to extend by.
  if (other.IsEmpty()) return;
  box.Extend(other.southWest);
  box.Extend(other.northEast);
}

LonLat CentreOf(const LonLatBox& box) {
  return {(box.southWest.lon + box.northEast.lon) / 2, (box.southWest.lat + box.northEast.lat) / 2};
}

std::vector<IntPoint> LinePoints(const MapFrame& frame, const std::vector<LonLat>& points) {
  std::vector<IntPoint> out;
  for (LonLat p : points) {
    const IntPoint q = frame.ToLayer(p);
    // Compared after rounding, so distinct points within one unit merge too; a very short line may
    // come out as a single point.
    if (out.empty() || !(out.back() == q)) out.push_back(q);
  }
  return out;
}

namespace {

// A ring without its closing point and repeated points; empty when fewer
// than three corners stay.
std::vector<IntPoint> RingPoints(const MapFrame& frame, const Ring& ring) {
  std::vector<IntPoint> out = LinePoints(frame, ring);
  while (out.size() > 1 && out.back() == out.front()) out.pop_back();
  if (out.size() < 3) out.clear();
  return out;
}

}  // namespace

std::vector<std::vector<IntPoint>> PolygonRings(const MapFrame& frame, const Polygon& polygon) {
  std::vector<std::vector<IntPoint>> rings;
  std::vector<IntPoint> outer = RingPoints(frame, polygon.outer);
  // Without an outer ring the holes mean nothing, so the result is empty.
  if (outer.empty()) return rings;
  rings.push_back(std::move(outer));
  for (const Ring& inner : polygon.inners) {
    std::vector<IntPoint> hole = RingPoints(frame, inner);
    if (!hole.empty()) rings.push_back(std::move(hole));
  }
  return rings;
}

namespace {

// An upper bound of the bytes an area's record takes: each ring's corners
// as differences of the widest form any of them needs, with its count and
// first corner.
size_t AreaRecordBytes(const std::vector<std::vector<IntPoint>>& rings) {
  size_t bytes = 32;
  for (const auto& ring : rings) {
    size_t width = 1;
    for (size_t i = 1; i < ring.size(); ++i) {
      // Widened to 64 bits first, as the difference of two 32-bit values may overflow.
      const int64_t d = std::max(std::llabs(int64_t(ring[i].x) - ring[i - 1].x), std::llabs(int64_t(ring[i].y) - ring[i - 1].y));
      width = std::max(width, d > 32767 ? size_t(4) : d > 127 ? size_t(2) : size_t(1));
    }
    // 100 corners with a largest step of 300 need width 2: 16 + 100 * 2 * 2 = 416 bytes.
    bytes += 16 + ring.size() * 2 * width;
  }
  return bytes;
}

}  // namespace

bool ThinToFit(std::vector<std::vector<IntPoint>>& rings, bool& thinned) {
  auto corners = [&] {
    size_t n = 0;
    for (const auto& ring : rings) n += ring.size();
    return n;
  };
  while (AreaRecordBytes(rings) > mapwrite::kRecordPayloadMax || corners() > mapwrite::kAreaVerticesMax) {
    // Only ever set, so the caller's flag must start false.
    thinned = true;
    std::vector<std::vector<IntPoint>> kept;
    for (const auto& ring : rings) {
      std::vector<IntPoint> half;
      // Corners 0, 2, 4 ... stay: a ring of 5 keeps 3, a ring of 4 keeps 2 and is dropped.
      for (size_t i = 0; i < ring.size(); i += 2) {
        if (half.empty() || !(half.back() == ring[i])) half.push_back(ring[i]);
      }
      while (half.size() > 1 && half.back() == half.front()) half.pop_back();
      // The outer ring comes first, so kept is empty here only when it is the one that failed; a
      // failing hole is just left out.
      if (half.size() >= 3) kept.push_back(std::move(half));
      else if (kept.empty()) return false;
    }
    rings = std::move(kept);
  }
  return true;
}

double SquareMetres(const Polygon& polygon) {
  auto ringArea = [](const Ring& ring) {
    if (ring.size() < 3) return 0.0;
    const double lat = DegreesToRadians(ring[0].lat);
    // Metres per degree are taken at the ring's first corner and held for the whole ring, which
    // suits small areas.
    const double mx = 111320 * std::cos(lat), my = 110574;
    double sum = 0;
    // The shoelace sum does not join the last point to the first, so the ring must carry its
    // closing point.
    for (size_t i = 0; i + 1 < ring.size(); ++i)
      sum += (ring[i].lon * mx) * (ring[i + 1].lat * my) - (ring[i + 1].lon * mx) * (ring[i].lat * my);
    return std::fabs(sum) / 2;
  };
  double area = ringArea(polygon.outer);
  for (const Ring& inner : polygon.inners) area -= ringArea(inner);
  return area;
}

}  // namespace ostrel::desktop::mapbuild
