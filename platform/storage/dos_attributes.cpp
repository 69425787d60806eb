/*
 * Derives the attribute bits from a host file's mode, name and type, and the archive bit from a
 * stored stamp. ClearArchiveBit stores the stamp of the file's present state, in an extended
 * attribute or else in the folder's sidecar; DosAttributes computes the stamp afresh and reports
 * the bit unless a stored one equals it. A write therefore needs no bookkeeping here: the old
 * stamp just stops matching. One mutex serialises sidecar access within the process.
 */
#include "platform/storage/dos_attributes.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <sys/xattr.h>
#include <vector>

namespace ostrel::storage {
namespace {

constexpr const char* kArchiveAttribute = "user.ostrel.archive";

std::atomic<bool> gSidecarOnly{false};

std::mutex& SidecarMutex() {
  static std::mutex m;
  return m;
}

// What clearing the archive bit remembers of the file.
std::string Stamp(const struct stat& info) {
  // Inode 12, 5 bytes, written at 1000 s and 7 ns gives "12 5 1000 7". ReadSidecar counts on
  // exactly four fields parted by single blanks.
  std::ostringstream s;
  s << info.st_ino << ' ' << info.st_size << ' ' << info.st_mtim.tv_sec << ' '
    << info.st_mtim.tv_nsec;
  return s.str();
}

std::optional<std::string> XattrStamp(const std::filesystem::path& path) {
  if (gSidecarOnly) return std::nullopt;
  char buffer[128];
  // The value has no terminating zero, so n gives its length. One larger than the buffer makes
  // getxattr fail and counts as no stamp.
  ssize_t n = getxattr(path.c_str(), kArchiveAttribute, buffer, sizeof buffer);
  if (n < 0) return std::nullopt;
  return std::string(buffer, static_cast<size_t>(n));
}

std::filesystem::path SidecarOf(const std::filesystem::path& path) {
  return path.parent_path() / std::string(kArchiveSidecarName);
}

// Sidecar lines: the stamp's four numbers, a blank, the file name.
struct SidecarLine {
  std::string stamp;
  std::string name;
};

std::vector<SidecarLine> ReadSidecar(const std::filesystem::path& sidecar) {
  std::vector<SidecarLine> lines;
  std::ifstream in(sidecar);
  std::string line;
  while (std::getline(in, line)) {
    size_t cut = std::string::npos;
    size_t from = 0;
    // Looks for the fourth blank, as the name may hold blanks too: "12 5 1000 7 my file.txt"
    // splits into "12 5 1000 7" and "my file.txt". A line with fewer blanks or no name is skipped.
    for (int field = 0; field < 4; ++field) {
      cut = line.find(' ', from);
      if (cut == std::string::npos) break;
      from = cut + 1;
    }
    if (cut == std::string::npos || cut + 1 >= line.size()) continue;
    lines.push_back({line.substr(0, cut), line.substr(cut + 1)});
  }
  return lines;
}

// Written whole to a temporary file, then renamed over the old one.
bool WriteSidecar(const std::filesystem::path& sidecar, const std::vector<SidecarLine>& lines) {
  std::filesystem::path temporary = sidecar;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    for (const SidecarLine& line : lines) out << line.stamp << ' ' << line.name << '\n';
    // Flushing brings a late write error, such as a full disk, into the stream's state before the
    // test; the old sidecar then stays in place.
    out.flush();
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, sidecar, ec);
  return !ec;
}

std::optional<std::string> SidecarStamp(const std::filesystem::path& path) {
  std::lock_guard lock(SidecarMutex());
  std::string name = path.filename().string();
  for (const SidecarLine& line : ReadSidecar(SidecarOf(path))) {
    if (line.name == name) return line.stamp;
  }
  return std::nullopt;
}

// Replaces the file's line and drops the lines of files that are gone.
bool StoreSidecarStamp(const std::filesystem::path& path, const std::string& stamp) {
  // Held from the read to the rename; otherwise two threads storing stamps in one folder could
  // each write back a list without the other's line.
  std::lock_guard lock(SidecarMutex());
  std::filesystem::path sidecar = SidecarOf(path);
  std::string name = path.filename().string();
  std::vector<SidecarLine> kept;
  for (SidecarLine& line : ReadSidecar(sidecar)) {
    std::error_code ec;
    if (line.name != name && std::filesystem::exists(path.parent_path() / line.name, ec)) {
      kept.push_back(std::move(line));
    }
  }
  kept.push_back({stamp, name});
  return WriteSidecar(sidecar, kept);
}

// The extended attribute first; the sidecar where the attribute could not be
// stored (no support, or no right to write it on a read-only file).
bool ArchiveCleared(const std::filesystem::path& path, const struct stat& info) {
  std::string now = Stamp(info);
  std::optional<std::string> stamp = XattrStamp(path);
  // A stamp that differs does not settle it: when a file became read-only after its attribute was
  // written, a newer stamp may be in the sidecar.
  if (stamp && *stamp == now) return true;
  stamp = SidecarStamp(path);
  return stamp && *stamp == now;
}

}  // namespace

uint8_t DosAttributes(const std::filesystem::path& path, const struct stat& info) {
  uint8_t bits = 0;
  if ((info.st_mode & S_IWUSR) == 0) bits |= kAttributeReadOnly;
  std::string name = path.filename().string();
  if (!name.empty() && name.front() == '.') bits |= kAttributeHidden;
  if (S_ISDIR(info.st_mode)) return bits | kAttributeDirectory;
  if (!ArchiveCleared(path, info)) bits |= kAttributeArchive;
  return bits;
}

bool ClearArchiveBit(const std::filesystem::path& path) {
  struct stat info {};
  // stat follows a link, as setxattr does, so the stamp describes the file that receives it.
  if (stat(path.c_str(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) return true;
  std::string stamp = Stamp(info);
  // Setting an attribute leaves the modification time alone, so the stamp taken just before still
  // matches.
  if (!gSidecarOnly &&
      setxattr(path.c_str(), kArchiveAttribute, stamp.data(), stamp.size(), 0) == 0) {
    return true;
  }
  return StoreSidecarStamp(path, stamp);
}

void UseArchiveSidecarForTesting(bool on) { gSidecarOnly = on; }

}  // namespace ostrel::storage
