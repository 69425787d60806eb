/*
 * Turns a box given as text, or a polygon file (.poly or GeoJSON), into an area that can say
 * whether a point lies in it. The readers check syntax, world range, ring size and the limits on
 * corners and rings, and stop at the first problem with a message naming the place. What passes is
 * gathered as outer rings and holes, which become a flat list of edges indexed by bands of
 * latitude. The point test then looks at one band only, so edges and bands must be built before it
 * is asked.
 */
#include "desktop/osm/extract_area.h"

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "desktop/common/gdal_scope.h"

namespace ostrel::desktop {

namespace {

// The largest area file read (a .poly of ten million corners is about
// 300 MB of text).
constexpr uintmax_t kAreaFileBytesMost = uintmax_t(512) << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A whole decimal number (a leading '+' taken, as printf-made files carry
// in exponents and sometimes in front), finite.
bool ParseNumber(std::string_view text, double& value) {
  // std::from_chars takes no leading '+', so one is stripped here; it skips no blanks either, so
  // callers trim first.
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  // One sign at most: "+-0.5" is no number.
  if (text.empty() || text.front() == '+' || (plus && text.front() == '-')) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "12abc" and "1 2" fail. The finite check is needed because
  // from_chars reads "inf" and "nan" as numbers.
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// NaN fails these comparisons too, so it counts as outside.
bool InWorld(LonLat at) { return at.lon >= -180 && at.lon <= 180 && at.lat >= -90 && at.lat <= 90; }

ExtractAreaResult Refused(std::string error) { return {{}, std::move(error)}; }

// A ring's corners as an outline has them: a corner repeated right after
// itself, and a last corner that repeats the first (a closed ring's end),
// are one corner.
size_t CornersOfRing(const Ring& ring) {
  // Worked example: A B B C A counts A, B, C, A as 4, then drops the closing A, which gives 3. For
  // A A the count stays 1, since the closing rule needs more than one corner.
  size_t corners = 0;
  for (size_t i = 0; i < ring.size(); ++i)
    corners += i == 0 || !(ring[i] == ring[i - 1]) ? 1 : 0;
  if (corners > 1 && ring.front() == ring.back()) --corners;
  return corners;
}

// Makes file or command-line text fit for a one-line message: control characters become '?', and
// anything past 60 bytes is cut and marked with "...".
std::string Shown(std::string_view text) {
  std::string shown;
  for (const char c : text.substr(0, 60)) shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
  return text.size() > 60 ? shown + "..." : shown;
}

// ---- .poly --------------------------------------------------------------------------

class PolyLines {
 public:
  // Keeps a view, not a copy: the text must outlive this object and the lines it hands out.
  explicit PolyLines(std::string_view text) : text_(text) {}
  // The next line, trimmed; false at the end.
  bool Next(std::string_view& line) {
    if (at_ >= text_.size()) return false;
    // A last line without a newline ends at the text's end. Trimming also removes the '\r' of
    // Windows line ends.
    const size_t end = std::min(text_.find('\n', at_), text_.size());
    line = Trimmed(text_.substr(at_, end - at_));
    at_ = end + 1;
    // Raised with each line handed out, so Number() is the 1-based number of the line just read,
    // as messages need it.
    ++number_;
    return true;
  }
  size_t Number() const { return number_; }

 private:
  std::string_view text_;
  size_t at_ = 0, number_ = 0;
};

// One ring's "lon lat" lines up to its END.
std::string ReadPolyRing(PolyLines& lines, const std::string& name, Ring& ring, size_t& corners) {
  // Returns an empty string on success, otherwise the whole message. `corners` runs on from ring
  // to ring, so the limit holds for the file and not for one ring.
  std::string_view line;
  while (lines.Next(line)) {
    if (line == "END") {
      // A ring of two corners and the first again encloses nothing.
      if (CornersOfRing(ring) < 3)
        return name + ": line " + std::to_string(lines.Number()) + ": a ring ends with " +
               std::to_string(CornersOfRing(ring)) + " corners (a repeated one counted once); a ring has at least 3";
      return {};
    }
    const auto where = [&] { return name + ": line " + std::to_string(lines.Number()) + ": "; };
    // The line is already trimmed, so the first gap parts the two numbers. Everything after it
    // must be one number: "7.1 50.2 3" is refused.
    const size_t gap = line.find_first_of(" \t");
    double lon = 0, lat = 0;
    if (gap == std::string_view::npos || !ParseNumber(line.substr(0, gap), lon) ||
        !ParseNumber(Trimmed(line.substr(gap)), lat))
      return where() + "\"" + Shown(line) + "\" is not a longitude and a latitude (or END)";
    if (!InWorld({lon, lat}))
      return where() + "\"" + Shown(line) + "\" lies outside -180..180 degrees of longitude and -90..90 of latitude";
    if (++corners > kAreaCornersMost)
      return where() + "more than " + std::to_string(kAreaCornersMost) + " corners in the file";
    // Repeated corners are kept as they stand; OfRings drops the zero-length edges they would
    // make.
    ring.push_back({lon, lat});
  }
  return name + ": the file ends inside a ring (no END after line " + std::to_string(lines.Number()) + ")";
}

}  // namespace

// ---- The area ------------------------------------------------------------------------

ExtractArea ExtractArea::OfBox(const LonLatBox& box) {
  // No edges or bands are built: with isBox_ set, Contains answers from the box alone.
  ExtractArea area;
  area.box_ = box;
  area.isBox_ = true;
  return area;
}

ExtractArea ExtractArea::OfRings(std::vector<Ring> outers, std::vector<Ring> holes) {
  ExtractArea area;
  // The box spans the outer rings only, since a hole can only take away from them.
  for (const Ring& ring : outers)
    for (const LonLat& at : ring) area.box_.Extend(at);
  for (const std::vector<Ring>* rings : {&outers, &holes}) {
    for (const Ring& ring : *rings) {
      // Also keeps ring.size() - 1 below from wrapping round on an empty ring.
      if (ring.size() < 3) continue;
      // j trails i by one and starts at the last corner, so the closing edge is made whether or
      // not the ring repeats its first corner. A B C A gives A-A, which is skipped, then A-B, B-C
      // and C-A; A B C gives C-A, A-B and B-C.
      for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        if (!(ring[i] == ring[j])) area.edges_.push_back({ring[j], ring[i]});
    }
  }
  // Each band of latitude lists the edges that reach into it, so that a
  // point is measured against a few edges, not the whole outline.
  const size_t bands = std::clamp<size_t>(area.edges_.size() / 4, 1, kAreaBandsMost);
  // BandOf scales by the number of bands, so they must exist before the edges are placed. Forty
  // edges give 10 bands, if the most allowed is no lower.
  area.bands_.resize(bands);
  for (size_t e = 0; e < area.edges_.size(); ++e) {
    const auto& [a, b] = area.edges_[e];
    const size_t first = area.BandOf(std::min(a.lat, b.lat)), last = area.BandOf(std::max(a.lat, b.lat));
    // An edge goes into every band from its lowest to its highest latitude. A point's own band
    // thus holds each edge that its ray could cross or that has it as a corner.
    for (size_t k = first; k <= last; ++k) area.bands_[k].push_back(uint32_t(e));
  }
  return area;
}

size_t ExtractArea::BandOf(double lat) const {
  const double height = box_.northEast.lat - box_.southWest.lat;
  // A box without height would divide by zero, so everything falls into band 0.
  if (!(height > 0) || bands_.size() <= 1) return 0;
  const double place = (lat - box_.southWest.lat) / height * double(bands_.size());
  // With a box from 50 to 52 and 10 bands, latitude 51.3 gives 6.5 and so band 6. Latitude 52
  // gives 10, which is clamped to the last band, 9. Hole edges beyond the box land in the first or
  // last band.
  return std::min(bands_.size() - 1, size_t(std::clamp(place, 0.0, double(bands_.size() - 1))));
}

// Even-odd over every ring's edges, holes included: a ray east from the
// point crosses the outline an odd number of times when it is inside (in
// an outer ring and in none of its holes). A corner is inside.
bool ExtractArea::Contains(LonLat at) const {
  // The cheap test comes first, and it also keeps far points from being matched against a clamped
  // end band.
  if (!box_.Contains(at)) return false;
  if (isBox_) return true;
  if (bands_.empty()) return false;
  bool inside = false;
  for (const uint32_t e : bands_[BandOf(at.lat)]) {
    const auto& [a, b] = edges_[e];
    if (a == at || b == at) return true;
    // One end must lie strictly above the point and the other not, so a ray through a corner
    // shared by a rising pair of edges counts once. Level edges never pass, which keeps the
    // division below from being by zero.
    if ((a.lat > at.lat) != (b.lat > at.lat)) {
      // From (10, 50) to (12, 54) at latitude 51 the crossing is at 10 + 1 * 2 / 4 = 10.5. A point
      // at longitude 10.2 lies west of it and flips `inside`.
      const double crossLon = a.lon + (at.lat - a.lat) * (b.lon - a.lon) / (b.lat - a.lat);
      if (at.lon < crossLon) inside = !inside;
    }
  }
  return inside;
}

// ---- Parsing ---------------------------------------------------------------------------

ExtractAreaResult ParseBoxText(std::string_view text) {
  const std::string shown = "--bbox \"" + Shown(text) + "\"";
  double v[4];
  size_t at = 0;
  for (int k = 0; k < 4; ++k) {
    // The fourth number takes all the remaining text, so a fifth one makes it fail to parse, while
    // a missing comma fails before that.
    const size_t comma = k < 3 ? text.find(',', at) : text.size();
    if (comma == std::string_view::npos || !ParseNumber(Trimmed(text.substr(at, comma - at)), v[k]))
      return Refused(shown + ": give the box as four numbers W,S,E,N in degrees (west, south, east, north)");
    at = comma + 1;
  }
  const LonLatBox box{{v[0], v[1]}, {v[2], v[3]}};
  if (!InWorld(box.southWest) || !InWorld(box.northEast))
    return Refused(shown + ": longitudes lie within -180..180 and latitudes within -90..90");
  // Strictly below, so a box without width or height is refused, and so is one from 170 to -170.
  if (!(box.southWest.lon < box.northEast.lon) || !(box.southWest.lat < box.northEast.lat))
    return Refused(shown + ": west must lie below east and south below north (a box across the 180th meridian "
                           "is not taken)");
  return {{ExtractArea::OfBox(box)}, {}};
}

// Reads the name line, then rings until an END stands where a ring's name would, then only blank
// lines. The first END after a ring's corners closes that ring and the next can close the file.
ExtractAreaResult ParsePolyText(std::string_view text, const std::string& name) {
  PolyLines lines(text);
  std::string_view line;
  if (!lines.Next(line) || line.empty())
    return Refused(name + ": line 1: a polygon file starts with its name (osmium's .poly form)");
  std::vector<Ring> outers, holes;
  size_t corners = 0;
  while (true) {
    if (!lines.Next(line)) return Refused(name + ": the file ends without its closing END");
    if (line == "END") break;
    if (line.empty()) return Refused(name + ": line " + std::to_string(lines.Number()) + ": a ring's name is empty");
    if (outers.size() + holes.size() >= kAreaRingsMost)
      return Refused(name + ": more than " + std::to_string(kAreaRingsMost) + " rings");
    Ring ring;
    // A name starting with '!' marks a hole. `line` still holds that name afterwards, because
    // ReadPolyRing reads into a view of its own.
    if (std::string problem = ReadPolyRing(lines, name, ring, corners); !problem.empty()) return Refused(problem);
    (line.front() == '!' ? holes : outers).push_back(std::move(ring));
  }
  while (lines.Next(line)) {
    if (!line.empty())
      return Refused(name + ": line " + std::to_string(lines.Number()) + ": \"" + Shown(line) +
                     "\" follows the file's closing END");
  }
  if (outers.empty()) return Refused(name + ": the file has no outer ring (only holes or nothing)");
  return {{ExtractArea::OfRings(std::move(outers), std::move(holes))}, {}};
}

namespace {

// ---- GeoJSON through OGR ----------------------------------------------------------------

struct TransformDestroyer {
  // The handle is held as a void pointer and cast back here; unique_ptr does not call this for
  // null, which stands for "no transformation needed".
  void operator()(void* transform) const { OCTDestroyCoordinateTransformation(OGRCoordinateTransformationH(transform)); }
};
using TransformPtr = std::unique_ptr<void, TransformDestroyer>;

// A polygon's rings (the first the outer ring) into the lists, each corner
// turned into WGS 84 longitude and latitude by `toWgs84` when there is one.
std::string TakePolygon(OGRGeometryH polygon, OGRCoordinateTransformationH toWgs84, const std::string& where,
                        std::vector<Ring>& outers, std::vector<Ring>& holes, size_t& corners) {
  const int rings = OGR_G_GetGeometryCount(polygon);
  for (int r = 0; r < rings; ++r) {
    OGRGeometryH ringGeometry = OGR_G_GetGeometryRef(polygon, r);
    const int points = OGR_G_GetPointCount(ringGeometry);
    // Counted before the points are read, so a ring over the limit is refused without being
    // copied. The count runs over all polygons of the file.
    corners += size_t(std::max(points, 0));
    if (corners > kAreaCornersMost) return where + ": more than " + std::to_string(kAreaCornersMost) + " corners";
    Ring ring;
    for (int p = 0; p < points; ++p) {
      // The transformation works in place, so the range check below sees degrees and not the
      // layer's own units.
      LonLat at{OGR_G_GetX(ringGeometry, p), OGR_G_GetY(ringGeometry, p)};
      if (toWgs84 != nullptr && !OCTTransform(toWgs84, 1, &at.lon, &at.lat, nullptr))
        return where + ": the corner " + std::to_string(at.lon) + " " + std::to_string(at.lat) +
               " cannot be turned into WGS 84 longitude and latitude";
      if (!InWorld(at))
        return where + ": the corner " + std::to_string(at.lon) + " " + std::to_string(at.lat) +
               " lies outside -180..180 degrees of longitude and -90..90 of latitude";
      ring.push_back(at);
    }
    // A ring of two corners and the first again encloses nothing.
    if (CornersOfRing(ring) < 3)
      return where + ": a ring of " + std::to_string(CornersOfRing(ring)) +
             " corners (a repeated one counted once); a ring has at least 3";
    (r == 0 ? outers : holes).push_back(std::move(ring));
    if (outers.size() + holes.size() > kAreaRingsMost)
      return where + ": more than " + std::to_string(kAreaRingsMost) + " rings";
  }
  return {};
}

// The transformation of a layer's coordinate system into WGS 84 longitude
// and latitude: none (null, ok) when it names none or is WGS 84 already;
// false when OGR cannot make one.
bool ToWgs84(OGRLayerH layer, TransformPtr& transform) {
  transform.reset();
  OGRSpatialReferenceH srs = OGR_L_GetSpatialRef(layer);
  if (srs == nullptr) return true;
  // The layer owns its coordinate system, so the axis order is set on a clone. Both sides use
  // longitude before latitude, matching how TakePolygon passes X and Y.
  OGRSpatialReferenceH from = OSRClone(srs), wgs84 = OSRNewSpatialReference(nullptr);
  OSRSetWellKnownGeogCS(wgs84, "WGS84");
  OSRSetAxisMappingStrategy(from, OAMS_TRADITIONAL_GIS_ORDER);
  OSRSetAxisMappingStrategy(wgs84, OAMS_TRADITIONAL_GIS_ORDER);
  const char* const same[] = {"IGNORE_DATA_AXIS_TO_SRS_AXIS_MAPPING=NO", nullptr};
  bool ok = true;
  if (!OSRIsSameEx(from, wgs84, same)) {
    transform.reset(OCTNewCoordinateTransformation(from, wgs84));
    ok = transform != nullptr;
  }
  // Both are released whether or not a transformation was made; the transformation holds its own
  // copies.
  OSRDestroySpatialReference(from);
  OSRDestroySpatialReference(wgs84);
  return ok;
}

}  // namespace

ExtractAreaResult ReadGeoJsonArea(const std::string& gdalPath, const std::string& name) {
  GDALAllRegister();
  // Only the GeoJSON driver may open the file, so other vector formats GDAL knows are refused.
  const char* const drivers[] = {"GeoJSON", nullptr};
  // Owns the layers used below, so it must outlive them.
  GdalDataset opened;
  {
    const QuietGdal quiet;
    opened.reset(
        GDALDataset::FromHandle(GDALOpenEx(gdalPath.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr)));
  }
  if (!opened) return Refused(name + ": not a GeoJSON file GDAL reads, nor a .poly file");
  const GDALDatasetH dataset = GDALDataset::ToHandle(opened.get());
  std::vector<Ring> outers, holes;
  size_t corners = 0;
  for (int l = 0; l < GDALDatasetGetLayerCount(dataset); ++l) {
    OGRLayerH layer = GDALDatasetGetLayer(dataset, l);
    // A polygon in another coordinate system (its GeoJSON "crs") is turned
    // into WGS 84 longitude and latitude, the extract's.
    TransformPtr toWgs84;
    bool reachable = false;
    {
      const QuietGdal quiet;
      reachable = ToWgs84(layer, toWgs84);
    }
    if (!reachable)
      return Refused(name + ": the polygon's coordinate system cannot be turned into WGS 84 longitude and latitude");
    const auto transform = OGRCoordinateTransformationH(toWgs84.get());
    OGR_L_ResetReading(layer);
    for (OGRFeatureH feature; (feature = OGR_L_GetNextFeature(layer)) != nullptr;) {
      // Frees the feature at the end of each turn and on every early return. The geometry belongs
      // to the feature and must not be freed or kept beyond it.
      std::unique_ptr<void, decltype(&OGR_F_Destroy)> owned(feature, &OGR_F_Destroy);
      const std::string where = name + ": feature " + std::to_string(OGR_F_GetFID(feature));
      OGRGeometryH geometry = OGR_F_GetGeometryRef(feature);
      if (geometry == nullptr) return Refused(where + " has no geometry");
      // Flattening drops the Z and M variants, so a polygon with heights is taken like a flat one.
      const OGRwkbGeometryType type = wkbFlatten(OGR_G_GetGeometryType(geometry));
      std::string problem;
      if (type == wkbPolygon) {
        problem = TakePolygon(geometry, transform, where, outers, holes, corners);
      } else if (type == wkbMultiPolygon) {
        for (int p = 0; p < OGR_G_GetGeometryCount(geometry) && problem.empty(); ++p)
          problem = TakePolygon(OGR_G_GetGeometryRef(geometry, p), transform, where, outers, holes, corners);
      } else {
        problem = where + " is a " + OGR_G_GetGeometryName(geometry) + ", not a Polygon or MultiPolygon";
      }
      if (!problem.empty()) return Refused(problem);
    }
  }
  // Reached when there are no features, or only polygons without rings.
  if (outers.empty()) return Refused(name + ": the GeoJSON holds no polygon");
  return {{ExtractArea::OfRings(std::move(outers), std::move(holes))}, {}};
}

ExtractAreaResult ReadAreaFile(const std::filesystem::path& file) {
  const std::string name = file.string();
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) return Refused(name + " is a folder, not a polygon file");
  // A missing file passes the folder test and is reported here; this call overwrites whatever
  // `error` held before.
  const uintmax_t size = std::filesystem::file_size(file, error);
  if (error) return Refused(name + ": cannot open the polygon file (" + error.message() + ")");
  if (size == 0) return Refused(name + ": the polygon file is empty");
  if (size > kAreaFileBytesMost)
    return Refused(name + ": " + std::to_string(size) + " bytes; a polygon file is read up to " +
                   std::to_string(kAreaFileBytesMost) + " bytes");
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in && !in.eof()) return Refused(name + ": cannot read the polygon file");
  const std::string text = bytes.str();
  std::string_view head = text;
  // A UTF-8 byte order mark would hide the '{' that tells GeoJSON from .poly. It is skipped only
  // for this look: ParsePolyText gets the full text, where the mark merely joins the name line.
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  head = Trimmed(head);
  // GDAL opens the file again by its path, so the text read here serves only to choose the form.
  if (!head.empty() && head.front() == '{') return ReadGeoJsonArea(name, name);
  return ParsePolyText(text, name);
}

}  // namespace ostrel::desktop
