/*
 * Carries files and folders from a hidden temporary name to their final one. A file is written or
 * adopted under its part name and fsynced, then PutInPlace renames it and commits the parent
 * folder. PutInPlace does not sync the data, so Write, Adopt or Commit must have succeeded before
 * it. System steps hand back an errno number, 0 for success, which the holders turn into text.
 * Their placed_ flag settles whether the destructor still has a temporary name to clear. Leftovers
 * are told by the process id in their name.
 */
#include "desktop/common/part_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

namespace ostrel::desktop {
namespace {

// A bare name such as "a.gpkg" has an empty parent, which cannot be opened as a folder, so "."
// stands for it.
std::filesystem::path PartFolderOf(const std::filesystem::path& out) {
  return out.parent_path().empty() ? std::filesystem::path(".") : out.parent_path();
}

// Signal 0 is not delivered, it only asks whether the process exists. A process of another user
// answers EPERM and so counts as alive; ESRCH alone means gone.
bool PartProcessIsGone(long id) { return id != long(getpid()) && kill(pid_t(id), 0) != 0 && errno == ESRCH; }

}  // namespace

// The process id keeps two runs for one OUT apart, but two holders in one process with the same
// OUT and extension share a name. Staying in OUT's folder is what lets a plain rename finish the
// job.
std::filesystem::path PartPath(const std::filesystem::path& out, std::string_view extension) {
  std::string name = "." + out.filename().string() + ".part" + std::to_string(getpid());
  name += extension;
  return PartFolderOf(out) / name;
}

// For a.gpkg, ".a.gpkg.part4711.gpkg" gives 4711, ".a.gpkg.partial" gives nothing (no digit
// follows) and neither does ".a.gpkg.part47x" (no dot after the digits).
std::optional<long> PartProcessOf(const std::filesystem::path& out, std::string_view name) {
  const std::string prefix = "." + out.filename().string() + ".part";
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return std::nullopt;
  size_t at = prefix.size();
  long id = 0;
  size_t digits = 0;
  // Ten digits at most keep the sum within a 64-bit long; an eleventh stays unread and fails the
  // dot test below.
  while (at < name.size() && name[at] >= '0' && name[at] <= '9' && digits < 10) {
    id = id * 10 + (name[at] - '0');
    ++at;
    ++digits;
  }
  // Id 0 has to be refused: kill would take it as the caller's own process group, not as one
  // process.
  if (digits == 0 || id <= 0 || (at < name.size() && name[at] != '.')) return std::nullopt;
  return id;
}

bool RemoveOwnFolder(const std::filesystem::path& folder,
                     const std::function<bool(const std::filesystem::path&)>& ownFile) {
  std::error_code ec;
  // Collected first and removed after the walk, because it is unspecified whether a directory
  // iterator notices entries that vanish under it.
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    // symlink_status judges the entry itself, so a link to a regular file is not taken for one.
    if (it->symlink_status(kind).type() == std::filesystem::file_type::regular && ownFile(it->path().filename())) {
      files.push_back(it->path());
    }
  }
  for (const std::filesystem::path& file : files) std::filesystem::remove(file, ec);
  // A file that was refused or could not be removed makes this fail, and the false result tells
  // the caller the folder still stands.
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
      // For a link this removes the link and leaves its target. Sockets, pipes and other kinds
      // match neither branch and stay.
      gone = std::filesystem::remove(path, kind);
    }
    // A folder that still holds a foreign file is not reported, even if some of its files were
    // removed.
    if (gone) removed.push_back(path.filename());
  }
  return removed;
}

