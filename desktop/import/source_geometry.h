// An import source's geometry as the device keeps it: the family of a
// layer's geometry (points, lines or areas), and a WGS 84 geometry as the
// device's parts of vertices.
#pragma once
#include <string>
#include <vector>

#include <ogr_core.h>

#include "gis/job/geometry_records.h"

class OGRGeometry;

namespace ostrel::desktop {

enum class GeometryFamily { kNone, kPoint, kLine, kArea };

GeometryFamily FamilyOf(OGRwkbGeometryType type);
// "points", "lines", "areas" or "other geometry", as messages name them.
const char* FamilyName(GeometryFamily family);

// The device's parts of a WGS 84 geometry of a layer of `family`, added to
// `parts`: a point as a part of one vertex; a line or ring in parts of at
// most ImportLimits::kPartVertices vertices, each after the first starting
// with the last vertex of the one before, as the device keeps a long line.
// False with the reason: a geometry of another family, a coordinate that is
// no longitude and latitude, or one that cannot be read as straight lines.
bool ReadDeviceParts(GeometryFamily family, const OGRGeometry& geometry, std::vector<std::vector<Vertex>>& parts,
                     std::string& reason);

// The value with the 17 significant digits that read back as the same value.
std::string Number17(double value);

}  // namespace ostrel::desktop
