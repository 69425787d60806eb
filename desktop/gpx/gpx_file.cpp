/*
 * Reads a GPX file into GpxContents and writes one, both through OGR's GPX driver. A read opens
 * the file with OGR, then parses its XML a second time with expat to check the raw positions, and
 * only then takes the waypoints, route points and track points, with one point count running
 * across all three. Routes and tracks share templates that group points by the fid of their line.
 * A write goes to a pending file, which takes the wanted name only after the dataset has closed
 * without an error.
 */
#include "desktop/gpx/gpx_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <memory>
#include <system_error>

#include <cpl_conv.h>
#include <cpl_vsi.h>
#include <expat.h>
#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_feature.h>
#include <ogr_geometry.h>
#include <ogrsf_frmts.h>

#include "desktop/common/gdal_scope.h"
#include "desktop/common/part_files.h"

namespace ostrel::desktop {
namespace {

namespace fs = std::filesystem;

// What one point of the file is, for the messages: "waypoint 3 ("Tap")".
std::string PointLabel(const char* kind, size_t index, const std::string& name) {
  // Indexes count from 0 and messages from 1: index 2 is "waypoint 3". A name over 64 bytes is
  // left out to keep the message short.
  std::string label = std::string(kind) + " " + std::to_string(index + 1);
  if (!name.empty() && name.size() <= 64) label += " (\"" + name + "\")";
  return label;
}

// Nine significant digits, without trailing zeros: 91.5 is shown as "91.5".
std::string FormatNumber(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// The text of a field, or an error when it is longer than a waypoint's text
// can be.
bool TextField(OGRFeature& feature, const char* field, std::string& text, const std::string& where,
               std::string& error) {
  // Cleared first, so a field that is missing or null gives an empty text and counts as success.
  text.clear();
  const int index = feature.GetFieldIndex(field);
  if (index < 0 || !feature.IsFieldSetAndNotNull(index)) return true;
  const char* value = feature.GetFieldAsString(index);
  const size_t length = std::strlen(value);
  if (length > kGpxTextLimit) {
    error = where + ": its " + field + " is " + std::to_string(length) + " bytes long; a GPX text here takes at most " +
            std::to_string(kGpxTextLimit);
    return false;
  }
  // OGR owns the string behind value and may reuse it, so the text is copied.
  text = value;
  return true;
}

// One point feature of the waypoints, route_points or track_points layer.
bool ReadPoint(OGRFeature& feature, const char* kind, size_t index, GpxPoint& point, std::string& error) {
  std::string name;
  // The name itself may be what fails, so this label goes without one; later messages include it.
  if (!TextField(feature, "name", name, PointLabel(kind, index, ""), error)) return false;
  const std::string where = PointLabel(kind, index, name);
  point.name = name;
  const OGRGeometry* geometry = feature.GetGeometryRef();
  // Flattening drops the Z and M variants of the type, so a point with a height still counts as a
  // point.
  if (geometry == nullptr || wkbFlatten(geometry->getGeometryType()) != wkbPoint) {
    error = where + ": it has no position";
    return false;
  }
  const auto* position = geometry->toPoint();
  // OGR keeps the longitude in X and the latitude in Y.
  point.latitude = position->getY();
  point.longitude = position->getX();
  // The finite test is needed besides the range: a NaN compares false with 90.0 and would pass.
  if (!std::isfinite(point.latitude) || std::fabs(point.latitude) > 90.0) {
    error = where + ": latitude " + FormatNumber(point.latitude) + " is not one of -90..90 degrees";
    return false;
  }
  if (!std::isfinite(point.longitude) || std::fabs(point.longitude) > 180.0) {
    error = where + ": longitude " + FormatNumber(point.longitude) + " is not one of -180..180 degrees";
    return false;
  }
  // Left unset when the file gives none, so a missing elevation stays distinct from 0 m.
  point.elevation.reset();
  const int ele = feature.GetFieldIndex("ele");
  if (ele >= 0 && feature.IsFieldSetAndNotNull(ele)) {
    const double value = feature.GetFieldAsDouble(ele);
    if (!std::isfinite(value)) {
      error = where + ": its elevation is not a number";
      return false;
    }
    point.elevation = value;
  }
  std::string description;
  if (!TextField(feature, "cmt", point.comment, where, error) ||
      !TextField(feature, "desc", description, where, error) ||
      !TextField(feature, "sym", point.symbol, where, error)) {
    return false;
  }
  // The description stands in when there is no comment: an empty cmt with desc "Water" gives
  // "Water". Both are read before, so a desc that is too long fails the point even where cmt is
  // used.
  if (point.comment.empty()) point.comment = description;
  return true;
}

// The positions of the file's points as its XML writes them, which OGR's
// GPX driver does not check: a point without its lat or lon is left out
// there, and "45.r5" read as 45. Every wpt of gpx, rtept of rte and trkpt
// of trkseg must have both, each a whole number.
class PositionCheck {
 public:
  // Empty when every point has its position, else what is wrong where.
  static std::string Of(const fs::path& path) {
    // Lives on the stack and is handed to the callbacks as user data; they run inside XML_Parse,
    // so it outlives them.
    PositionCheck check;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &check);
    XML_SetElementHandler(parser, &PositionCheck::Start, &PositionCheck::End);
    VSILFILE* file = VSIFOpenL(path.c_str(), "rb");
    char chunk[65536];
    bool ok = file != nullptr;
    // Ends at the first problem, at a parse error or at the end of the file. A file that cannot be
    // opened or parsed leaves the problem empty.
    while (ok && check.problem_.empty()) {
      const size_t got = VSIFReadL(chunk, 1, sizeof chunk, file);
      // A read of 0 bytes doubles as the final call that tells expat the document is complete,
      // which is why the break comes after it.
      ok = XML_Parse(parser, chunk, int(got), got == 0) == XML_STATUS_OK;
      if (got == 0) break;
    }
    if (file != nullptr) VSIFCloseL(file);
    XML_ParserFree(parser);
    // A file that is no XML is OGR's to refuse.
    return check.problem_;
  }

 private:
  // Drops a namespace prefix, so "gpx:wpt" is treated as "wpt".
  static std::string Local(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon != nullptr ? colon + 1 : name;
  }
  // A whole number (NaN and infinities too: the range checks of the read
  // name those).
  static bool Whole(const char* text) {
    char* end = nullptr;
    std::strtod(text, &end);
    // Something must be read and nothing may follow: "45.r5" stops at the r and fails, and an
    // empty text fails because end has not moved.
    return end != text && *end == '\0';
  }
  static void XMLCALL Start(void* user, const XML_Char* name, const XML_Char** attributes) {
    auto& check = *static_cast<PositionCheck*>(user);
    const std::string element = Local(name);
    const std::string parent = check.path_.empty() ? "" : check.path_.back();
    // Pushed before any early return, since End pops once for each element; the parent has to be
    // taken before this.
    check.path_.push_back(element);
    const char* kind = element == "wpt" && parent == "gpx"         ? "waypoint"
                       : element == "rtept" && parent == "rte"     ? "route point"
                       : element == "trkpt" && parent == "trkseg" ? "track point"
                                                                  : nullptr;
    // The rest of a chunk is still parsed after a problem is found, so this keeps the first one
    // from being overwritten.
    if (kind == nullptr || !check.problem_.empty()) return;
    // Numbered by kind through the whole file, so the second route's points continue the count of
    // the first. Points with a bad position are counted as well.
    const size_t index = check.counts_[kind]++;
    const char* lat = nullptr;
    const char* lon = nullptr;
    // Expat passes names and values in turn and ends the list with a null.
    for (int i = 0; attributes[i] != nullptr; i += 2) {
      if (std::strcmp(attributes[i], "lat") == 0) lat = attributes[i + 1];
      if (std::strcmp(attributes[i], "lon") == 0) lon = attributes[i + 1];
    }
    for (const auto& [what, value] : {std::pair{"latitude", lat}, std::pair{"longitude", lon}}) {
      if (value == nullptr) {
        check.problem_ = PointLabel(kind, index, "") + ": its " + what + " is missing";
      } else if (!Whole(value)) {
        // Cut to 40 bytes, so a damaged attribute cannot flood the message.
        const std::string shown = std::string(value).substr(0, 40);
        check.problem_ = PointLabel(kind, index, "") + ": its " + what + " \"" + shown + "\" is not a number";
      }
      if (!check.problem_.empty()) return;
    }
  }
  static void XMLCALL End(void* user, const XML_Char*) {
    auto& check = *static_cast<PositionCheck*>(user);
    if (!check.path_.empty()) check.path_.pop_back();
  }

  // The open elements from the root inwards; the last one is the parent of the next to start.
  std::vector<std::string> path_;
  std::map<std::string, size_t> counts_;
  std::string problem_;
};

// The names of the features of a layer by their FID (routes, tracks).
bool NamesByFid(GDALDataset& dataset, const char* layerName, std::map<GIntBig, std::string>& names,
                std::string& error) {
  OGRLayer* layer = dataset.GetLayerByName(layerName);
  // A file without this layer has no names to give, which is no error.
  if (layer == nullptr) return true;
  size_t index = 0;
  for (auto& feature : *layer) {
    std::string name;
    if (!TextField(*feature, "name", name, std::string(layerName) + " " + std::to_string(++index), error)) return false;
    names[feature->GetFID()] = name;
  }
  return true;
}

// The points of route_points or track_points grouped by their route or track.
template <typename Line>
bool ReadLines(GDALDataset& dataset, const char* pointLayer, const char* lineLayer, const char* fidField,
               const char* kind, size_t& points, std::vector<Line>& lines, std::string& error) {
  // The points carry the fid of their line, while its name is in the line's own layer, so the
  // names are read first.
  std::map<GIntBig, std::string> names;
  if (!NamesByFid(dataset, lineLayer, names, error)) return false;
  OGRLayer* layer = dataset.GetLayerByName(pointLayer);
  if (layer == nullptr) return true;
  // Maps a fid to its place in lines, in order of first appearance: points with fids 0, 0, 1 make
  // two lines, of 2 points and 1. A route or track without points gets no entry.
  std::map<GIntBig, size_t> lineOf;
  size_t index = 0;
  for (auto& feature : *layer) {
    // The count belongs to the caller, so the limit holds for the file as a whole, not for each
    // layer.
    if (++points > kGpxPointLimit) {
      error = "more than " + std::to_string(kGpxPointLimit) + " points";
      return false;
    }
    const int fidIndex = feature->GetFieldIndex(fidField);
    const GIntBig fid = fidIndex >= 0 ? feature->GetFieldAsInteger64(fidIndex) : 0;
    // The size before the insertion is the index the new line will get; for a fid already known,
    // the stored index stays.
    auto [at, added] = lineOf.try_emplace(fid, lines.size());
    if (added) {
      lines.emplace_back();
      lines.back().name = names.count(fid) != 0 ? names[fid] : std::string();
    }
    GpxPoint point;
    if (!ReadPoint(*feature, kind, index++, point, error)) return false;
    lines[at->second].points.push_back(std::move(point));
  }
  return true;
}

}  // namespace

bool ReadGpxFile(const fs::path& path, GpxContents& contents, std::string& error) {
  QuietGdal quiet;
  contents = {};
  // Naming the one driver keeps OGR from opening some other format as if it were GPX.
  const char* const drivers[] = {"GPX", nullptr};
  GdalDataset dataset(
      GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr));
  if (!dataset) {
    error = path.string() + ": not a GPX file OGR reads" + QuietGdal::LastMessageTail();
    return false;
  }
  // Puts the path before the message and returns false, so a check can fail in one statement.
  const auto fail = [&](const std::string& what) {
    error = path.string() + ": " + what;
    return false;
  };
  // Has to come before the layers are read, because OGR would leave out a point without a position
  // and the loss would go unseen.
  if (const std::string problem = PositionCheck::Of(path); !problem.empty()) return fail(problem);
  size_t points = 0;
  if (OGRLayer* layer = dataset->GetLayerByName("waypoints")) {
    for (auto& feature : *layer) {
      if (++points > kGpxPointLimit) return fail("more than " + std::to_string(kGpxPointLimit) + " points");
      GpxPoint point;
      std::string what;
      // The number of waypoints kept so far is also the index of this one, since the first failure
      // ends the read.
      if (!ReadPoint(*feature, "waypoint", contents.waypoints.size(), point, what)) return fail(what);
      contents.waypoints.push_back(std::move(point));
    }
  }
  std::string what;
  if (!ReadLines(*dataset, "route_points", "routes", "route_fid", "route point", points, contents.routes, what) ||
      !ReadLines(*dataset, "track_points", "tracks", "track_fid", "track point", points, contents.tracks, what)) {
    return fail(what);
  }
  // A read that OGR cut short (XML that breaks off) is a damaged file.
  if (CPLGetLastErrorType() >= CE_Failure) return fail(std::string("damaged") + QuietGdal::LastMessageTail());
  return true;
}