namespace {

// fsync of a file or folder; the error number, 0 when committed.
int CommitPath(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return errno;
  // errno is saved before close, which could overwrite it.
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
  // O_EXCL makes the open fail if the unlink could not clear the name or somebody took it since,
  // so an existing file is never written into.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int number = 0;
  const auto piece = [&](std::string_view bytes) {
    // A write may take only part: of 10000 bytes with 4096 taken, the next round starts at 4096
    // with 5904 left. Once number is set, later pieces are refused without a write.
    for (size_t written = 0; number == 0 && written < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
      if (n < 0 && errno == EINTR) continue;
      // A write of 0 bytes sets no errno; without a number of its own it would repeat forever.
      if (n <= 0) number = n < 0 ? errno : ENOSPC;
      else written += size_t(n);
    }
    return number == 0;
  };
  // A producer that gives up by itself has no errno, so EIO stands for it. A failed write keeps
  // its own number, even if the producer returns true.
  if (!write(piece) && number == 0) number = EIO;
  if (number == 0 && ::fsync(fd) != 0) number = errno;
  // The file is closed whatever happened before, and close can still report a write error. The
  // first error is the one kept.
  if (::close(fd) != 0 && number == 0) number = errno;
  if (number != 0) ::unlink(path.c_str());
  return number;
}

// The parent of a bare name is empty and means the current folder here as well.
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

// out_ is declared before part_ and so is set first; PartPath must read the member, as the
// parameter has been moved from.
PendingFile::PendingFile(std::filesystem::path out, std::string_view extension)
    : out_(std::move(out)), part_(PartPath(out_, extension)) {
  RemoveStaleFiles(out_);
}

PendingFile::PendingFile(FixedName, std::filesystem::path out, std::filesystem::path part)
    : out_(std::move(out)), part_(std::move(part)) {}

std::unique_ptr<PendingFile> PendingFile::Named(std::filesystem::path out, std::filesystem::path part) {
  // The constructor is private, out of reach for make_unique.
  return std::unique_ptr<PendingFile>(new PendingFile(FixedName{}, std::move(out), std::move(part)));
}

PendingFile::~PendingFile() {
  if (placed_) return;
  std::error_code ignored;
  // Looks at the name itself, so a link there is left alone and not judged by its target.
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(part_, ignored))) {
    std::filesystem::remove(part_, ignored);
  }
}

// True means failure, hence the negation in the callers. Success is recorded too: 0 clears an
// earlier errorNumber_, while `error` keeps its text.
bool PendingFile::Fails(int number, const std::string& what, std::string& error) {
  errorNumber_ = number;
  if (number == 0) return false;
  error = what + " " + out_.string() + ": " + Reason(number);
  return true;
}

bool PendingFile::Write(std::string_view bytes, std::string& error) {
  return Write([bytes](const std::function<bool(std::string_view)>& piece) { return piece(bytes); }, error);
}

bool PendingFile::Write(const FilePieces& write, std::string& error) {
  return !Fails(WriteFileAnew(part_, write), "cannot write", error);
}

bool PendingFile::Adopt(const std::filesystem::path& made, std::string& error) {
  ::unlink(part_.c_str());
  if (::rename(made.c_str(), part_.c_str()) != 0) {
    // Another file system: copied, never through a link at the name.
    std::error_code copied;
    // Without options copy_file refuses a name that exists. After a copy `made` is still there,
    // whereas a rename takes it away.
    if (!std::filesystem::copy_file(made, part_, copied)) {
      // EIO covers a refusal without an error code, since Fails would read 0 as success.
      return !Fails(copied.value() != 0 ? copied.value() : EIO, "cannot write", error);
    }
  }
  const int fd = ::open(part_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return !Fails(errno, "cannot write", error);
  int number = ::fsync(fd) != 0 ? errno : 0;
  if (::close(fd) != 0 && number == 0) number = errno;
  return !Fails(number, "cannot write", error);
}

// fsync covers what any descriptor wrote to the file, so a fresh read-only one will do. Bytes the
// other writer still buffers in its own memory are not reached: it must flush or close first.
bool PendingFile::Commit(std::string& error) { return !Fails(CommitPath(part_, O_RDONLY), "cannot write", error); }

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
      // This errno comes from link, not from the rename: a name in use gives EEXIST here and so
      // the same message as on other file systems.
      failed = errno;
    }
  }
  errorNumber_ = failed;
  if (failed != 0) {
    error = failed == EEXIST ? out_.string() + " exists (not replaced)"
                             : "cannot put " + out_.string() + " in place: " + Reason(failed);
    return false;
  }
  // From here the destructor leaves the temporary name alone.
  placed_ = true;
  CommitFolder(out_.parent_path());
  return true;
}

