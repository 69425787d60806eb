// Where an export is written: OUT checked before anything is written, and a
// folder output's manifest (kExportManifestName) and its putting in place.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "desktop/export/exported_job.h"
#include "desktop/export/ogr_job_writer.h"

namespace ostrel::desktop {

// The names an export writes under and the name the user gave: GDAL's
// messages name the first, the export's the second.
struct OutputNames {
  std::filesystem::path part;  // the temporary file or folder
  std::filesystem::path out;   // OUT as given

  // A message of GDAL's as the user should read it: OUT for the temporary
  // name, no SQL statement (the GeoPackage driver quotes the one that
  // failed), and a full disk said so.
  std::string Plain(std::string message) const;
  // No room was left for the output: its disk is full, or a file reached
  // the file size limit (ulimit -f).
  bool Full() const;
  // "cannot write OUT", what failed, and the reason: GDAL's last message,
  // or the disk being full.
  std::string Failure(const std::string& what = {}) const;
};

// Whether OUT may be written: its folder there, not the job itself, a one-
// file format for one layer, not a folder where a file goes, and a folder
// output's folder holding nothing an export did not write. `shown` is OUT as
// the user gave it; `exists` tells whether OUT is there.
bool CheckExportOutput(const ExportedJob& job, const std::filesystem::path& out, const std::string& shown,
                       ExportFormat format, bool& exists, std::string& error);

// What a folder holds beside an earlier export's files (those its manifest
// lists), named for the user ("photos/" a folder): empty when nothing.
std::vector<std::string> ForeignContents(const std::filesystem::path& folder);

// The manifest of a finished folder output: every file in it; false with
// the reason in `failure`.
bool WriteManifest(const std::filesystem::path& folder, std::string& failure);

// The first three names, and how many more.
std::string ListedExportNames(const std::vector<std::string>& names);

// A file system error as the export's messages give it.
std::string ExportErrorText(const std::error_code& ec);

}  // namespace ostrel::desktop
