#include "desktop/mapwrite/map_install.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "desktop/common/part_files.h"

namespace ostrel::mapwrite {

namespace {

namespace fs = std::filesystem;

constexpr char kNotePrefix[] = "ostrel ";
constexpr char kTemporarySuffix[] = ".new";

// The size and CRC-32 of a file's bytes.
struct Fingerprint {
  uint64_t size = 0;
  uint32_t crc = 0;
  bool operator==(const Fingerprint&) const = default;
};

Fingerprint FingerprintOf(const std::string& bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  size_t at = 0;
  while (at < bytes.size()) {
    const uInt chunk = uInt(std::min<size_t>(bytes.size() - at, 1u << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), chunk);
    at += chunk;
  }
  return {bytes.size(), uint32_t(crc)};
}

// The fingerprint of a file read in pieces (a set's file can be large).
std::optional<Fingerprint> FingerprintOfFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<char> buffer(1 << 20);
  uLong crc = crc32(0L, Z_NULL, 0);
  uint64_t size = 0;
  while (in) {
    in.read(buffer.data(), std::streamsize(buffer.size()));
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), uInt(got));
    size += uint64_t(got);
  }
  if (in.bad()) return std::nullopt;
  return Fingerprint{size, uint32_t(crc)};
}

std::optional<std::string> ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return bytes.str();
}

fs::path TemporaryOf(const fs::path& path) { return path.string() + kTemporarySuffix; }

// The note as the install uses it: the tools' own files by name, with
// their fingerprints (several while a set is replaced).
struct Note {
  std::string kind;
  int version = 0;
  std::multimap<std::string, Fingerprint> files;

  bool Owns(const std::string& name, const Fingerprint& fingerprint) const {
    auto [first, last] = files.equal_range(name);
    for (auto it = first; it != last; ++it) {
      if (it->second == fingerprint) return true;
    }
    return false;
  }
  std::string Text() const {
    MapSetNote note{kind, version, {}};
    for (const auto& [name, f] : files) note.files.push_back({name, f.size, f.crc});
    return MapSetNoteText(note);
  }
};

// What a plain file's entry is: false for a symbolic link, a folder or
// anything else (and for no entry at all).
bool IsPlainFile(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::regular;
}

// Whether anything at all is there, a dangling link included.
bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

// A note that cannot be read, or is not a plain file, names nothing: every
// existing map file then counts as the user's.
Note ReadNote(const fs::path& path) {
  Note note;
  if (!IsPlainFile(path)) return note;
  const std::optional<std::string> text = ReadWhole(path);
  if (!text) return note;
  const MapSetNote parsed = ParseMapSetNote(*text);
  note.kind = parsed.kind;
  note.version = parsed.version;
  for (const MapSetNote::File& file : parsed.files) note.files.insert({file.name, {file.size, file.crc}});
  return note;
}

// The fingerprint of a plain file of the folder; nothing for a link or a
// folder.
std::optional<Fingerprint> PlainFingerprint(const fs::path& path) {
  if (!IsPlainFile(path)) return std::nullopt;
  return FingerprintOfFile(path);
}

MapInstallResult Failed(const fs::path& file, const std::string& what, int error) {
  return {MapInstallStatus::kFailed, file, "cannot " + what + " " + file.string() + ": " + std::strerror(error)};
}

// Removes a file of the folder (a link itself, never what it names); a
// folder stays.
void RemoveQuietly(const fs::path& path) {
  std::error_code error;
  const fs::file_type type = fs::symlink_status(path, error).type();
  if (type == fs::file_type::regular || type == fs::file_type::symlink) fs::remove(path, error);
}

}  // namespace

bool IsNotedFileName(std::string_view name) {
  if (name.empty() || name.size() > 63 || name == "." || name == "..") return false;
  for (const char ch : name) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c == 0x7F || c == '/' || c == '\\') return false;
  }
  return true;
}

MapSetNote ParseMapSetNote(std::string_view text) {
  MapSetNote note;
  // Lines end at LF; a CR before it belongs to no word.
  std::vector<std::string_view> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    at = end + 1;
  }
  if (lines.empty() || lines[0].substr(0, sizeof kNotePrefix - 1) != kNotePrefix) return note;
  // "KIND VERSION": the kind is the line up to its last blank.
  const std::string_view head = lines[0];
  const size_t space = head.rfind(' ');
  const std::string_view version = head.substr(space + 1);
  if (version.empty() || version.size() > 9 || version.find_first_not_of("0123456789") != std::string_view::npos)
    return note;
  note.kind = std::string(head.substr(0, space));
  note.version = std::atoi(std::string(version).c_str());
  for (size_t k = 1; k < lines.size(); ++k) {
    const std::string_view line = lines[k];
    const size_t first = line.find(' ');
    if (first == std::string_view::npos) continue;
    const size_t second = line.find(' ', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, first);
    const std::string_view size = line.substr(first + 1, second - first - 1);
    const std::string_view crc = line.substr(second + 1);
    if (!IsNotedFileName(name) || size.empty() || size.size() > 19 ||
        size.find_first_not_of("0123456789") != std::string_view::npos || crc.empty() || crc.size() > 8 ||
        crc.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
      continue;
    note.files.push_back({std::string(name), std::stoull(std::string(size)),
                          static_cast<uint32_t>(std::stoul(std::string(crc), nullptr, 16))});
  }
  return note;
}