namespace {

// Elevation, comment and symbol are set only when present, so an unknown height does not go out as
// 0. SetGeometry copies the point, so a local one is enough.
bool SetPointFields(OGRFeature& feature, const GpxPoint& point) {
  feature.SetField("name", point.name.c_str());
  if (point.elevation) feature.SetField("ele", *point.elevation);
  if (!point.comment.empty()) feature.SetField("cmt", point.comment.c_str());
  if (!point.symbol.empty()) feature.SetField("sym", point.symbol.c_str());
  OGRPoint position(point.longitude, point.latitude);
  return feature.SetGeometry(&position) == OGRERR_NONE;
}

// The points of routes or tracks in their point layer ("route_points",
// "track_points"), each with its line's fid and name ("route_fid",
// "route_name"); a track's in its one segment.
template <typename Line>
bool WriteLinePoints(GDALDataset& dataset, const std::vector<Line>& lines, const std::string& kind) {
  // Without lines no layer is created.
  if (lines.empty()) return true;
  OGRLayer* layer = dataset.CreateLayer((kind + "_points").c_str(), nullptr, wkbPoint, nullptr);
  if (layer == nullptr) return false;
  const std::string fid = kind + "_fid", name = kind + "_name", segment = kind + "_seg_id";
  // The segment field is looked up in the layer's definition, so the same code serves routes and
  // tracks: where it is absent the index is negative and the field is skipped.
  const bool segmented = layer->GetLayerDefn()->GetFieldIndex(segment.c_str()) >= 0;
  for (size_t l = 0; l < lines.size(); ++l) {
    for (const GpxPoint& point : lines[l].points) {
      OGRFeature feature(layer->GetLayerDefn());
      // The line's position in the vector serves as its fid, and ReadLines groups by the same
      // field, so the grouping survives writing and reading back.
      feature.SetField(fid.c_str(), static_cast<GIntBig>(l));
      if (segmented) feature.SetField(segment.c_str(), 0);
      feature.SetField(name.c_str(), lines[l].name.c_str());
      if (!SetPointFields(feature, point) || layer->CreateFeature(&feature) != OGRERR_NONE) return false;
    }
  }
  return true;
}

// The order matters: a GPX document holds its waypoints before its routes and its routes before
// its tracks.
bool WriteLayers(GDALDataset& dataset, const GpxContents& contents) {
  if (!contents.waypoints.empty()) {
    OGRLayer* layer = dataset.CreateLayer("waypoints", nullptr, wkbPoint, nullptr);
    if (layer == nullptr) return false;
    for (const GpxPoint& point : contents.waypoints) {
      OGRFeature feature(layer->GetLayerDefn());
      if (!SetPointFields(feature, point) || layer->CreateFeature(&feature) != OGRERR_NONE) return false;
    }
  }
  // Route and track points go to their point layers in order; a change of
  // route_fid (track_fid) starts the next route (track).
  return WriteLinePoints(dataset, contents.routes, "route") && WriteLinePoints(dataset, contents.tracks, "track");
}

}  // namespace

