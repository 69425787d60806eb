/*
 * Takes a snapshot of one folder's matching names, sorts it and hands the entries out one by one.
 * First splits the device pattern, gathers the names and gets its result through Next, which reads
 * size, attributes and time only when an entry's turn comes. GetEntryData uses the same name check
 * and the same reading for a single path. The position is kept in the search object, so calls on
 * one object must not overlap.
 */
#include "platform/storage/file_search.h"

#include <algorithm>
#include <optional>
#include <sys/stat.h>

#include "platform/storage/code_page.h"
#include "platform/storage/device_path.h"
#include "platform/storage/dos_attributes.h"

namespace ostrel::storage {
namespace {

unsigned char Fold(char c) { return FoldUpperCp1252(static_cast<unsigned char>(c)); }

// Wildcard match with one back-tracking point for the last '*'.
bool Glob(std::string_view name, std::string_view pattern) {
  size_t n = 0, p = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      // Let the last '*' take one more character and retry from there. "ABAC" against "*AC": A
      // matches, B fails against C, so the retry starts at B, then at the second A, where AC fits.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool HasDot(std::string_view name) { return name.find('.') != std::string_view::npos; }

bool Fill(const std::filesystem::path& path, std::string deviceName, FindData& found) {
  struct stat info {};
  // found is written only after stat succeeds, so a failure leaves it as it was.
  if (stat(path.c_str(), &info) != 0) return false;
  bool folder = S_ISDIR(info.st_mode);
  found.name = std::move(deviceName);
  found.size = folder ? 0 : static_cast<uint64_t>(info.st_size);
  found.attributes = DosAttributes(path, info);
  found.lastWriteUtc = info.st_mtim.tv_sec;
  return true;
}

// The device form of a host entry name, when the device can hold it.
std::optional<std::string> DeviceNameOf(const std::string& hostName) {
  if (hostName == kArchiveSidecarName) return std::nullopt;
  auto name = HostToDeviceName(hostName);
  if (!name || !IsValidName(*name)) return std::nullopt;
  return name;
}

// Names without case first, then exact bytes, so that the order never depends
// on the host.
bool NameOrder(const FileSearchCandidate& a, const FileSearchCandidate& b) {
  bool less = std::lexicographical_compare(
      a.deviceName.begin(), a.deviceName.end(), b.deviceName.begin(), b.deviceName.end(),
      [](char x, char y) { return Fold(x) < Fold(y); });
  bool greater = std::lexicographical_compare(
      b.deviceName.begin(), b.deviceName.end(), a.deviceName.begin(), a.deviceName.end(),
      [](char x, char y) { return Fold(x) < Fold(y); });
  // Both are false when the names fold alike; the host name then decides, since a host folder can
  // hold both "a.txt" and "A.TXT".
  if (less != greater) return less;
  return a.hostName < b.hostName;
}

}  // namespace

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  if (Glob(name, pattern)) return true;
  if (HasDot(name)) return false;
  // "README" against "*.*" fails above for want of a dot; without the ".*" the pattern is "*",
  // which matches.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
    return Glob(name, pattern.substr(0, pattern.size() - 2));
  }
  if (!pattern.empty() && pattern.back() == '.') {
    return Glob(name, pattern.substr(0, pattern.size() - 1));
  }
  return false;
}

bool FileSearch::First(std::string_view devicePattern, FindData& found) {
  Close();
  size_t cut = devicePattern.rfind('\\');
  if (cut == std::string_view::npos) return false;
  std::string_view pattern = devicePattern.substr(cut + 1);
  auto folder = MapDevicePath(devicePattern.substr(0, cut));
  if (!folder || !IsValidPattern(pattern)) return false;
  std::error_code ec;
  std::filesystem::directory_iterator it(*folder, ec);
  // A folder that cannot be opened gives no candidates, so Next fails below and the search is
  // closed.
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string hostName = it->path().filename().string();
    auto deviceName = DeviceNameOf(hostName);
    if (deviceName && MatchesPattern(*deviceName, pattern)) {
      candidates_.push_back({hostName, *deviceName});
    }
  }
  std::sort(candidates_.begin(), candidates_.end(), NameOrder);
  folder_ = *folder;
  // Set before the call to Next, which returns nothing while the search is not open.
  open_ = true;
  if (Next(found)) return true;
  Close();
  return false;
}

bool FileSearch::Next(FindData& found) {
  while (open_ && next_ < candidates_.size()) {
    // The position advances even when Fill fails, so an entry deleted since the listing is
    // skipped, not tried again.
    const FileSearchCandidate& candidate = candidates_[next_++];
    if (Fill(folder_ / candidate.hostName, candidate.deviceName, found)) return true;
  }
  return false;
}

void FileSearch::Close() {
  candidates_.clear();
  folder_.clear();
  next_ = 0;
  open_ = false;
}

bool GetEntryData(std::string_view devicePath, FindData& found) {
  auto path = MapDevicePath(devicePath);
  if (!path) return false;
  // The name comes from the mapped host path, not from the spelling in devicePath.
  auto deviceName = DeviceNameOf(path->filename().string());
  return deviceName && Fill(*path, *deviceName, found);
}

}  // namespace ostrel::storage
