// A GIS layer set read for the device through GDAL/OGR (GeoPackage,
// Shapefile, GeoJSON, KML, CSV with geometry, GML, FlatGeobuf, a file
// geodatabase, MapInfo, SpatiaLite, GPX, and a PostgreSQL database with
// PostGIS named by a "PG:" connection, read in one snapshot; no other of
// OGR's drivers):
// a feature type per layer with attribute definitions from its fields, and
// its features with their values and geometry in the job's WGS 84 vertex
// units. Everything the device cannot take is found here, before anything
// is written: a limit passed is an error naming what and where.
//
// Layers: points, lines or areas by the layer's geometry type (a layer of
// no declared type takes the one its features share; a layer mixing them
// is refused; a table without geometry is left out and told). A multi-
// point is drawn at its first point, multi-lines and multi-areas as parts,
// an area's holes as parts of their own; heights (Z) and measures (M) are
// not shown on the device. The source's own geometry is kept beside each
// feature (job_origin.h) and is what the export writes back for a feature
// whose geometry the field did not change.
//
// Fields: a text attribute (its width, up to what the device's entry takes)
// for texts, dates and times (OGR's text form); a numeric attribute for
// integers and reals (decimals from the field's precision or its values,
// the range from a range domain or the kind); a menu for a field with a
// coded-value domain (its descriptions, in the domain's order); binary and
// list fields are carried beside the feature, unseen on the device.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "desktop/export/job_origin.h"
#include "gis/job/feature_type_records.h"
#include "gis/job/geometry_records.h"

namespace ostrel::desktop {

// The device's limits the import holds to.
struct ImportLimits {
  // Rows of the New Feature list and of a menu, attributes of a feature.
  static constexpr size_t kMostLayers = 1015;
  static constexpr size_t kMostFields = 1015;
  static constexpr size_t kMostMenuItems = 1015;
  // The entry array holds 65534; a session adds up to 1000 more.
  static constexpr size_t kMostFeatures = 64534;
  // A text of a record holds at most 32767 bytes; what a value takes
  // beside its own bytes in a record is kept within that.
  static constexpr size_t kMostValueBytes = 30000;
  // Of a menu item's text, the choice list shows 79 characters.
  static constexpr size_t kMenuItemLength = 79;
  // The text entry takes 119 characters.
  static constexpr size_t kMostTextLength = 119;
  // Vertices of one line or area part, as the device keeps its own.
  static constexpr size_t kPartVertices = 1000;
};

// A value as the job holds it: none (null), a text (Windows-1252), a
// number, or a menu item's index.
using ImportValue = std::variant<std::monostate, std::string, double, int32_t>;

struct ImportField {
  OriginField origin;
  std::string attributeName;  // Windows-1252, within the device's length
  // The device's definition.
  uint16_t maxLength = 20;
  uint16_t decimals = 0;
  double minimum = -999999999.0;
  double maximum = 999999999.0;
  std::optional<double> defaultNumber;
  std::optional<std::string> defaultText;  // Windows-1252
  int32_t defaultItem = -1;
  std::vector<std::string> items;  // Windows-1252
};

struct ImportFeature {
  FeatureOrigin origin;
  std::vector<ImportValue> values;  // one per field, hidden ones as none
  // Parts in vertex units; empty: no geometry.
  std::vector<std::vector<Vertex>> parts;
};

struct ImportLayer {
  OriginLayer origin;
  std::string typeName;  // Windows-1252, within the device's length
  FeatureGeometryKind kind = kFeaturePoint;
  std::vector<ImportField> fields;
  std::vector<ImportFeature> features;
};

struct ImportSource {
  std::string driver;
  // This import's own key (job_origin.h), drawn by ImportJob.
  std::string importKey;
  std::vector<ImportLayer> layers;
  // What was shortened or changed to fit the device ("layer ... -> ..."),
  // and what the user should know (a layer left out, heights not shown).
  std::vector<std::string> shortened;
  std::vector<std::string> notes;
};

// Reads the layers named (all when none) of the source. False with the
// error (naming the layer, field or feature) when the source cannot be
// read or passes a limit. Texts are UTF-8 as they come: a Shapefile that
// names no encoding (no .cpg, no code page in its .dbf) and holds bytes
// that are not UTF-8 is read in `encoding` (empty: Windows-1252, which
// holds Latin-1's letters), and so is any other text that is not UTF-8;
// each with a note.
bool ReadImportSource(const std::filesystem::path& source, const std::vector<std::string>& layerNames,
                      ImportSource& out, std::string& error, const std::string& encoding = "");

// What the job carries of the source's layers for the export
// (job_origin.h), with the source as given (a connection's password
// masked: the job goes to the field).
JobOrigin OriginOfSource(const ImportSource& source, const std::filesystem::path& path);

// Windows-1252 of a UTF-8 text, '?' for a character it lacks; `lossy` set
// when any was replaced (or the text was not UTF-8).
std::string ToDeviceText(std::string_view utf8, bool& lossy);
// A name within n characters of Windows-1252, unlike those in `used`
// (compared without case): cut, and "~2", "~3"... when needed.
std::string FitName(const std::string& deviceText, size_t n, std::vector<std::string>& used);

}  // namespace ostrel::desktop
