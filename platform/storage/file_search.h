// Directory search over device paths: all entries of one folder whose names
// match a pattern, in the manner of the device's find-first / find-next. The
// caller owns the search object, so any number of searches may run at once
// on any threads.
//
// Entries are returned in the order of their names compared without case
// (the host's own directory order is arbitrary). "." and "..", the archive
// sidecar, and host names that the device cannot hold (not convertible to its
// code page, or not a valid device name) are never returned.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::storage {

struct FindData {
  std::string name;          // device code page
  uint64_t size = 0;         // bytes; 0 for a folder
  uint8_t attributes = 0;    // kAttribute... bits
  int64_t lastWriteUtc = 0;  // seconds since 1970-01-01 00:00:00 UTC
};

// Device wildcard match without case: '*' any run of characters, '?' one
// character. A pattern ending in ".*" also matches a name without a dot
// ("*.*" matches every name) and one ending in "." matches only names
// without a dot ("*.").
bool MatchesPattern(std::string_view name, std::string_view pattern);

// One entry found by a search, before it is read.
struct FileSearchCandidate {
  std::string hostName;
  std::string deviceName;
};

class FileSearch {
 public:
  // Starts a search for the device pattern ("\DaVadero\*.IMI") and returns
  // its first entry. False when the folder cannot be read, the pattern is
  // refused or nothing matches; the search is then closed.
  bool First(std::string_view devicePattern, FindData& found);
  // The next entry; false after the last (the search stays open) or when no
  // search is open.
  bool Next(FindData& found);
  void Close();
  bool IsOpen() const { return open_; }

 private:
  std::filesystem::path folder_;
  std::vector<FileSearchCandidate> candidates_;
  size_t next_ = 0;
  bool open_ = false;
};

// The entry of one device path (file or folder); false when it does not exist
// or the path is refused.
bool GetEntryData(std::string_view devicePath, FindData& found);

}  // namespace ostrel::storage
