// Exports a job file to the desktop GIS formats through GDAL/OGR.
//
//   job_export JOB.QVJ OUT [--format GPKG|GeoJSON|"ESRI Shapefile"|CSV|KML]
//
// The format follows OUT's extension (.gpkg, .geojson, .shp, .csv, .kml)
// unless --format names it; GeoPackage by default. GeoJSON, Shapefile and
// CSV hold one layer a file: OUT is then a folder of one file per feature
// type. The job is read with the program's own job loader; a job it refuses,
// or whose reading stops before the end of the file, gives an error and no
// output. Prints what it wrote: the features of each type.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "desktop/export/exported_job.h"
#include "desktop/export/ogr_job_writer.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: job_export JOB.QVJ OUT [--format GPKG|GeoJSON|\"ESRI Shapefile\"|CSV|KML]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ostrel::desktop;
  std::string job, out, formatName;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--format") == 0) {
      if (++i >= argc) return Usage();
      formatName = argv[i];
    } else if (std::strncmp(argv[i], "--format=", 9) == 0) {
      formatName = argv[i] + 9;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      return Usage();
    } else if (job.empty()) {
      job = argv[i];
    } else if (out.empty()) {
      out = argv[i];
    } else {
      return Usage();
    }
  }
  if (job.empty() || out.empty()) return Usage();
  ExportFormat format = ExportFormatOfPath(out);
  if (!formatName.empty()) {
    auto named = ExportFormatNamed(formatName);
    if (!named) {
      std::fprintf(stderr, "job_export: unknown format \"%s\"\n", formatName.c_str());
      return Usage();
    }
    format = *named;
  }

  std::string error;
  ExportedJob exported;
  if (!exported.Read(job, error)) {
    std::fprintf(stderr, "job_export: %s\n", error.c_str());
    return 1;
  }
  ExportReport report;
  if (!WriteJobExport(exported, out, format, report, error)) {
    std::fprintf(stderr, "job_export: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s (%s%s):\n", out.c_str(), ExportFormatName(format),
              ExportFormatIsFolder(format) ? ", a file per layer" : "");
  int total = 0;
  for (const ExportedLayer& layer : report.layers) {
    std::printf("  %s: %d %s (feature type \"%s\")\n", layer.layer.c_str(), layer.features, layer.kind.c_str(),
                layer.typeName.c_str());
    total += layer.features;
  }
  std::printf("  %d features in %zu layers\n", total, report.layers.size());
  if (report.leftOut > 0) {
    std::printf("  %d features left out: their geometry does not fit their type\n", report.leftOut);
  }
  return 0;
}
