/*
 * Turns GDAL's failure messages into ones the user can read, decides whether an output may be
 * written, and keeps the manifest that lets a later export recognise a folder it filled. The
 * manifest has two ends here: WriteManifest writes a fixed first line and the names, and
 * ForeignContents reads them back through ManifestNames, so a change of layout must be made in
 * both. CheckExportOutput relies on that reading to refuse a folder holding anything else.
 * WriteManifest lists whatever the folder holds, so it has to run once the output files are there.
 */
#include "desktop/export/export_output.h"

#include <fcntl.h>

#include <cpl_error.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>

#include "desktop/export/ogr_job_writer.h"
#include "desktop/export/ogr_rows.h"
#include "desktop/common/gdal_scope.h"
#include "desktop/common/part_files.h"
#include "desktop/common/tool_command_line.h"

namespace ostrel::desktop {

std::string OutputNames::Plain(std::string message) const {
  auto replace = [&](const std::string& from, const std::string& to) {
    // An empty `from` matches at every position, so the loop would insert without end. The search
    // resumes after the inserted text, which lets `to` contain `from`.
    if (from.empty()) return;
    for (size_t at = message.find(from); at != std::string::npos; at = message.find(from, at + to.size())) {
      message.replace(at, from.size(), to);
    }
  };
  std::filesystem::path bare = part;
  bare.replace_extension();
  std::filesystem::path outBare = out;
  outBare.replace_extension();
  // Longest names first: replacing a bare file name earlier would change the full path around it,
  // and the full path would no longer match.
  replace(part.string(), out.string());
  replace(bare.string(), outBare.string());
  replace(part.filename().string(), out.filename().string());
  replace(bare.filename().string(), outBare.filename().string());
  std::string lower = LowerText(message);
  // A full disk replaces the whole message, whatever statement or file it was reported with.
  if (lower.find("disk is full") != std::string::npos || lower.find("no space left") != std::string::npos) {
    return "the disk is full";
  }
  bool statement = false;
  for (const char* sql : {"sqlite3_", "create table", "create index", "create trigger", "create view",
                          "insert into", "select ", "delete from", "alter table", "pragma "}) {
    statement = statement || lower.find(sql) != std::string::npos;
  }
  // Keeps what follows the last "failed: " (8 characters): "sqlite3_exec(INSERT INTO t) failed: no
  // such table" becomes "no such table". Without that marker the message becomes empty, and
  // Failure then gives no reason.
  if (statement) {
    size_t failed = message.rfind("failed: ");
    message = failed == std::string::npos ? std::string() : message.substr(failed + 8);
  }
  return message;
}

bool OutputNames::Full() const {
  // A bare file name has an empty parent path; the current folder stands for it.
  const std::filesystem::path folder = out.parent_path().empty() ? std::filesystem::path(".") : out.parent_path();
  return DiskIsFull(0, folder);
}

// Prefers the first failure QuietGdal recorded to GDAL's last message, and lets a full disk
// override both. With `what` as "layer roads" the text reads "cannot write a.gpkg (layer roads):
// the disk is full".
std::string OutputNames::Failure(const std::string& what) const {
  const std::string first = QuietGdal::FirstFailure();
  std::string reason = Plain(first.empty() ? CPLGetLastErrorMsg() : first);
  if (Full()) reason = "the disk is full";
  std::string text = "cannot write " + out.string();
  if (!what.empty()) text += " (" + what + ")";
  return reason.empty() ? text : text + ": " + reason;
}

namespace {

// The names a folder's manifest lists; nothing when the folder has no
// manifest of the export's, or one with a name that is not a plain file
// name of the folder.
std::optional<std::set<std::string>> ManifestNames(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path manifest = folder / kExportManifestName;
  // The status is that of the name itself, so a link to a manifest elsewhere is not accepted, nor
  // is a missing one.
  if (std::filesystem::symlink_status(manifest, ec).type() != std::filesystem::file_type::regular) {
    return std::nullopt;
  }
  std::ifstream in(manifest);
  std::string line;
  if (!std::getline(in, line) || line != kExportManifestFirstLine) return std::nullopt;
  std::set<std::string> names;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#') continue;
    // One unusable line, even a blank one, rejects the whole manifest rather than just that name.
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
    // Both the listing and the kind must fit: a subfolder or link bearing a listed name is still
    // foreign. Without a valid manifest everything counts, the manifest file included.
    if (own && regular && (name == kExportManifestName || own->count(name) != 0)) continue;
    foreign.push_back(type == std::filesystem::file_type::directory ? name + "/" : name);
  }
  // A listing that failed is reported as an entry, so that callers do not take an unreadable
  // folder for an empty one.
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
  // A partial list must not be written: the files left out would count as foreign at the next
  // export.
  if (ec) {
    failure = ExportErrorText(ec);
    return false;
  }
  std::sort(names.begin(), names.end());
  // Opened after the names are gathered, so a newly made manifest does not list itself;
  // ForeignContents knows it by its fixed name.
  std::ofstream manifest(folder / kExportManifestName, std::ios::trunc);
  manifest << kExportManifestFirstLine << "\n"
           << "# An export into this folder again replaces these files, and refuses to write\n"
           << "# into it while it holds anything else.\n";
  for (const std::string& name : names) manifest << name << "\n";
  // Pushes buffered text out so that a write error shows in the stream state tested next, which
  // also covers a failed open.
  manifest.flush();
  if (!manifest) {
    failure = "cannot write its " + std::string(kExportManifestName);
    return false;
  }
  return true;
}

// Five names a to e give "a, b, c and 2 more"; three or fewer are listed in full.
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
  // A path ending in a slash, such as "photos/", has an empty file name and is refused here too.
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
  // Compares the files themselves, not the spelling, so another path or a link to the job is
  // caught. Existence is tested first because equivalence needs a file to compare.
  if (fs::exists(out, ec) && fs::equivalent(job.Source(), out, ec)) {
    error = "cannot write " + shown + ": it is the job file itself";
    return false;
  }
  const JobDocument& document = job.Document();
  int layers = 0;
  for (uint16_t t = 0; t < document.featureTypes.Count(); ++t) {
    // Feature types of unknown kind make no layer and do not count.
    if (KindOf(*document.featureTypes[t]) != LayerKind::kUnknown) ++layers;
  }
  const bool oneFile = ExportNamesOneFile(out, format);
  const fs::file_status status = fs::symlink_status(out, ec);
  // Set from the link's own status, so a dangling link counts as existing. The refusals above
  // return with `exists` untouched.
  exists = fs::exists(status);
  // Zero layers are refused as well as several, since one file name needs exactly one layer.
  if (ExportFormatIsFolder(format) && oneFile && layers != 1) {
    error = "cannot write " + shown + ": it names one " + ExportFormatName(format) + " file, and the job's feature types make " +
            LayerCountText(layers) + "; give a folder (a name without " + out.extension().string() +
            ") for a file per layer";
    return false;
  }
  // This test follows links, so a link to a folder is refused like the folder.
  if (oneFile && exists && fs::is_directory(out, ec)) {
    error = "cannot write " + shown + ": it is a folder (not replaced)";
    return false;
  }
  // What remains below is a folder output whose name is already taken.
  if (oneFile || !exists) return true;
  // Tested before the folder check because `status` describes the link, which would otherwise be
  // reported as not being a folder.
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
