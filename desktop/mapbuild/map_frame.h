// A map's frame and the geometry the builder writes into it: the map's box
// on whole 1/64 degrees and its layer integers (x from the west edge, y
// from the north edge southwards: map units are longitude and minus
// latitude), lines and rings as layer integers, and the thinning of an
// area that its record cannot hold.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/mapwrite/layer_writer.h"
#include "desktop/osm/osm_model.h"

namespace ostrel::desktop::mapbuild {

using mapwrite::IntPoint;
using mapwrite::LayerHeaderSpec;

class MapFrame {
 public:
  MapFrame(const LonLatBox& box, double unitsPerDegree);

  LayerHeaderSpec Header(uint8_t type, uint16_t id) const;
  IntPoint ToLayer(LonLat p) const;
  // "west east -north -south": BND_BOX and BOUNDRECT.
  std::string BoxText() const;
  // Two control points make a turn and one scale: they must span a square
  // of the map (the image's diagonal onto a square's), or a frame wider
  // than high opens turned. The square's side is the frame's longer one.
  std::string TransformText() const;

 private:
  double units_;
  double west_ = 0, south_ = 0, east_ = 0, north_ = 0;
  int32_t sideX_ = 0, sideY_ = 0;
  uint16_t depth_ = 0;
};

// "west east -north -south" of a box: BND_BOX and BOUNDRECT.
std::string BoxText(const LonLatBox& box);

// The box widened to whole 1/64 degrees (a frame's box: its corners exact
// in the layer files' 32-bit floats), at least 1/64 degree each way.
LonLatBox OnWholeSteps(const LonLatBox& box);

LonLatBox BoxOf(const std::vector<LonLat>& points);
void Extend(LonLatBox& box, const LonLatBox& other);
LonLat CentreOf(const LonLatBox& box);

// Layer integers of a line: repeated points dropped.
std::vector<IntPoint> LinePoints(const MapFrame& frame, const std::vector<LonLat>& points);
// A polygon's rings, each without its closing point and repeated points;
// holes of fewer than three corners left out, none when the outer ring
// keeps fewer.
std::vector<std::vector<IntPoint>> PolygonRings(const MapFrame& frame, const Polygon& polygon);

// Thins an area that its record cannot hold (a record's payload, the
// corners an area counts) to every second corner, again until it fits;
// holes of fewer than three corners go. False when the outer ring cannot
// keep three.
bool ThinToFit(std::vector<std::vector<IntPoint>>& rings, bool& thinned);

// A polygon's area in square metres (near enough to tell a large park).
double SquareMetres(const Polygon& polygon);

}  // namespace ostrel::desktop::mapbuild
