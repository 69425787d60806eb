// The elevation layer's outside input: "topo3d.ini" (the input up to the
// first NUL byte) and one elevation tile file "t.blx" (the rest), in one map
// container. The layer is built as the map set builds it, then every zoom
// level is selected, the contours of the view are traced (into a counting
// receiver), and elevations are asked at points and along a line.
#include <cmath>
#include <cstdint>
#include <string>

#include "desktop/mapwrite/container_writer.h"
#include "mapview/topo/topo_layer.h"
#include "mapview/view/map_transform.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using namespace ostrel;

uint32_t gSegments = 0;

bool CountSegment(void*, MapImagePoint, MapImagePoint, int32_t) {
  ++gSegments;
  return gSegments < 200000;  // a bound on the run, not a promise of the layer
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = fuzz::AsText(data, size);
  const size_t nul = input.find('\0');
  const std::string ini(input.substr(0, nul));
  const std::string file(nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1));
  if (!fuzz::MountContainer(mapwrite::ContainerWriter().Add("topo3d.ini", ini).Add("t.blx", file).SetCapacity(24).Bytes()))
    return 0;
  // North up, 2 pixels per 3-second sample, around 10 E 46 N.
  MapTransform transform;
  ResetMapTransform(transform);
  transform.SetScaleAndCentre(191, 191, 10.0, -46.0, 2400.0, 0);
  TopoLayer layer(&transform, nullptr);
  if (!layer.HasData()) return 0;
  const TopoScaleSet& scales = layer.Scales();
  fuzz::Check(scales.Count >= 1 && scales.Count <= kMaxTopoScales, "a scale count in range");
  for (int i = 0; i < scales.Count; ++i) {
    const TopoScale& s = scales.Scales[i];
    fuzz::Check(s.TileWidth == kElevationTileSide, "tiles of 128");
    fuzz::Check(s.Multiplier >= 1, "a multiplier of at least 1");
    for (int m = 0; m < 3; ++m) fuzz::Check(s.Memory[m] >= 1 && s.Memory[m] <= 252, "cache slots in range");
  }
  const double line[] = {10.0, 46.0, 10.01, 46.02, 9.99, 45.98, 10.2, 46.1};
  int16_t elevations[4];
  for (int32_t zoom = 0; zoom < 20; ++zoom) {
    layer.SelectScale(zoom);
    gSegments = 0;
    layer.Mesh().Sink = &CountSegment;
    layer.Mesh().DrawContours(layer.Grid());
    int32_t sample[2];
    if (transform.ElevationAtScreenPoint(191, 191, sample) == 1) {
      double metres = 0;
      if (layer.ElevationAt(sample, metres) == 1) fuzz::Check(std::isfinite(metres), "a finite elevation");
    }
  }
  for (int i = 0; i < scales.Count; ++i) {
    const int result = layer.ElevationsAlongLine(line, 4, elevations, i);
    fuzz::Check(result >= kProfileAllData && result <= kProfileNoData, "a profile result");
  }
  fuzz::Check(!TileCachePinned(), "the caches unpinned after a profile");
  return 0;
}
