// Brings a GIS layer set to the device as a feature library and a job.
//
//   job_import SOURCE ROOT [--job NAME] [--layers A,B,...] [--open]
//              [--source-encoding NAME]
//   job_import --refresh SOURCE ROOT --job NAME
//   job_import --help
//
// SOURCE is anything GDAL/OGR reads as vector layers (GeoPackage,
// Shapefile, GeoJSON, KML, CSV with lon/lat or WKT columns..., a PostGIS
// database as "PG:..."). ROOT is a
// device root (as make_demo_root makes). Writes, on its internal storage,
// NAME.QVF (a feature type per layer, attributes from the fields) and
// NAME.QVJ (the layers' features, as logged features of their types, with
// what job_export needs to write the crew's work back into the layers).
// Prints what it made, what it shortened, and what the user should know.
// With --refresh, brings what the office changed in SOURCE since into the
// job NAME (desktop/import/job_refresh.h) and prints what it brought and
// what stays the crew's.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/common/split_fields.h"
#include "desktop/common/tool_command_line.h"
#include "desktop/import/job_import.h"
#include "desktop/import/job_refresh.h"
#include "session/session_hooks.h"

namespace {

using ostrel::desktop::ToolHelp;
using ostrel::desktop::ToolOption;

constexpr int kWritten = 0;
constexpr int kNothingWritten = 1;

constexpr const char* kUsage[] = {"SOURCE ROOT [--job NAME] [--layers A,B,...] [--open]\n"
                                  "                  [--source-encoding NAME]",
                                  "--refresh SOURCE ROOT --job NAME"};
constexpr ToolOption kOptions[] = {
    {"--job", "NAME", "the job's name: one to eight letters and digits (default:\nfrom SOURCE's name)"},
    {"--layers", "A,B", "only these layers, in this order (default: all)"},
    {"--open", nullptr,
     "name the job in ROOT's MEMORY.DAT as the one to open at\n"
     "the next start, as make_demo_root --job does (refused while\n"
     "the program runs on ROOT)"},
    {"--source-encoding", "NAME",
     "the encoding of texts in SOURCE that are not UTF-8 where\n"
     "SOURCE names none (a Shapefile without .cpg): ISO-8859-1,\n"
     "CP850... (default: Windows-1252, which holds Latin-1's letters)"},
    {"--refresh", nullptr,
     "bring into the job NAME what the office changed, added or\n"
     "deleted in SOURCE since the import (or the last refresh),\n"
     "keeping all the crew did: a value both changed stays the\n"
     "crew's and is listed, as is a feature the office deleted\n"
     "and the crew changed"},
};
constexpr ToolHelp kHelp{
    "job_import",
    "a GIS layer set to the data collector as its forms and plan.",
    kUsage,
    "SOURCE, read through GDAL/OGR (GeoPackage, Shapefile, GeoJSON, KML, CSV with\n"
    "lon/lat or WKT columns, or anything else OGR reads as layers; or a PostGIS\n"
    "database as \"PG:host=... dbname=... user=...\", read in one snapshot, its\n"
    "password never shown; it is not changed), and with --open ROOT's\n"
    "MEMORY.DAT.",
    "two files into the internal storage (DaVadero) of the device root ROOT:\n"
    "  NAME.QVF  a feature library: a feature type per layer (points, lines or\n"
    "            areas by the layer's geometry), an attribute per field: texts,\n"
    "            dates and times as text attributes of their width, numbers with\n"
    "            their decimals and range, a field with a coded-value domain as\n"
    "            a menu of the codes' descriptions; defaults where the source\n"
    "            has them. Binary and list fields ride along unseen.\n"
    "  NAME.QVJ  a job of that library holding the layers' features, drawn on\n"
    "            the map and reopened as the device reopens its own features;\n"
    "            job_merge takes the crew's work from it back into SOURCE,\n"
    "            three ways with conflicts listed; job_export writes the\n"
    "            layers out with their names, fields and codes, each feature\n"
    "            with its source fid (src_fid) and whether the field changed\n"
    "            it (changed) (docs/running.md, \"The team's day\").\n"
    "With --open, ROOT's MEMORY.DAT names the job to open at the next start.\n"
    "With --refresh, NAME.QVJ again, written under a temporary name and put\n"
    "in place when whole; nothing when it has everything already.",
    kOptions,
    "0 written; 1 nothing written (the message says why);\n2 a wrong command line.",
    "Names longer than the device keeps (20 characters a feature type, 10 an\n"
    "attribute, 79 a menu item) are shortened, none two alike, and listed.\n"
    "Everything is checked before anything is written: layers, fields, menu\n"
    "entries and features beyond the device's counts, coordinates that are no\n"
    "WGS 84 position, values too long for the job give a message naming the\n"
    "layer, field or feature, and nothing is written. The job is written under\n"
    "a temporary name and put in place when the device's loader takes it; an\n"
    "existing NAME.QVJ or NAME.QVF is never replaced."};

}  // namespace

