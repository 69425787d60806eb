/*
 * Sorts OGR geometry types into points, lines and areas, and turns WGS 84 geometries into lists of
 * device vertices. ReadDeviceParts makes a GeometryReader for one call; Read rejects a wrong
 * family, handles points itself and hands the rest, with arcs replaced by straight segments, to
 * Walk. Walk descends through collections and polygons until Curve gets a single line or ring.
 * Parts are appended to the caller's list as they are read, so a false return can leave earlier
 * parts in it.
 */
#include "desktop/import/source_geometry.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include <ogr_geometry.h>

#include "desktop/import/import_source.h"
#include "gis/job/vertex_conversion.h"

namespace ostrel::desktop {

// The digits make rounding visible: 0.1 gives 0.10000000000000001. The longest result, with sign
// and exponent, has 24 characters and fits the buffer.
std::string Number17(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

GeometryFamily FamilyOf(OGRwkbGeometryType type) {
  // wkbFlatten drops the Z and M variants, so a 3D point counts as a point. A mixed geometry
  // collection belongs to no family.
  switch (wkbFlatten(type)) {
    case wkbPoint:
    case wkbMultiPoint: return GeometryFamily::kPoint;
    case wkbLineString:
    case wkbMultiLineString:
    case wkbCircularString:
    case wkbCompoundCurve:
    case wkbMultiCurve: return GeometryFamily::kLine;
    case wkbPolygon:
    case wkbMultiPolygon:
    case wkbCurvePolygon:
    case wkbMultiSurface:
    case wkbTriangle:
    case wkbTIN:
    case wkbPolyhedralSurface: return GeometryFamily::kArea;
    default: return GeometryFamily::kNone;
  }
}

const char* FamilyName(GeometryFamily family) {
  switch (family) {
    case GeometryFamily::kPoint: return "points";
    case GeometryFamily::kLine: return "lines";
    case GeometryFamily::kArea: return "areas";
    default: return "other geometry";
  }
}

namespace {

// The vertex of a WGS 84 position; false when it is no position on earth.
bool ToVertex(double lon, double lat, Vertex& vertex) {
  // NaN fails each comparison and would pass the range test, so finiteness is tested on its own.
  // The limits themselves are valid positions.
  if (!std::isfinite(lon) || !std::isfinite(lat) || lon < -180.0 || lon > 180.0 || lat < -90.0 || lat > 90.0) {
    return false;
  }
  // The latitude is negated and the longitude is not, so turning a vertex back into degrees has to
  // flip y again.
  vertex = Vertex{RoundVertexUnit(lon / kVertexScale), RoundVertexUnit(-lat / kVertexScale)};
  return true;
}

class GeometryReader {
 public:
  GeometryReader(GeometryFamily family, std::vector<std::vector<Vertex>>& parts) : family_(family), parts_(parts) {}

  // The device's parts of a WGS 84 geometry; false with the reason.
  bool Read(const OGRGeometry& geometry, std::string& reason) {
    // Comes before the family test: an empty geometry of any type succeeds and adds no part.
    if (geometry.IsEmpty()) return true;
    const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
    if (FamilyOf(type) != family_) {
      reason = std::string("its geometry is ") + OGRGeometryTypeToName(geometry.getGeometryType()) +
               " in a layer of " + FamilyName(family_);
      return false;
    }
    if (type == wkbPoint) return Point(geometry.toPoint(), reason);
    if (type == wkbMultiPoint) {
      const OGRMultiPoint* points = geometry.toMultiPoint();
      // Only the first point of a multipoint is read, giving one part of one vertex.
      return points->getNumGeometries() == 0 || Point(points->getGeometryRef(0), reason);
    }
    std::unique_ptr<OGRGeometry> linear(geometry.getLinearGeometry());
    if (!linear) {
      reason = "its geometry cannot be read as straight lines";
      return false;
    }
    return Walk(*linear, reason);
  }

 private:
  bool Point(const OGRPoint* point, std::string& reason) {
    Vertex vertex;
    if (!ToVertex(point->getX(), point->getY(), vertex)) return Outside(point->getX(), point->getY(), reason);
    parts_.push_back({vertex});
    return true;
  }

  static bool Outside(double lon, double lat, std::string& reason) {
    reason = "a coordinate (" + Number17(lon) + ", " + Number17(lat) +
             ") is no WGS 84 longitude and latitude (the job's coordinates)";
    return false;
  }

  bool Walk(const OGRGeometry& geometry, std::string& reason) {
    const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
    if (type == wkbLineString || type == wkbLinearRing) return Curve(*geometry.toLineString(), reason);
    if (type == wkbPolygon || type == wkbTriangle) {
      // Each ring becomes parts of its own, the outer ring and holes alike.
      for (const OGRLinearRing* ring : *geometry.toPolygon()) {
        if (!Curve(*ring, reason)) return false;
      }
      return true;
    }
    if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection) || type == wkbPolyhedralSurface || type == wkbTIN) {
      std::unique_ptr<OGRGeometry> collection;
      const OGRGeometryCollection* parts = nullptr;
      // These two are surfaces to OGR, not collections, so they are first made into a
      // multipolygon. forceToMultiPolygon takes over the clone, and `collection` must live through
      // the loop because `parts` merely points into it.
      if (type == wkbPolyhedralSurface || type == wkbTIN) {
        collection.reset(OGRGeometryFactory::forceToMultiPolygon(geometry.clone()));
        parts = collection ? collection->toGeometryCollection() : nullptr;
      } else {
        parts = geometry.toGeometryCollection();
      }
      for (int i = 0; parts != nullptr && i < parts->getNumGeometries(); ++i) {
        if (!Walk(*parts->getGeometryRef(i), reason)) return false;
      }
      return true;
    }
    reason = std::string("its geometry holds a ") + OGRGeometryTypeToName(geometry.getGeometryType());
    return false;
  }

  // A line or ring as parts of at most kPartVertices vertices, each after
  // the first starting with the last vertex of the one before, as the
  // device keeps a long line.
  bool Curve(const OGRSimpleCurve& curve, std::string& reason) {
    // Without this test an empty ring would add a part without vertices at the end.
    if (curve.getNumPoints() == 0) return true;
    std::vector<Vertex> part;
    for (int i = 0; i < curve.getNumPoints(); ++i) {
      Vertex vertex;
      if (!ToVertex(curve.getX(i), curve.getY(i), vertex)) return Outside(curve.getX(i), curve.getY(i), reason);
      // The split waits until another vertex needs room, so a line of exactly the limit stays one
      // part. With a limit of 4, seven points would give 1 to 4 and 4 to 7.
      if (part.size() == ImportLimits::kPartVertices) {
        parts_.push_back(part);
        part = {part.back()};
      }
      part.push_back(vertex);
    }
    parts_.push_back(std::move(part));
    return true;
  }

  GeometryFamily family_;
  std::vector<std::vector<Vertex>>& parts_;
};

}  // namespace

bool ReadDeviceParts(GeometryFamily family, const OGRGeometry& geometry, std::vector<std::vector<Vertex>>& parts,
                     std::string& reason) {
  return GeometryReader(family, parts).Read(geometry, reason);
}

}  // namespace ostrel::desktop
