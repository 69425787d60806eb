#include "desktop/import/job_import.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <optional>
#include <system_error>

#include "desktop/common/code_page_names.h"
#include "desktop/common/database_source.h"
#include "desktop/common/part_files.h"
#include "desktop/common/tool_command_line.h"
#include "desktop/export/job_origin.h"
#include "desktop/import/import_source.h"
#include "desktop/import/imported_records.h"
#include "frame/settings/settings_store.h"
#include "gis/job/attribute_values.h"
#include "gis/job/job_document.h"
#include "gis/job/job_record_io.h"
#include "gis/job/record_memory.h"
#include "session/device_session.h"
#include "session/job_files.h"

namespace ostrel::desktop {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<AttributeDefinition> Definition(const ImportField& field) {
  switch (field.origin.carried) {
    case OriginCarried::kMenu: {
      auto menu = std::make_unique<MenuAttributeDefinition>();
      for (const std::string& item : field.items) menu->AddItem(item);
      menu->defaultIndex = field.defaultItem;
      menu->SetName(field.attributeName);
      return menu;
    }
    case OriginCarried::kNumber: {
      auto number = std::make_unique<NumericAttributeDefinition>();
      number->decimals = field.decimals;
      number->minimum = field.minimum;
      number->maximum = field.maximum;
      number->defaultValue = field.defaultNumber.value_or(0.0);
      number->SetName(field.attributeName);
      return number;
    }
    default: {
      auto text = std::make_unique<TextAttributeDefinition>();
      text->maxLength = field.maxLength;
      text->defaultText = field.defaultText.value_or("");
      text->SetName(field.attributeName);
      return text;
    }
  }
}

// The library's feature types: one a layer, with its attribute definitions.
void BuildTypes(const ImportSource& source, JobDocument& document) {
  for (const ImportLayer& layer : source.layers) {
    auto type = std::make_unique<FeatureTypeRecord>();
    type->SetName(layer.typeName);
    type->geometryKind = layer.kind;
    if (layer.kind == kFeatureArea) type->lineWidth = 2;
    for (const ImportField& field : layer.fields) {
      if (field.origin.definition >= 0) type->definitions.Append(Definition(field));
    }
    document.featureTypes.Append(std::move(type));
  }
}

// The job's records after the document's: the import's layer records, then
// every feature.
bool WriteFeatures(const JobDocument& document, const ImportSource& source, const fs::path& path,
                   JobFileStream& stream) {
  bool written = true;
  for (const std::string& text : OriginLayerTexts(OriginOfSource(source, path))) written = written && WriteTagged(text, stream);
  uint16_t id = 0;
  for (size_t t = 0; t < source.layers.size() && written; ++t) {
    for (const ImportFeature& feature : source.layers[t].features) {
      written = written && WriteFeature(document, source.layers[t], uint16_t(t), id++, feature, stream);
    }
  }
  return written;
}

void Summarise(const ImportSource& source, ImportReport& report) {
  for (const ImportLayer& layer : source.layers) {
    ImportedType type{Utf8OfCodePage(layer.typeName), layer.origin.name,
                      layer.kind == kFeaturePoint ? "point" : layer.kind == kFeatureLine ? "line" : "area", 0, 0,
                      int(layer.features.size())};
    for (const ImportField& field : layer.fields) {
      if (field.origin.carried == OriginCarried::kDriverDefault) continue;
      (field.origin.carried == OriginCarried::kHidden ? type.hidden : type.attributes) += 1;
    }
    report.types.push_back(type);
  }
  report.shortened.insert(report.shortened.end(), source.shortened.begin(), source.shortened.end());
  report.notes = source.notes;
}

// Why a file could not be written, from errno as the write left it.
std::string WriteFailure(int writeErrno, const fs::path& file) {
  if (DiskIsFull(writeErrno, file.parent_path())) return "the disk is full";
  return writeErrno != 0 ? std::strerror(writeErrno) : "the folder is not writable";
}

// Writes the job NAME.QVJ under a temporary name, checks that the device
// loads it, writes its library NAME.QVF and puts the job in place; false
// with the reason in `error`, nothing of the job left.
bool WriteJobAndLibrary(const ImportSource& imported, const fs::path& source, const std::string& name,
                        const fs::path& jobPath, const fs::path& libraryPath, std::string& error) {
  JobDocument document;
  document.Clear();
  BuildTypes(imported, document);
  document.SetName(name);
  document.jobKind = kJobKindRealTime;
  // The document holds its features' entries when the job is written: the
  // header's entry count lets the device's loader reserve them at once
  // (grown a thousand at a time, the reservations alone would take the
  // job memory of some 28,000 features).
  size_t features = 0, total = 0;
  for (const ImportLayer& layer : imported.layers) total += layer.features.size();
  document.entries.Reserve(uint16_t(std::min<size_t>(total, kGrowableArrayMaxCount)));  // at once, not by steps
  for (uint16_t t = 0; t < imported.layers.size(); ++t) {
    for (size_t i = 0; i < imported.layers[t].features.size(); ++i, ++features) {
      FeatureEntry entry;
      entry.typeField = t;
      document.entries.Append(std::move(entry));
    }
  }
  PendingFile job(jobPath), library(libraryPath);
  std::string reason;
  errno = 0;
  if (!session::WriteJobFile(job.Path(), document, false, [&](JobFileStream& stream) {
        return WriteFeatures(document, imported, source, stream);
      })) {
    error = "cannot write " + jobPath.string() + ": " + WriteFailure(errno, jobPath);
    return false;
  }
  if (!LoadsOnTheDevice(job.Path(), features, reason)) {
    error = reason + "; nothing written";
    return false;
  }
  JobDocument types;
  types.Clear();
  BuildTypes(imported, types);
  errno = 0;
  if (!session::WriteJobFile(library.Path(), types, true)) {
    error = "cannot write " + libraryPath.string() + ": " + WriteFailure(errno, libraryPath);
    return false;
  }
  if (!library.PutInPlace(PendingFile::Placing::kNew, error)) return false;
  if (!job.PutInPlace(PendingFile::Placing::kNew, error)) {
    std::error_code ignored;
    fs::remove(libraryPath, ignored);  // this run's own, just put in place
    return false;
  }
  return true;
}

// 128 random bits in hex: two imports of one source never share a key.
std::string NewImportKey() {
  std::random_device random;
  std::string key;
  for (int i = 0; i < 4; ++i) {
    char word[9];
    std::snprintf(word, sizeof word, "%08x", unsigned(random()));
    key += word;
  }
  return key;
}

}  // namespace

