// An area cut out of a region's extract: a box given as "W,S,E,N" (the
// map builder's --bbox) or the polygons of a file (--polygon): an
// osmium-style .poly file or a GeoJSON Polygon or MultiPolygon, read
// through GDAL/OGR. The reader (osm_extract_reader.h) keeps what lies in
// it as `osmium extract` does with its "complete_ways" strategy: a node's
// objects when the node lies inside, a way or a multipolygon whole when any
// of its nodes does (docs/map_builder.md, "An area out of a region").
//
// All input is checked: a damaged box or file is refused with a message
// naming the option or the file (and the line of a .poly file), never
// read in part.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/osm/osm_model.h"

namespace ostrel::desktop {

// The most rings and corners an area file may give (far beyond any
// country's outline of osmium's or Geofabrik's polygons).
inline constexpr size_t kAreaRingsMost = 100000;
inline constexpr size_t kAreaCornersMost = 10000000;
// The most bands of latitude an outline's edges are sorted into.
inline constexpr size_t kAreaBandsMost = 65536;

class ExtractArea {
 public:
  // The box as it is (its corners checked by the parsers).
  static ExtractArea OfBox(const LonLatBox& box);
  // Outer rings and holes; a point is inside when an outer ring holds it
  // and no hole does (even-odd over all rings, as osmium extract counts).
  // Rings of fewer than three corners add nothing; open or closed.
  static ExtractArea OfRings(std::vector<Ring> outers, std::vector<Ring> holes);

  bool Contains(LonLat at) const;
  // The box around the area.
  const LonLatBox& Box() const { return box_; }
  bool IsBox() const { return isBox_; }

 private:
  size_t BandOf(double lat) const;
  std::vector<std::pair<LonLat, LonLat>> edges_;
  std::vector<std::vector<uint32_t>> bands_;
  LonLatBox box_;
  bool isBox_ = false;
};

// An area read from the user's input, or what is wrong with it.
struct ExtractAreaResult {
  std::vector<ExtractArea> area;  // one area on success, none on failure
  std::string error;              // names the option or file; empty on success
  bool Ok() const { return error.empty(); }
};

// "W,S,E,N" in degrees: west below east, south below north, within
// -180..180 and -90..90 (a box across the 180th meridian is not taken).
ExtractAreaResult ParseBoxText(std::string_view text);

// An osmium-style polygon file's text (a name line, then rings of "lon
// lat" lines, each ring opened by a line of its name, "!" first for a hole,
// and closed by "END", the file closed by "END"; a ring of at least 3
// corners, a repeated one counted once); name is the file's, used in
// messages.
ExtractAreaResult ParsePolyText(std::string_view text, const std::string& name);

// A polygon file: a .poly text when its first line is not JSON, else GeoJSON
// (a Polygon, a MultiPolygon, or features of them) read through OGR.
ExtractAreaResult ReadAreaFile(const std::filesystem::path& file);

// The GeoJSON of a polygon file as GDAL opens it from `gdalPath` (a file, or
// a GDAL memory file); name is the user's, used in messages. A polygon in
// another coordinate system than WGS 84 (its "crs") is turned into WGS 84
// longitude and latitude. A ring has at least 3 corners (a corner repeated
// right after itself, and the closing repeat of the first, counted once).
ExtractAreaResult ReadGeoJsonArea(const std::string& gdalPath, const std::string& name);

}  // namespace ostrel::desktop
