/*
 * Measures a region and looks for a smaller box, about the same centre, that stays within a limit.
 * There are two searches, and both shrink the sides by the square root of 2 a step: one counts
 * elevation tiles by arithmetic alone, the other cuts the model down to the box and runs the real
 * map build on the part. The functions keep no state between calls, and the model passed in is
 * left unchanged.
 */
#include "desktop/mapbuild/region_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "desktop/mapbuild/address_pieces.h"
#include "desktop/osm/dem_sampler.h"

namespace ostrel::desktop {

namespace {

// False for an empty list, so a segment or ring without points is never kept.
bool AnyWithin(const std::vector<LonLat>& points, const LonLatBox& box) {
  return std::any_of(points.begin(), points.end(), [&box](LonLat at) { return box.Contains(at); });
}

}  // namespace

LonLatBox CentredBox(const LonLatBox& box, double fraction) {
  const double lon = (box.southWest.lon + box.northEast.lon) / 2, lat = (box.southWest.lat + box.northEast.lat) / 2;
  const double halfWidth = (box.northEast.lon - box.southWest.lon) * fraction / 2;
  const double halfHeight = (box.northEast.lat - box.southWest.lat) * fraction / 2;
  return {{lon - halfWidth, lat - halfHeight}, {lon + halfWidth, lat + halfHeight}};
}

std::string BoxText(const LonLatBox& box) {
  char text[128];
  // Longitudes and latitudes in degrees take at most 11 characters each (-180.000000), so four
  // with their commas need 47 and fit well within the buffer.
  std::snprintf(text, sizeof text, "%.6f,%.6f,%.6f,%.6f", box.southWest.lon, box.southWest.lat, box.northEast.lon,
                box.northEast.lat);
  return text;
}

std::string BoxSizeText(const LonLatBox& box) {
  const double middleLat = (box.southWest.lat + box.northEast.lat) / 2;
  const double middleLon = (box.southWest.lon + box.northEast.lon) / 2;
  // The width is taken along the middle latitude, since a degree of longitude shortens towards the
  // poles.
  const double width = MetresBetween({box.southWest.lon, middleLat}, {box.northEast.lon, middleLat}) / 1000;
  const double height = MetresBetween({middleLon, box.southWest.lat}, {middleLon, box.northEast.lat}) / 1000;
  char text[96];
  std::snprintf(text, sizeof text, ", about %.1f by %.1f km", width, height);
  return BoxText(box) + text;
}

// Counts columns times rows, both edges included: a box from column 3 to 5 and row 7 to 8 touches
// 3 * 2 = 6 tiles. An edge exactly on a tile line counts the tile beginning there.
int64_t ElevationTilesOf(const LonLatBox& box) {
  const double tileDegrees = kElevationTileSide * kElevationSpacing;
  const auto column = [&](double lon) { return int64_t(std::floor((lon + 180) / tileDegrees)); };
  const auto row = [&](double lat) { return int64_t(std::floor((lat + 90) / tileDegrees)); };
  return (column(box.northEast.lon) - column(box.southWest.lon) + 1) *
         (row(box.northEast.lat) - row(box.southWest.lat) + 1);
}

LonLatBox ElevationFittingBox(const LonLatBox& box, int64_t tiles) {
  LonLatBox fitting = box;
  // The first pass only repeats the full box; shrinking starts with the second, at about 0.707.
  // Each box is cut from the original, so rounding does not build up. The lower bound ends the
  // search where no size can fit, as when `tiles` is 0 or the centre sits on a corner of four
  // tiles and fewer are allowed; the tiny box returned then still exceeds the limit.
  for (double fraction = 1; ElevationTilesOf(fitting) > tiles && fraction > 1e-9; fraction /= std::sqrt(2.0))
    fitting = CentredBox(box, fraction);
  return fitting;
}

OsmModel ModelWithin(const OsmModel& model, const LonLatBox& box) {
  OsmModel within;
  within.bounds = {{std::max(box.southWest.lon, model.bounds.southWest.lon),
                    std::max(box.southWest.lat, model.bounds.southWest.lat)},
                   {std::min(box.northEast.lon, model.bounds.northEast.lon),
                    std::min(box.northEast.lat, model.bounds.northEast.lat)}};
  // A box that misses the model's bounds leaves nothing in common, so the box itself serves.
  if (within.bounds.IsEmpty()) within.bounds = box;
  // Words and counts are carried over whole, so they still describe the full model rather than the
  // part.
  within.words = model.words;
  within.counts = model.counts;
  for (const Street& street : model.streets) {
    Street kept = street;
    kept.segments.clear();
    // A segment with one point inside is kept with all its points, so the part's geometry may
    // reach beyond its bounds.
    for (const StreetSegment& segment : street.segments)
      if (AnyWithin(segment.points, box)) kept.segments.push_back(segment);
    if (!kept.segments.empty()) within.streets.push_back(std::move(kept));
  }
  for (const AddressPoint& address : model.addresses)
    if (box.Contains(address.at)) within.addresses.push_back(address);
  for (const Poi& poi : model.pois)
    if (box.Contains(poi.at)) within.pois.push_back(poi);
  for (const Place& place : model.places)
    if (box.Contains(place.at)) within.places.push_back(place);
  for (const Postcode& postcode : model.postcodes)
    if (box.Contains(postcode.centre)) within.postcodes.push_back(postcode);
  for (const Area& area : model.areas) {
    // One polygon with an outer corner inside keeps the whole area, its other polygons included.
    const bool in = std::any_of(area.polygons.begin(), area.polygons.end(),
                                [&box](const Polygon& polygon) { return AnyWithin(polygon.outer, box); });
    if (in) within.areas.push_back(area);
  }
  for (const Line& line : model.lines)
    if (AnyWithin(line.points, box)) within.lines.push_back(line);
  return within;
}

std::optional<LonLatBox> BuildFittingBox(const OsmModel& model, const MapBuildOptions& options, int steps) {
  for (int step = 1; step <= steps; ++step) {
    // Step 1 gives 0.707 of each side (half the area), step 2 gives 0.5, step 24 gives 1/4096. The
    // full bounds are not tried.
    const LonLatBox box = CentredBox(model.bounds, std::pow(0.5, step / 2.0));
    const OsmModel part = ModelWithin(model, box);
    // A part without streets is passed over unbuilt, so a box returned always holds at least one
    // street segment.
    if (part.streets.empty()) continue;
    if (BuildMapSet(part, nullptr, options).Ok()) return box;
  }
  return std::nullopt;
}

}  // namespace ostrel::desktop
