#include "desktop/common/part_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

namespace ostrel::desktop {
namespace {

std::filesystem::path PartFolderOf(const std::filesystem::path& out) {
  return out.parent_path().empty() ? std::filesystem::path(".") : out.parent_path();
}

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
  if (digits == 0 || id <= 0 || (at < name.size() && name[at] != '.')) return std::nullopt;
  return id;
}

bool RemoveOwnFolder(const std::filesystem::path& folder,
                     const std::function<bool(const std::filesystem::path&)>& ownFile) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (it->symlink_status(kind).type() == std::filesystem::file_type::regular && ownFile(it->path().filename())) {
      files.push_back(it->path());
    }
  }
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

namespace {

// fsync of a file or folder; the error number, 0 when committed.
int CommitPath(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

std::string Reason(int number) { return std::error_code(number, std::generic_category()).message(); }

}  // namespace

int WriteFileAnew(const std::filesystem::path& path, std::string_view bytes) {
  return WriteFileAnew(path, [bytes](const std::function<bool(std::string_view)>& piece) { return piece(bytes); });
}

int WriteFileAnew(const std::filesystem::path& path, const FilePieces& write) {
  ::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int number = 0;
  const auto piece = [&](std::string_view bytes) {
    for (size_t written = 0; number == 0 && written < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) number = n < 0 ? errno : ENOSPC;
      else written += size_t(n);
    }
    return number == 0;
  };
  if (!write(piece) && number == 0) number = EIO;
  if (number == 0 && ::fsync(fd) != 0) number = errno;
  if (::close(fd) != 0 && number == 0) number = errno;
  if (number != 0) ::unlink(path.c_str());
  return number;
}

void CommitFolder(const std::filesystem::path& folder) {
  CommitPath(folder.empty() ? std::filesystem::path(".") : folder, O_RDONLY | O_DIRECTORY);
}

void RemoveStaleFiles(const std::filesystem::path& out) {
  std::error_code ec;
  std::vector<std::filesystem::path> stale;
  for (std::filesystem::directory_iterator it(PartFolderOf(out), ec), end; !ec && it != end; it.increment(ec)) {
    const std::optional<long> id = PartProcessOf(out, it->path().filename().string());
    std::error_code kind;
    if (id && PartProcessIsGone(*id) && it->symlink_status(kind).type() == std::filesystem::file_type::regular) {
      stale.push_back(it->path());
    }
  }
  for (const std::filesystem::path& path : stale) std::filesystem::remove(path, ec);
}

PendingFile::PendingFile(std::filesystem::path out, std::string_view extension)
    : out_(std::move(out)), part_(PartPath(out_, extension)) {
  RemoveStaleFiles(out_);
}

PendingFile::~PendingFile() {
  if (placed_) return;
  std::error_code ignored;
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(part_, ignored))) {
    std::filesystem::remove(part_, ignored);
  }
}

bool PendingFile::Write(std::string_view bytes, std::string& error) {
  return Write([bytes](const std::function<bool(std::string_view)>& piece) { return piece(bytes); }, error);
}

bool PendingFile::Write(const FilePieces& write, std::string& error) {
  const int number = WriteFileAnew(part_, write);
  if (number == 0) return true;
  error = "cannot write " + out_.string() + ": " + Reason(number);
  return false;
}

bool PendingFile::Commit(std::string& error) {
  const int number = CommitPath(part_, O_RDONLY);
  if (number == 0) return true;
  error = "cannot write " + out_.string() + ": " + Reason(number);
  return false;
}

bool PendingFile::PutInPlace(Placing placing, std::string& error) {
  int failed = 0;
  if (placing == Placing::kReplace) {
    failed = std::rename(part_.c_str(), out_.c_str()) == 0 ? 0 : errno;
  } else if (renameat2(AT_FDCWD, part_.c_str(), AT_FDCWD, out_.c_str(), RENAME_NOREPLACE) != 0) {
    failed = errno;
    // A file system that cannot rename without replacing: a second name
    // made only where none is, then the temporary one dropped.
    if ((failed == EINVAL || failed == ENOSYS) && ::link(part_.c_str(), out_.c_str()) == 0) {
      ::unlink(part_.c_str());
      failed = 0;
    } else if (failed == EINVAL || failed == ENOSYS) {
      failed = errno;
    }
  }
  if (failed != 0) {
    error = failed == EEXIST ? out_.string() + " exists (not replaced)"
                             : "cannot put " + out_.string() + " in place: " + Reason(failed);
    return false;
  }
  placed_ = true;
  CommitFolder(out_.parent_path());
  return true;
}

}  // namespace ostrel::desktop