PendingFile& PendingSet::Add(std::filesystem::path out, std::string_view extension) {
  // Each file is held by pointer, so references handed out earlier survive the vector's growth.
  files_.push_back(std::make_unique<PendingFile>(std::move(out), extension));
  return *files_.back();
}

PendingFile& PendingSet::AddNamed(std::filesystem::path out, std::filesystem::path part) {
  files_.push_back(PendingFile::Named(std::move(out), std::move(part)));
  return *files_.back();
}

bool PendingSet::PutInPlace(std::string& error, const PendingFile** failed) {
  for (const std::unique_ptr<PendingFile>& file : files_) {
    // Lets a call after a failure go on with the files still waiting.
    if (file->Placed()) continue;
    if (!file->PutInPlace(PendingFile::Placing::kReplace, error)) {
      if (failed != nullptr) *failed = file.get();
      return false;
    }
  }
  return true;
}

PendingFolder::PendingFolder(std::filesystem::path out, OwnFile ownFile)
    : out_(std::move(out)), part_(PartPath(out_)), ownFile_(std::move(ownFile)) {
  RemoveStaleParts(out_, ownFile_);
}

PendingFolder::~PendingFolder() {
  if (placed_) return;
  std::error_code ignored;
  if (std::filesystem::is_directory(std::filesystem::symlink_status(part_, ignored))) RemoveOwnFolder(part_, ownFile_);
}

bool PendingFolder::Make(std::string& error) {
  std::error_code ec;
  // An existing folder gives false without an error code, reported as EEXIST; its contents are not
  // taken over.
  if (std::filesystem::create_directory(part_, ec)) return true;
  error = "cannot write " + out_.string() + ": " + Reason(ec ? ec.value() : EEXIST);
  return false;
}

bool PendingFolder::PutInPlace(PendingFile::Placing placing, std::string& error) {
  const auto failed = [&](int number) {
    error = "cannot put " + out_.string() + " in place: " + Reason(number);
    return false;
  };
  // Replacing needs an old folder at OUT: both the exchange and the first of the two renames below
  // fail with ENOENT when there is none.
  const bool replacing = placing == PendingFile::Placing::kReplace;
  if (renameat2(AT_FDCWD, part_.c_str(), AT_FDCWD, out_.c_str(), replacing ? RENAME_EXCHANGE : RENAME_NOREPLACE) ==
      0) {
    // The old folder now stands under the temporary name.
    if (replacing) RemoveOwnFolder(part_, ownFile_);
    placed_ = true;
    CommitFolder(out_.parent_path());
    return true;
  }
  // These two numbers mean the flag or call is not supported; any other is a real refusal and ends
  // here.
  if (errno != EINVAL && errno != ENOSYS) return failed(errno);
  std::error_code ec;
  if (!replacing) {
    // No rename that refuses a name in use: a folder is made where none is.
    if (::mkdir(out_.c_str(), 0755) != 0) return failed(errno);
    // A rename may replace an empty folder, so the one just made serves as a claim on the name. It
    // is taken away again if the rename fails.
    std::filesystem::rename(part_, out_, ec);
    if (ec) {
      ::rmdir(out_.c_str());
      return failed(ec.value());
    }
  } else {
    std::filesystem::path old = part_;
    // ".maps.part4711.old" still fits the pattern, so PartProcessOf reads 4711 from it and a later
    // run can find it.
    old += ".old";
    std::filesystem::rename(out_, old, ec);
    if (ec) return failed(ec.value());
    std::filesystem::rename(part_, out_, ec);
    if (ec) {
      // A separate code for the way back, so the message tells why the second rename failed.
      std::error_code back;
      std::filesystem::rename(old, out_, back);
      return failed(ec.value());
    }
    RemoveOwnFolder(old, ownFile_);
  }
  placed_ = true;
  CommitFolder(out_.parent_path());
  return true;
}

}  // namespace ostrel::desktop
