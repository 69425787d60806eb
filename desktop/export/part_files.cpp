/*
 * Names an output's temporary file after the running process, and clears away such names once
 * their process has ended. PartPath and PartProcessOf must keep to the same pattern, or leftovers
 * would no longer be recognised. RemoveStaleParts lists the output's folder, checks each name's
 * process and hands folders to RemoveOwnFolder. File system errors are not reported: what could
 * not be deleted is just not among the names returned.
 */
#include "desktop/export/part_files.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <system_error>
#include <unistd.h>

namespace ostrel::desktop {
namespace {

std::filesystem::path PartFolderOf(const std::filesystem::path& out) {
  // A bare "a.gpkg" has an empty parent path, which cannot be listed; "." can.
  return out.parent_path().empty() ? std::filesystem::path(".") : out.parent_path();
}

// Signal 0 sends nothing and only checks the process. ESRCH alone means gone: a refusal for lack
// of permission means another user's process still runs.
bool PartProcessIsGone(long id) { return id != long(getpid()) && kill(pid_t(id), 0) != 0 && errno == ESRCH; }

}  // namespace

std::filesystem::path PartPath(const std::filesystem::path& out, std::string_view extension) {
  std::string name = "." + out.filename().string() + ".part" + std::to_string(getpid());
  name += extension;
  return PartFolderOf(out) / name;
}

std::optional<long> PartProcessOf(const std::filesystem::path& out, std::string_view name) {
  const std::string prefix = "." + out.filename().string() + ".part";
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return std::nullopt;
  size_t at = prefix.size();
  long id = 0;
  size_t digits = 0;
  while (at < name.size() && name[at] >= '0' && name[at] <= '9' && digits < 10) {
    id = id * 10 + (name[at] - '0');
    ++at;
    ++digits;
  }
  // The id must end the name or be followed by a dot: ".a.gpkg.part4711.gpkg" gives 4711,
  // ".a.gpkg.part4711x" nothing. An eleventh digit fails here too.
  if (digits == 0 || id <= 0 || (at < name.size() && name[at] != '.')) return std::nullopt;
  return id;
}

bool RemoveOwnFolder(const std::filesystem::path& folder,
                     const std::function<bool(const std::filesystem::path&)>& ownFile) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    // symlink_status does not follow links, so a link stays, and the folder with it.
    if (it->symlink_status(kind).type() == std::filesystem::file_type::regular && ownFile(it->path().filename())) {
      files.push_back(it->path());
    }
  }
  // Deleted only after the listing is done, so the iterator never walks a changing folder.
  for (const std::filesystem::path& file : files) std::filesystem::remove(file, ec);
  return std::filesystem::remove(folder, ec);  // only when empty
}

std::vector<std::filesystem::path> RemoveStaleParts(
    const std::filesystem::path& out, const std::function<bool(const std::filesystem::path&)>& ownFile) {
  std::vector<std::filesystem::path> stale;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(PartFolderOf(out), ec), end; !ec && it != end; it.increment(ec)) {
    std::optional<long> id = PartProcessOf(out, it->path().filename().string());
    if (id && PartProcessIsGone(*id)) stale.push_back(it->path());
  }
  std::vector<std::filesystem::path> removed;
  for (const std::filesystem::path& path : stale) {
    std::error_code kind;
    auto type = std::filesystem::symlink_status(path, kind).type();
    bool gone = false;
    if (type == std::filesystem::file_type::directory) {
      gone = RemoveOwnFolder(path, ownFile);
    } else if (type == std::filesystem::file_type::regular || type == std::filesystem::file_type::symlink) {
      gone = std::filesystem::remove(path, kind);
    }
    if (gone) removed.push_back(path.filename());
  }
  return removed;
}

}  // namespace ostrel::desktop