std::string MapSetNoteText(const MapSetNote& note) {
  std::string text = note.kind + " " + std::to_string(note.version) + "\n";
  for (const MapSetNote::File& f : note.files) {
    char line[128];
    std::snprintf(line, sizeof line, "%s %llu %08x\n", f.name.c_str(), static_cast<unsigned long long>(f.size), f.crc);
    text += line;
  }
  return text;
}

namespace {

// Writes the note under its temporary name, commits it, renames it over
// its name and commits the folder: the note under its name is either the
// old one or the whole new one. The error number (and no temporary file
// left), 0 when written.
int WriteNote(const fs::path& path, const std::string& text) {
  const std::unique_ptr<desktop::PendingFile> file = desktop::PendingFile::Named(path, TemporaryOf(path));
  std::string ignored;
  if (file->Write(text, ignored) && file->PutInPlace(desktop::PendingFile::Placing::kReplace, ignored)) return 0;
  return file->ErrorNumber() != 0 ? file->ErrorNumber() : EIO;
}

using InstallStep = std::optional<MapInstallResult>;  // a result ends the install

// Every name of the set a plain file name of the folder, none the note's.
InstallStep RefusedName(const fs::path& folder, const MapSetInstall& install) {
  for (const std::string& name : install.names) {
    if (!IsNotedFileName(name) || name == kMapSetNoteName)
      return MapInstallResult{MapInstallStatus::kFailed, folder,
                              "\"" + name + "\" is not a name of a map file in " + folder.string()};
  }
  return std::nullopt;
}

// A temporary file of an interrupted run is the tools' own: one of a file
// of the set, of a file the note names, or of the note.
void RemoveTemporaries(const fs::path& folder, const MapSetInstall& install, const Note& note) {
  for (const std::string& name : install.names) RemoveQuietly(folder / (name + kTemporarySuffix));
  for (const auto& [name, fingerprint] : note.files) RemoveQuietly(folder / (name + kTemporarySuffix));
  RemoveQuietly(TemporaryOf(folder / kMapSetNoteName));
}

// A set of another kind in place, when the install keeps it.
InstallStep KeptOtherSet(const fs::path& folder, const MapSetInstall& install, const Note& note) {
  if (install.replaceOtherKinds || note.kind.empty() || note.kind == install.kind) return std::nullopt;
  for (const auto& [name, fingerprint] : note.files) {
    if (PlainFingerprint(folder / name) == fingerprint) {
      return MapInstallResult{MapInstallStatus::kOtherSet, folder / name,
                              "the maps in place are a set of another kind (" + note.kind +
                                  "); they are left as they are"};
    }
  }
  return std::nullopt;
}

// The files under the set's names: each the tools' own (noted, or known
// from before the note) or absent; current stays true only while every
// one is there and noted.
InstallStep ForeignInPlace(const fs::path& folder, const MapSetInstall& install, const Note& note, bool& current) {
  std::vector<std::pair<std::string, Fingerprint>> ownWithoutNote;
  for (const MapSetFile& file : install.ownWithoutNote) ownWithoutNote.push_back({file.name, FingerprintOf(file.bytes)});
  for (const std::string& name : install.names) {
    const fs::path path = folder / name;
    if (Exists(path) && !IsPlainFile(path)) {
      return MapInstallResult{
          MapInstallStatus::kForeignMap, path,
          path.string() + " is not a map file these tools wrote (a link or a folder); the maps are left as they are"};
    }
    const std::optional<Fingerprint> found = PlainFingerprint(path);
    if (!found) {
      if (Exists(path)) return Failed(path, "read", EIO);
      current = false;
      continue;
    }
    const Fingerprint fingerprint = *found;
    const bool noted = note.Owns(name, fingerprint);
    const bool known = std::find(ownWithoutNote.begin(), ownWithoutNote.end(), std::pair{name, fingerprint}) !=
                       ownWithoutNote.end();
    if (!noted && !known) {
      return MapInstallResult{MapInstallStatus::kForeignMap, path,
                              path.string() + " is a map these tools did not write; the maps are left as they are"};
    }
    if (!noted) current = false;
  }
  return std::nullopt;
}

// Every file under its temporary name first (a spooled one moved there,
// copied where a rename cannot move it): a failure leaves the old set, and
// the temporary files go with the set.
InstallStep WriteTemporaries(desktop::PendingSet& set, const fs::path& folder, const std::vector<std::string>& names,
                             const std::vector<MapSetFile>& contents) {
  for (size_t k = 0; k < contents.size(); ++k) {
    const fs::path path = folder / names[k];
    desktop::PendingFile& file = set.AddNamed(path, TemporaryOf(path));
    std::string ignored;
    const bool written = contents[k].spooled.empty() ? file.Write(contents[k].bytes, ignored)
                                                     : file.Adopt(contents[k].spooled, ignored);
    if (!written) return Failed(path, "write", file.ErrorNumber());
  }
  return std::nullopt;
}

// The temporary files renamed over their names. While they are, the note
// names both the old and the new ones, so that an interrupted run still
// knows every file as the tools'.
InstallStep RenameIntoPlace(desktop::PendingSet& set, const fs::path& folder, const MapSetInstall& install,
                            const Note& note, const std::vector<Fingerprint>& contents) {
  const fs::path notePath = folder / kMapSetNoteName;
  Note transition = note;
  transition.kind = install.kind;
  transition.version = 0;
  for (size_t k = 0; k < contents.size(); ++k) transition.files.insert({install.names[k], contents[k]});
  if (const int error = WriteNote(notePath, transition.Text()); error != 0) return Failed(notePath, "write", error);
  std::string ignored;
  const desktop::PendingFile* failed = nullptr;
  if (!set.PutInPlace(ignored, &failed)) return Failed(failed->Out(), "rename the new file to", failed->ErrorNumber());
  desktop::CommitFolder(folder);
  return std::nullopt;
}

// The tools' files that the new set no longer has, while they are as the
// note knows them.
void RemoveDropped(const fs::path& folder, const MapSetInstall& install, const Note& note) {
  for (const auto& [name, fingerprint] : note.files) {
    if (std::find(install.names.begin(), install.names.end(), name) != install.names.end()) continue;
    if (PlainFingerprint(folder / name) == fingerprint) RemoveQuietly(folder / name);
  }
}

// The set's files, by whichever of the two callbacks the install has.
std::vector<MapSetFile> Contents(const MapSetInstall& install) {
  if (install.buildFiles) return install.buildFiles();
  std::vector<MapSetFile> files;
  if (!install.build) return files;
  for (std::string& bytes : install.build()) files.push_back({{}, std::move(bytes), {}});
  return files;
}

}  // namespace

