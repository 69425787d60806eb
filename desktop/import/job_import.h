// A GIS layer set to the device: the feature library "NAME.QVF" with a
// feature type per layer, and the real-time job "NAME.QVJ" made from it,
// holding the layers' features as logged features of their types (the
// device draws them and reopens them as it reopens its own, "Updated"), on
// the internal storage of a device root. Everything the source brings
// beyond the device's model travels in the job for job_export
// (desktop/export/job_origin.h).
//
// The source is read and checked whole first (import_source.h); nothing is
// written when it passes a limit. The job is written under a temporary
// name, loaded back with the device's own loader, and only then put in
// place beside its library; an existing job or library of the name is
// never replaced.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::desktop {

struct ImportOptions {
  std::string jobName;              // empty: from the source's name
  std::vector<std::string> layers;  // empty: every layer
  bool open = false;                // the job to open at the next start
};

struct ImportedType {
  std::string typeName;  // UTF-8
  std::string layer;     // the source's
  std::string kind;      // "point", "line", "area"
  int attributes = 0;
  int hidden = 0;  // fields carried unseen
  int features = 0;
};

struct ImportReport {
  std::string jobName;
  std::filesystem::path jobFile;
  std::filesystem::path libraryFile;
  std::vector<ImportedType> types;
  std::vector<std::string> shortened;
  std::vector<std::string> notes;
};

// The job name of a source: its name's (a database's name for a
// connection) letters and digits, in capitals, at most eight ("IMPORT"
// when none).
std::string JobNameOfSource(const std::filesystem::path& source);

// Imports the source into the device root. False with the error when
// nothing was written. `sourceEncoding` is that of the source's texts
// that are not UTF-8 where it names none (a Shapefile without .cpg);
// empty: Windows-1252.
bool ImportJob(const std::filesystem::path& source, const std::filesystem::path& root, const ImportOptions& options,
               ImportReport& report, std::string& error, const std::string& sourceEncoding = "");

}  // namespace ostrel::desktop
