#include "desktop/export/export_output.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>

#include "desktop/export/ogr_job_writer.h"
#include "desktop/export/ogr_rows.h"
#include "desktop/common/part_files.h"

namespace ostrel::desktop {
namespace {

// The names a folder's manifest lists; nothing when the folder has no
// manifest of the export's, or one with a name that is not a plain file
// name of the folder.
std::optional<std::set<std::string>> ManifestNames(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path manifest = folder / kExportManifestName;
  if (std::filesystem::symlink_status(manifest, ec).type() != std::filesystem::file_type::regular) {
    return std::nullopt;
  }
  std::ifstream in(manifest);
  std::string line;
  if (!std::getline(in, line) || line != kExportManifestFirstLine) return std::nullopt;
  std::set<std::string> names;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#') continue;
    if (line.empty() || line == "." || line == ".." || line.find('/') != std::string::npos ||
        line.find('\0') != std::string::npos) {
      return std::nullopt;
    }
    names.insert(line);
  }
  return names;
}

std::string LayerCountText(int count) { return std::to_string(count) + (count == 1 ? " layer" : " layers"); }

}  // namespace

std::string ExportErrorText(const std::error_code& ec) { return ec.message(); }

std::vector<std::string> ForeignContents(const std::filesystem::path& folder) {
  std::optional<std::set<std::string>> own = ManifestNames(folder);
  std::vector<std::string> foreign;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code kind;
    auto type = it->symlink_status(kind).type();
    bool regular = type == std::filesystem::file_type::regular;
    if (own && regular && (name == kExportManifestName || own->count(name) != 0)) continue;
    foreign.push_back(type == std::filesystem::file_type::directory ? name + "/" : name);
  }
  if (ec) foreign.push_back("(" + ExportErrorText(ec) + ")");
  std::sort(foreign.begin(), foreign.end());
  return foreign;
}

bool WriteManifest(const std::filesystem::path& folder, std::string& failure) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  if (ec) {
    failure = ExportErrorText(ec);
    return false;
  }
  std::sort(names.begin(), names.end());
  std::ofstream manifest(folder / kExportManifestName, std::ios::trunc);
  manifest << kExportManifestFirstLine << "\n"
           << "# An export into this folder again replaces these files, and refuses to write\n"
           << "# into it while it holds anything else.\n";
  for (const std::string& name : names) manifest << name << "\n";
  manifest.flush();
  if (!manifest) {
    failure = "cannot write its " + std::string(kExportManifestName);
    return false;
  }
  return true;
}

bool PutFolderInPlace(const std::filesystem::path& part, const std::filesystem::path& out, bool replacing,
                      const std::function<bool(const std::filesystem::path&)>& ownFile, std::string& error) {
  auto failed = [&](int number) {
    error = "cannot put " + out.string() + " in place: " +
            ExportErrorText(std::error_code(number, std::generic_category()));
    return false;
  };
  const unsigned flags = replacing ? RENAME_EXCHANGE : RENAME_NOREPLACE;
  if (renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, out.c_str(), flags) == 0) {
    if (replacing) RemoveOwnFolder(part, ownFile);
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return failed(errno);
  std::error_code ec;
  if (!replacing) {
    std::filesystem::rename(part, out, ec);
    return ec ? failed(ec.value()) : true;
  }
  std::filesystem::path old = part;
  old += ".old";
  std::filesystem::rename(out, old, ec);
  if (ec) return failed(ec.value());
  std::filesystem::rename(part, out, ec);
  if (ec) {
    std::error_code back;
    std::filesystem::rename(old, out, back);
    return failed(ec.value());
  }
  RemoveOwnFolder(old, ownFile);
  return true;
}

std::string ListedExportNames(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size() && i < 3; ++i) text += (i ? ", " : "") + names[i];
  if (names.size() > 3) text += " and " + std::to_string(names.size() - 3) + " more";
  return text;
}

bool CheckExportOutput(const ExportedJob& job, const std::filesystem::path& out, const std::string& shown,
                       ExportFormat format, bool& exists, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (out.filename().empty() || out.filename() == "." || out.filename() == "..") {
    error = "cannot write " + shown + ": give the output a name of its own";
    return false;
  }
  const fs::path directory = out.parent_path().empty() ? fs::path(".") : out.parent_path();
  if (!fs::is_directory(directory, ec)) {
    error = "cannot write " + shown + ": " +
            (fs::exists(directory, ec) ? directory.string() + " is not a folder"
                                       : "there is no folder " + directory.string());
    return false;
  }
  if (fs::exists(out, ec) && fs::equivalent(job.Source(), out, ec)) {
    error = "cannot write " + shown + ": it is the job file itself";
    return false;
  }
  const JobDocument& document = job.Document();
  int layers = 0;
  for (uint16_t t = 0; t < document.featureTypes.Count(); ++t) {
    if (KindOf(*document.featureTypes[t]) != LayerKind::kUnknown) ++layers;
  }
  const bool oneFile = ExportNamesOneFile(out, format);
  const fs::file_status status = fs::symlink_status(out, ec);
  exists = fs::exists(status);
  if (ExportFormatIsFolder(format) && oneFile && layers != 1) {
    error = "cannot write " + shown + ": it names one " + ExportFormatName(format) + " file, and the job's feature types make " +
            LayerCountText(layers) + "; give a folder (a name without " + out.extension().string() +
            ") for a file per layer";
    return false;
  }
  if (oneFile && exists && fs::is_directory(out, ec)) {
    error = "cannot write " + shown + ": it is a folder (not replaced)";
    return false;
  }
  if (oneFile || !exists) return true;
  if (fs::is_symlink(status)) {
    error = "cannot write " + shown + ": it is a link (give the folder itself)";
    return false;
  }
  if (!fs::is_directory(status)) {
    error = "cannot write " + shown + ": it exists and is not a folder (not replaced)";
    return false;
  }
  std::vector<std::string> foreign = ForeignContents(out);
  if (!foreign.empty()) {
    error = "cannot write into " + shown + ": it holds " + ListedExportNames(foreign) +
            ", which no export wrote; nothing written. Give a new or an empty folder (an export's "
            "own folder is known by its " + kExportManifestName + ")";
    return false;
  }
  return true;
}

}  // namespace ostrel::desktop