int main(int argc, char** argv) {
  ostrel::desktop::CatchFileSizeSignal();
  using namespace ostrel::desktop;
  ostrel::desktop::ToolCommandLine command;
  if (!command.Read(argc, argv, kHelp, 2, 2)) return command.ExitStatus();
  const std::string source = command.Operands()[0], root = command.Operands()[1];
  ImportOptions options;
  options.jobName = command.Value("--job").value_or("");
  if (const std::optional<std::string> layers = command.Value("--layers")) {
    for (std::string_view layer : SplitFields(*layers, ',')) options.layers.emplace_back(layer);
  }
  options.open = command.Has("--open");
  const std::string encoding = command.Value("--source-encoding").value_or("");
  if (!ostrel::InstallSessionHooks()) return kNothingWritten;
  if (command.Has("--refresh")) {
    if (options.jobName.empty() || options.open || !options.layers.empty()) {
      return WrongCommandLine(kHelp, "--refresh takes the job's name (--job NAME) and neither --layers nor --open");
    }
    RefreshReport refreshed;
    std::string error;
    if (!RefreshJob(source, root, options.jobName, refreshed, error)) {
      std::fprintf(stderr, "job_import: %s\n", error.c_str());
      return kNothingWritten;
    }
    std::printf("%s %s:\n", refreshed.jobFile.c_str(), refreshed.written ? "refreshed" : "has everything already");
    for (const RefreshedLayer& layer : refreshed.layers) {
      std::printf("  %s: %d updated, %d added, %d removed\n", layer.layer.c_str(), layer.updated, layer.added,
                  layer.removed);
    }
    if (!refreshed.kept.empty()) std::printf("The crew's work kept against the office's:\n");
    for (const std::string& line : refreshed.kept) std::printf("  %s\n", line.c_str());
    return kWritten;
  }
  ImportReport report;
  std::string error;
  if (!ImportJob(source, root, options, report, error, encoding)) {
    std::fprintf(stderr, "job_import: %s\n", error.c_str());
    return kNothingWritten;
  }
  std::printf("%s and %s (job %s):\n", report.libraryFile.c_str(), report.jobFile.c_str(), report.jobName.c_str());
  for (const ImportedType& type : report.types) {
    std::printf("  %s: %d %s%s from layer \"%s\", %d attributes", type.typeName.c_str(), type.features,
                type.kind.c_str(), type.features == 1 ? "" : "s", type.layer.c_str(), type.attributes);
    if (type.hidden > 0) std::printf(", %d fields carried unseen", type.hidden);
    std::printf("\n");
  }
  if (!report.shortened.empty()) std::printf("Shortened to fit the device:\n");
  for (const std::string& line : report.shortened) std::printf("  %s\n", line.c_str());
  if (!report.notes.empty()) std::printf("Notes:\n");
  for (const std::string& line : report.notes) std::printf("  %s\n", line.c_str());
  if (options.open) std::printf("The program opens %s at its next start.\n", report.jobFile.filename().c_str());
  return kWritten;
}