bool WriteGpxFile(const fs::path& path, const GpxContents& contents, std::string& error) {
  QuietGdal quiet;
  std::error_code code;
  // Looks at the link itself, not its target, so a dangling symbolic link also counts as existing
  // and is not replaced.
  if (fs::exists(fs::symlink_status(path, code))) {
    error = path.string() + " exists already; give a new file name";
    return false;
  }
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPX");
  if (driver == nullptr) {
    error = "OGR has no GPX driver";
    return false;
  }
  PendingFile file(path);
  // The list must end with a null. The cast is there because Create takes a pointer to non-const
  // strings.
  const char* const options[] = {"GPX_USE_EXTENSIONS=NO", nullptr};
  GdalDataset dataset(driver->Create(file.Path().c_str(), 0, 0, 0, GDT_Unknown, const_cast<char**>(options)));
  if (!dataset) {
    error = "cannot write " + path.string() + QuietGdal::LastMessageTail();
    return false;
  }
  const bool written = WriteLayers(*dataset, contents);
  // Closing the dataset writes out what is still buffered, so it must come before both the error
  // check and the commit. An error during the close shows up only in GDAL's last error, which is
  // why that is tested besides written.
  dataset.reset();
  if (!written || CPLGetLastErrorType() >= CE_Failure) {
    error = "cannot write " + path.string() + QuietGdal::LastMessageTail();
    return false;
  }
  // The file is put in place only if the commit succeeds; either step sets the error itself.
  return file.Commit(error) && file.PutInPlace(PendingFile::Placing::kNew, error);
}

}  // namespace ostrel::desktop
