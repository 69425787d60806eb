// Exports a job file to the desktop GIS formats through GDAL/OGR.
//
//   job_export JOB.QVJ OUT [--format GPKG|GeoJSON|"ESRI Shapefile"|CSV|KML] [--partial]
//   job_export --help
//
// The format follows OUT's extension (.gpkg, .geojson, .shp, .csv, .kml)
// unless --format names it; GeoPackage by default. GeoJSON, Shapefile and
// CSV hold one layer a file: OUT is then a folder of one file per feature
// type, or that one file for a job of one type when OUT has the format's
// extension. The job is read with the program's own job loader; a job it
// refuses gives an error and no output, and so does a job that does not
// hold what its header and records promise, unless --partial asks for what
// it holds. Prints what it wrote: the features of each type.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "desktop/common/counted_words.h"
#include "desktop/common/large_pages.h"
#include "desktop/common/tool_command_line.h"
#include "desktop/export/exported_job.h"
#include "desktop/export/ogr_job_writer.h"

namespace {

using ostrel::desktop::ToolHelp;
using ostrel::desktop::ToolOption;

// The exit statuses.
constexpr int kWritten = 0;
constexpr int kNothingWritten = 1;
constexpr int kWrittenIncomplete = 3;

constexpr const char* kUsage[] = {"JOB.QVJ OUT [--format GPKG|GeoJSON|\"ESRI Shapefile\"|CSV|KML] [--partial]"};
constexpr ToolOption kOptions[] = {
    {"--format", "FORMAT", "GPKG, GeoJSON, \"ESRI Shapefile\", CSV or KML"},
    {"--partial", nullptr,
     "write a job that does not hold what its header and records\n"
     "promise (cut short, or a damaged record) as far as it goes,\n"
     "and say what is missing"},
};
const std::string kWrites = std::string(
    "OUT: a layer per feature type, in WGS 84, each feature with its time, the\n"
    "quality of its positions, its offset (applied), length, area and attributes:\n"
    "- GPKG (.gpkg, or any other name): one GeoPackage file;\n"
    "- KML (.kml): one KML file;\n"
    "- GeoJSON (.geojson, .json), \"ESRI Shapefile\" (.shp), CSV (.csv): a file per\n"
    "  layer in the folder OUT: a new folder, an empty one, or one an earlier\n"
    "  export wrote (known by the list of its files, ") + ostrel::desktop::kExportManifestName + "); any\n"
    "  other folder is refused. When OUT ends in the format's extension, the one\n"
    "  file of a job of one feature type.\n"
    "The format follows OUT's extension unless --format names it. OUT is written\n"
    "under a hidden temporary name beside it and put in place when whole; what a\n"
    "killed run left beside it is removed.";
const ToolHelp kHelp{
    "job_export",
    "a job file of the data collector to the desktop GIS formats (GDAL/OGR).",
    kUsage,
    "JOB.QVJ, a job file as the device writes it (it is not changed), opened\n"
    "once and read with the program's own job loader.",
    kWrites.c_str(),
    kOptions,
    "0 written; 1 nothing written (the message says why: among\n"
    "others an incomplete job without --partial); 2 a wrong command line;\n"
    "3 written with --partial from an incomplete job.",
    "Prints what it wrote: the features of each type."};

using ostrel::desktop::Counted;

std::string Missing(const std::vector<std::string>& missing) {
  std::string text;
  for (const std::string& part : missing) text += "\n  - " + part;
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  ostrel::desktop::CatchFileSizeSignal();
  using namespace ostrel::desktop;
  ostrel::desktop::ToolCommandLine command;
  if (!command.Read(argc, argv, kHelp, 2, 2)) return command.ExitStatus();
  const std::string job = command.Operands()[0], out = command.Operands()[1];
  const bool partial = command.Has("--partial");
  ExportFormat format = ExportFormatOfPath(out);
  if (const std::optional<std::string> formatName = command.Value("--format")) {
    auto named = ExportFormatNamed(*formatName);
    if (!named) return WrongCommandLine(kHelp, "unknown format \"" + *formatName + "\"");
    format = *named;
  }

  // The job read and its features written take tens of megabytes of heap
  // for a job of tens of thousands of features: four times the job's size
  // and 64 MB more.
  std::error_code ignored;
  const uintmax_t jobBytes = std::filesystem::file_size(job, ignored);
  UseLargePagesForHeap(size_t(64 << 20) + size_t(std::min<uintmax_t>(ignored ? 0 : jobBytes, 96 << 20)) * 4);
  RegisterExportDrivers();
  std::string error;
  // Held to the end and given back with the process: a job's tens of
  // thousands of features are not freed one by one on the way out.
  static ExportedJob* const held = new ExportedJob;
  ExportedJob& exported = *held;
  if (!exported.Read(job, error)) {
    std::fprintf(stderr, "job_export: %s\n", error.c_str());
    return kNothingWritten;
  }
  const std::vector<std::string>& missing = exported.Missing();
  if (!missing.empty() && !partial) {
    std::fprintf(stderr,
                 "job_export: %s is incomplete, nothing written:%s\n"
                 "  (--partial writes what it holds)\n",
                 job.c_str(), Missing(missing).c_str());
    return kNothingWritten;
  }
  ExportReport report;
  if (!WriteJobExport(exported, out, format, report, error)) {
    std::fprintf(stderr, "job_export: %s\n", error.c_str());
    return kNothingWritten;
  }
  const char* shape = !ExportFormatIsFolder(format) ? ""
                      : ExportNamesOneFile(out, format) ? ", one layer"
                                                        : ", a file per layer";
  std::printf("%s (%s%s):\n", out.c_str(), ExportFormatName(format), shape);
  int total = 0;
  for (const ExportedLayer& layer : report.layers) {
    std::string kinds = layer.kind + "s";
    std::printf("  %s: %s (feature type \"%s\")\n", layer.layer.c_str(),
                Counted(layer.features, layer.kind.c_str(), kinds.c_str()).c_str(), layer.typeName.c_str());
    total += layer.features;
  }
  std::printf("  %s in %s\n", Counted(total, "feature", "features").c_str(),
              Counted(long(report.layers.size()), "layer", "layers").c_str());
  if (report.leftOut > 0) {
    std::printf("  %s left out: %s\n", Counted(report.leftOut, "feature", "features").c_str(),
                report.leftOut == 1 ? "its geometry does not fit its type" : "their geometry does not fit their type");
  }
  for (const std::string& note : report.notes) std::printf("  note: %s\n", note.c_str());
  if (!missing.empty()) {
    std::fprintf(stderr, "job_export: %s is incomplete; written what it holds:%s\n", job.c_str(),
                 Missing(missing).c_str());
    return kWrittenIncomplete;
  }
  return kWritten;
}