std::string JobNameOfSource(const fs::path& source) {
  std::string name;
  const std::string stem = IsDatabaseConnection(source.string()) ? DatabaseName(source.string()) : source.stem().string();
  for (char c : stem) {
    if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80 && name.size() < 8) {
      name += char(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return name.empty() ? "IMPORT" : name;
}

bool ImportJob(const fs::path& source, const fs::path& root, const ImportOptions& options, ImportReport& report,
               std::string& error, const std::string& sourceEncoding) {
  report = ImportReport{};
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    error = "cannot write into " + root.string() + ": no such folder (a device root, as make_demo_root makes)";
    return false;
  }
  if (!options.jobName.empty() && !session::IsDeviceJobName(options.jobName)) {
    error = "the job name " + options.jobName + " is not one to eight letters and digits";
    return false;
  }
  std::string name = options.jobName.empty() ? JobNameOfSource(source) : options.jobName;
  for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
  report.jobName = name;
  const std::string jobFile = name + ".QVJ", libraryFile = name + ".QVF";

  ImportSource imported;
  if (!ReadImportSource(source, options.layers, imported, error, sourceEncoding)) return false;
  imported.importKey = NewImportKey();

  const session::DeviceRoot device(root);
  fs::create_directories(device.InternalFolder(), ec);
  // The root is held while the job is written: the program (or another
  // tool) working on it is never written under. A job to open at the next
  // start is named in MEMORY.DAT: its stores are loaded and checked, before
  // anything is written.
  session::DeviceSession session;
  if (!session.Open(root, error) || (options.open && !session.LoadStores(error))) {
    error += "; nothing written";
    return false;
  }
  std::optional<fs::path> jobPath = device.InternalFile(jobFile), libraryPath = device.InternalFile(libraryFile);
  if (!jobPath || !libraryPath) {
    error = "cannot write into " + root.string();
    return false;
  }
  for (const fs::path& path : {*jobPath, *libraryPath}) {
    if (fs::exists(path, ec)) {
      error = path.string() + " exists (not replaced): give another name with --job";
      return false;
    }
  }
  if (!WriteJobAndLibrary(imported, source, name, *jobPath, *libraryPath, error)) return false;
  report.jobFile = *jobPath;
  report.libraryFile = *libraryPath;
  Summarise(imported, report);
  if (!options.open) return true;
  // Both or neither: a job the program was told to open and cannot find,
  // or one written but not named, is not what the user asked for.
  WriteSettingText(setting::PendingJobFile, jobFile);
  errno = 0;
  const int saveErrno = session.SaveStores(error) ? -1 : errno;
  if (saveErrno < 0) return true;
  std::error_code ignored;
  fs::remove(*jobPath, ignored);  // this run's own, just put in place
  fs::remove(*libraryPath, ignored);
  const std::string why = DiskIsFull(saveErrno, device.InternalFolder()) ? "the disk is full; " : "";
  error = "cannot name " + jobFile + " in MEMORY.DAT to open it at the next start: " + why + error +
          "; the job and its library are removed again: nothing written";
  report = ImportReport{};
  return false;
}

}  // namespace ostrel::desktop
