// The map builder's reading of a GeoJSON polygon file (--polygon), from a
// GDAL memory file (desktop/osm/extract_area.h, ReadGeoJsonArea). Holds: the
// read either refuses the file with a message naming it and no area, or
// gives one area whose box lies on the earth; and, by the target's own
// reading of the same file through OGR (its polygons' rings, each corner
// turned into WGS 84 longitude and latitude by OGR's own transformation
// when the layer names another coordinate system): a taken file's rings
// each have at least 3 corners (a corner repeated right after itself, and a
// closing repeat of the first, counted once); every corner, so turned, that
// lies within the outer rings' box is inside the area (a corner counts as
// inside), so that a polygon in another coordinate system, such as NTF
// Paris in grads, is not taken as WGS 84 degrees; the same file read twice
// answers alike.
#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/osm/extract_area.h"
#include "tests/fuzz/support/fuzz_area.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using namespace ostrel::desktop;
using ostrel::fuzz::Check;

constexpr char kPath[] = "/vsimem/fuzz_area/area.geojson";
constexpr char kName[] = "area.geojson";

struct Closer {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};

// The rings of the file as OGR gives them, in WGS 84 longitude and latitude
// by OGR's transformation; nothing when a corner cannot be transformed.
struct OwnRings {
  bool read = false;
  std::vector<std::vector<LonLat>> rings;
  LonLatBox outer;  // around the outer rings' corners
};

void AddPolygon(const OGRPolygon& polygon, OGRCoordinateTransformation* to, OwnRings& own) {
  for (int r = 0; r < polygon.getNumInteriorRings() + 1; ++r) {
    const OGRLinearRing* ring = r == 0 ? polygon.getExteriorRing() : polygon.getInteriorRing(r - 1);
    if (ring == nullptr) continue;
    std::vector<LonLat> corners;
    for (int p = 0; p < ring->getNumPoints(); ++p) {
      double lon = ring->getX(p), lat = ring->getY(p);
      if (to != nullptr && !to->Transform(1, &lon, &lat)) {
        own.read = false;
        return;
      }
      corners.push_back({lon, lat});
      if (r == 0) own.outer.Extend({lon, lat});
    }
    own.rings.push_back(corners);
  }
}

OwnRings ReadOwn() {
  OwnRings own;
  const char* const drivers[] = {"GeoJSON", nullptr};
  std::unique_ptr<GDALDataset, Closer> dataset(
      GDALDataset::FromHandle(GDALOpenEx(kPath, GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr)));
  if (!dataset) return own;
  own.read = true;
  for (int l = 0; l < dataset->GetLayerCount() && own.read; ++l) {
    OGRLayer* layer = dataset->GetLayer(l);
    std::unique_ptr<OGRCoordinateTransformation> to;
    if (const OGRSpatialReference* srs = layer->GetSpatialRef()) {
      OGRSpatialReference from(*srs), wgs84;
      wgs84.SetWellKnownGeogCS("WGS84");
      from.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
      wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
      to.reset(OGRCreateCoordinateTransformation(&from, &wgs84));
      if (!to) {
        own.read = false;
        break;
      }
    }
    layer->ResetReading();
    for (std::unique_ptr<OGRFeature> f(layer->GetNextFeature()); f && own.read; f.reset(layer->GetNextFeature())) {
      const OGRGeometry* g = f->GetGeometryRef();
      if (g == nullptr) continue;
      if (wkbFlatten(g->getGeometryType()) == wkbPolygon) AddPolygon(*g->toPolygon(), to.get(), own);
      if (wkbFlatten(g->getGeometryType()) == wkbMultiPolygon)
        for (const OGRPolygon* polygon : *g->toMultiPolygon()) AddPolygon(*polygon, to.get(), own);
    }
  }
  return own;
}

size_t DistinctCorners(const std::vector<LonLat>& ring) {
  size_t n = 0;
  for (size_t i = 0; i < ring.size(); ++i) n += i == 0 || !(ring[i] == ring[i - 1]);
  if (n > 1 && ring.front() == ring.back()) --n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    CPLSetConfigOption("GDAL_DISABLE_READDIR_ON_OPEN", "EMPTY_DIR");
    GDALAllRegister();
    CPLSetErrorHandler(CPLQuietErrorHandler);
    return true;
  }();
  (void)registered;
  VSILFILE* file = VSIFileFromMemBuffer(kPath, const_cast<GByte*>(data), vsi_l_offset(size), FALSE);
  VSIFCloseL(file);
  const ExtractAreaResult read = ReadGeoJsonArea(kPath, kName);
  const ExtractArea* taken = ostrel::fuzz::CheckAreaRead(read, kName);
  if (taken == nullptr) {
    VSIUnlink(kPath);
    return 0;
  }
  const ExtractArea& area = *taken;
  const OwnRings own = ReadOwn();
  const ExtractAreaResult again = ReadGeoJsonArea(kPath, kName);
  VSIUnlink(kPath);
  Check(own.read && !own.rings.empty(), "a taken file's polygons read plainly");
  size_t probes = 0;
  for (const std::vector<LonLat>& ring : own.rings) {
    Check(DistinctCorners(ring) >= 3, "a ring of at least 3 corners");
    for (const LonLat& corner : ring) {
      // A hole's corner outside every outer ring is outside the area.
      if (!own.outer.Contains(corner)) continue;
      if (++probes > 2000) return 0;
      // OGR's own transformation and the reader's may part in the last bits.
      bool near = false;
      for (const double d : {0.0, 1e-9, -1e-9})
        near = near || area.Contains({corner.lon + d, corner.lat + d}) || area.Contains({corner.lon + d, corner.lat - d});
      Check(near, "every corner, in WGS 84, is inside the area");
      Check(area.Contains(corner) == again.area.front().Contains(corner), "the same answer from the same file");
    }
  }
  return 0;
}
