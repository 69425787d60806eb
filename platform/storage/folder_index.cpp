#include "platform/storage/folder_index.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/storage/code_page.h"

namespace ostrel::storage {
namespace {

// Folders indexed at once; the one used longest ago goes first.
constexpr size_t kMaxFolders = 16;
constexpr uint32_t kWatchedEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t kFolderGone = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

std::atomic<uint64_t> listings{0};

// A device name folded as the device compares names.
std::string KeyOf(std::string_view deviceName) {
  std::string key(deviceName);
  for (char& c : key) c = static_cast<char>(FoldUpperCp1252(static_cast<unsigned char>(c)));
  return key;
}

// The key of a host name; nothing for a name the device cannot hold.
std::optional<std::string> KeyOfHostName(std::string_view hostName) {
  std::optional<std::string> deviceName = HostToDeviceName(hostName);
  if (!deviceName) return std::nullopt;
  return KeyOf(*deviceName);
}

struct Folder {
  std::filesystem::path path;
  dev_t device = 0;
  ino_t inode = 0;
  int watch = -1;
  uint64_t lastUse = 0;
  std::unordered_map<std::string, std::vector<std::string>> names;  // key -> host names

  void Add(const std::string& hostName) {
    std::optional<std::string> key = KeyOfHostName(hostName);
    if (!key) return;
    std::vector<std::string>& same = names[*key];
    if (std::find(same.begin(), same.end(), hostName) == same.end()) same.push_back(hostName);
  }
  void Remove(const std::string& hostName) {
    std::optional<std::string> key = KeyOfHostName(hostName);
    if (!key) return;
    auto it = names.find(*key);
    if (it == names.end()) return;
    std::erase(it->second, hostName);
    if (it->second.empty()) names.erase(it);
  }
  std::optional<std::filesystem::path> Find(std::string_view deviceName) const {
    auto it = names.find(KeyOf(deviceName));
    if (it == names.end()) return std::nullopt;
    return path / it->second.front();
  }
};

// Lists the folder into an index; false when it cannot be read.
bool List(const std::filesystem::path& path, Folder& into) {
  ++listings;
  std::error_code ec;
  std::filesystem::directory_iterator it(path, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    into.Add(it->path().filename().string());
  }
  return !ec;
}

class Indexes {
 public:
  std::optional<std::filesystem::path> Find(const std::filesystem::path& path, std::string_view deviceName) {
    std::lock_guard lock(mutex_);
    if (notify_ == kNotTried) notify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    Folder* folder = notify_ >= 0 ? Indexed(path, info) : nullptr;
    if (folder == nullptr) {
      // No reports to follow the folder by: list it for this lookup.
      Folder once;
      once.path = path;
      List(path, once);
      return once.Find(deviceName);
    }
    folder->lastUse = ++uses_;
    return folder->Find(deviceName);
  }

 private:
  static constexpr int kNotTried = -2;

  // The index of the folder, brought up to date; null when the folder
  // cannot be watched.
  Folder* Indexed(const std::filesystem::path& path, const struct stat& info) {
    ApplyReports();
    auto it = std::find_if(folders_.begin(), folders_.end(), [&](const auto& f) { return f->path == path; });
    if (it != folders_.end()) {
      if ((*it)->device == info.st_dev && (*it)->inode == info.st_ino) return it->get();
      Drop(it);  // another folder under the same name now
    }
    return Make(path, info);
  }

  Folder* Make(const std::filesystem::path& path, const struct stat& info) {
    // Watched before it is listed, so that no change between the two is lost.
    int watch = inotify_add_watch(notify_, path.c_str(), kWatchedEvents);
    if (watch < 0) return nullptr;
    // One folder reached under two names shares its watch: one index of it.
    auto same = std::find_if(folders_.begin(), folders_.end(), [&](const auto& f) { return f->watch == watch; });
    if (same != folders_.end()) folders_.erase(same);
    auto folder = std::make_unique<Folder>();
    folder->path = path;
    folder->device = info.st_dev;
    folder->inode = info.st_ino;
    folder->watch = watch;
    if (!List(path, *folder)) {
      inotify_rm_watch(notify_, watch);
      return nullptr;
    }
    if (folders_.size() >= kMaxFolders) {
      Drop(std::min_element(folders_.begin(), folders_.end(),
                            [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; }));
    }
    folders_.push_back(std::move(folder));
    return folders_.back().get();
  }

  void Drop(std::vector<std::unique_ptr<Folder>>::iterator it) {
    inotify_rm_watch(notify_, (*it)->watch);
    folders_.erase(it);
  }

  void DropAll() {
    while (!folders_.empty()) Drop(folders_.begin());
  }

  // Reads every report the kernel holds and applies it to the indexes.
  void ApplyReports() {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      ssize_t n = read(notify_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        Apply(*event);
      }
    }
  }

  void Apply(const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
      DropAll();  // reports were lost: every folder is listed again when asked
      return;
    }
    auto it = std::find_if(folders_.begin(), folders_.end(), [&](const auto& f) { return f->watch == event.wd; });
    if (it == folders_.end()) return;
    if (event.mask & kFolderGone) {
      Drop(it);
      return;
    }
    if (event.len == 0) return;
    std::string name(event.name);  // NUL-padded
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) (*it)->Add(name);
    if (event.mask & (IN_DELETE | IN_MOVED_FROM)) (*it)->Remove(name);
  }

  std::mutex mutex_;
  int notify_ = kNotTried;
  std::vector<std::unique_ptr<Folder>> folders_;
  uint64_t uses_ = 0;
};

Indexes& TheIndexes() {
  // Never destroyed: lookups may run while the process ends.
  static auto* indexes = new Indexes;
  return *indexes;
}

}  // namespace

std::optional<std::filesystem::path> FindNameNoCase(const std::filesystem::path& folder,
                                                    std::string_view deviceName) {
  return TheIndexes().Find(folder, deviceName);
}

uint64_t FolderListings() { return listings.load(); }

}  // namespace ostrel::storage
