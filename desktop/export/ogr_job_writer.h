// Writes a job read for export (exported_job.h) through GDAL/OGR: a layer
// per feature type (points, lines, areas; grid points as points) in WGS 84
// (EPSG:4326, longitude first), each feature with its entry number, its
// parent when nested, its GPS time, the quality of its positions, its offset
// (applied to the geometry, feature_offsets.h), its length and area where it
// has them, and every attribute as a typed field.
//
// A job made by job_import is written back in its source's shape: each
// layer under its source name, in its coordinate system and geometry type,
// with the source's fields (names, kinds, widths, defaults, coded-value
// domains with their codes) first, then src_fid (the feature's fid in the
// source; none for a feature logged in the field) and changed (1 when the
// field changed a carried feature's values or geometry, 0 when not), then
// the fields above. A carried feature keeps its source fid as its own
// where the format keeps fids (GeoPackage), its source values where the
// field left them (nulls, texts beyond the device's code page, fields the
// device has no attribute for) and its source geometry where the field did
// not log it again; carried features come first.
//
// GeoPackage and KML hold every layer in one file; GeoJSON, ESRI Shapefile
// and CSV hold one layer a file, so for them the output is a folder of one
// file per layer, or one file when OUT names one (x.csv) and the job has
// one layer. Everything is written under a temporary name beside the output
// (part_files.h) and renamed into place at the end: a failed export leaves
// nothing, and an old output stays until the new one is whole.
//
// A folder output never removes what the export did not write: it goes
// into a new folder, an empty one, or one that holds nothing but an
// earlier export's files, which its manifest (kExportManifestName) lists.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/export/exported_job.h"

namespace ostrel::desktop {

enum class ExportFormat { kGpkg, kGeoJson, kShapefile, kCsv, kKml };

// A format by its name as --format takes it (GDAL's driver names: "GPKG",
// "GeoJSON", "ESRI Shapefile", "CSV", "KML"; case does not matter).
std::optional<ExportFormat> ExportFormatNamed(std::string_view name);
// The format OUT's extension names (.gpkg, .geojson or .json, .shp, .csv,
// .kml); GeoPackage for any other.
ExportFormat ExportFormatOfPath(const std::filesystem::path& out);
const char* ExportFormatName(ExportFormat format);
// The format writes a folder of one file per layer.
bool ExportFormatIsFolder(ExportFormat format);

// The file a folder output holds beside its layers' files: its first line
// is kExportManifestFirstLine, then comment lines ('#'), then the name of
// each file of the export, one a line.
inline constexpr const char* kExportManifestName = "job_export_files.txt";
inline constexpr const char* kExportManifestFirstLine = "# job_export: the files of this export, one a line.";

// OUT names one file of a per-layer format (its extension is the format's:
// .geojson or .json, .csv, .shp): the export is then that one file, for a
// job of one layer.
bool ExportNamesOneFile(const std::filesystem::path& out, ExportFormat format);

struct ExportedLayer {
  std::string layer;     // the layer's name (a file's stem in a folder format)
  std::string typeName;  // the feature type's name in the job
  std::string kind;      // "point", "line", "area", "grid point" (one feature's)
  int features = 0;
};

struct ExportReport {
  std::vector<ExportedLayer> layers;
  // Features left out: of a type whose geometry kind is unknown, or whose
  // geometry does not fit their type's kind (a damaged job).
  int leftOut = 0;
  // What the user must know to merge the export back: a mark of the round
  // trip named otherwise (the layer has a field of its name), a value the
  // crew typed that the source's field cannot take. One a line.
  std::vector<std::string> notes;
};

// The layer name of a feature type: the name with every character other
// than a letter, a digit, '-' and '_' made '_' ("type<N>" when empty), and
// a number added when two types would get one name (without case).
std::vector<std::string> ExportLayerNames(const JobDocument& document);
// For a job made by job_import, a type's layer is named as its source
// layer: exactly in a format of one file, made a plain file name (as above)
// in a folder format.
std::vector<std::string> ExportLayerNames(const JobDocument& document, const JobOrigin* origin, bool fileNames);

// Registers GDAL's drivers of the export's formats and no other, when GDAL
// has none yet (a tool's start; a process that registered every driver
// keeps them).
void RegisterExportDrivers();

// Writes the export to OUT. False with the error in `error` (naming OUT,
// never a temporary name) when nothing was written: OUT's folder missing,
// OUT the job file itself, a folder OUT that holds what an export did not
// write, a one-file OUT for a job of another number of layers, or a
// failure while writing (the disk full, ...). What earlier runs that were
// killed left beside OUT is removed first.
bool WriteJobExport(const ExportedJob& job, const std::filesystem::path& out, ExportFormat format,
                    ExportReport& report, std::string& error);

}  // namespace ostrel::desktop