MapInstallResult InstallMapSet(const std::filesystem::path& folder, const MapSetInstall& install) {
  const fs::path notePath = folder / kMapSetNoteName;
  const Note note = ReadNote(notePath);
  if (InstallStep refused = RefusedName(folder, install)) return *refused;
  RemoveTemporaries(folder, install, note);
  if (InstallStep kept = KeptOtherSet(folder, install, note)) return *kept;
  bool current = install.keepCurrent && note.kind == install.kind && note.version == install.version;
  if (InstallStep foreign = ForeignInPlace(folder, install, note, current)) return *foreign;
  if (current) return {MapInstallStatus::kCurrent, {}, "the maps are up to date"};

  const std::vector<MapSetFile> contents = Contents(install);
  if (contents.size() != install.names.size()) {
    return {MapInstallStatus::kFailed, folder, "the map set to install has no file for every name"};
  }
  std::vector<Fingerprint> fingerprints;
  for (const MapSetFile& file : contents) {
    if (file.spooled.empty()) {
      fingerprints.push_back(FingerprintOf(file.bytes));
    } else if (const std::optional<Fingerprint> spooled = FingerprintOfFile(file.spooled)) {
      fingerprints.push_back(*spooled);
    } else {
      return Failed(file.spooled, "read", errno != 0 ? errno : EIO);
    }
  }
  desktop::PendingSet set;
  if (InstallStep failed = WriteTemporaries(set, folder, install.names, contents)) return *failed;
  if (InstallStep failed = RenameIntoPlace(set, folder, install, note, fingerprints)) return *failed;
  RemoveDropped(folder, install, note);
  Note done;
  done.kind = install.kind;
  done.version = install.version;
  for (size_t k = 0; k < contents.size(); ++k) done.files.insert({install.names[k], fingerprints[k]});
  if (const int error = WriteNote(notePath, done.Text()); error != 0) return Failed(notePath, "write", error);
  return {MapInstallStatus::kInstalled, {}, "the maps are installed"};
}

}  // namespace ostrel::mapwrite
