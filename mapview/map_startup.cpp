/*
 * Holds the current base-map name and answers yes-or-no checks on map container files. Both checks
 * open their file through OpenDevice and close it on return, so no handle outlives a call. The
 * name sits in one shared MapFileName: LoadStartupMap reads whatever was set last, or the default
 * if Set and Assign were not called before it.
 */
#include "mapview/map_startup.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "frame/settings_store.h"
#include "frame/storage_paths.h"
#include "frame/ui_language.h"
#include "platform/storage/device_files.h"

namespace ostrel {
namespace {

constexpr std::string_view kDefaultMapName = "basemap.vkx";
constexpr int32_t kMaxContainerEntries = 300;
constexpr size_t kDirectoryEntryBytes = 24;
constexpr size_t kEntryExtensionOffset = 9;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenDevice(std::string_view devicePath) {
  if (devicePath.empty()) return nullptr;
  return FilePtr(storage::OpenDeviceFile(devicePath, "rb"));
}

// Little-endian; widening to unsigned first keeps the shift by 24 out of the sign bit.
int32_t ReadI32(const uint8_t* at) {
  return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// "name.ext" of a 24-byte directory entry (each part up to its NUL).
std::string EntryName(const uint8_t* entry) {
  auto part = [](const uint8_t* p, size_t n) {
    size_t length = 0;
    while (length < n && p[length] != 0) ++length;
    return std::string(reinterpret_cast<const char*>(p), length);
  };
  // A part without a NUL takes its full 9 or 7 bytes. An empty extension still leaves the dot, so
  // "TOWN" is listed as "TOWN.".
  return part(entry, kEntryExtensionOffset) + "." + part(entry + kEntryExtensionOffset, 16 - kEntryExtensionOffset);
}

// Reads from the current position, so the file must be freshly opened.
bool DirectoryLists(std::FILE* file, std::string_view name) {
  uint8_t counts[8];
  if (std::fread(counts, 1, sizeof counts, file) != sizeof counts) return false;
  int32_t used = ReadI32(counts);
  int32_t capacity = ReadI32(counts + 4);
  // Bounds the loop before any entry is read: a capacity of 300 passes, a used count of 300 does
  // not.
  if (capacity <= 0 || capacity > kMaxContainerEntries || used <= 0 || used >= kMaxContainerEntries || used > capacity)
    return false;
  for (int32_t i = 0; i < used; ++i) {
    uint8_t entry[kDirectoryEntryBytes];
    if (std::fread(entry, 1, sizeof entry, file) != sizeof entry) return false;
    if (SameNoCase(EntryName(entry), name)) return true;
  }
  return false;
}

bool OpensNonEmpty(std::string_view devicePath) {
  FilePtr file = OpenDevice(devicePath);
  if (!file) return false;
  uint8_t byte = 0;
  return std::fread(&byte, 1, 1, file.get()) == 1;
}

}  // namespace

void InitMapEngine() { ApplyLanguageFonts(); }

void PrepareMapFiles() {}

bool IsMapInMapList(std::string_view devicePath, const char* name) {
  FilePtr file = OpenDevice(devicePath);
  if (!file) return false;
  // Only null skips the directory; an empty name is searched for and never matches, since entry
  // names contain a dot.
  if (name == nullptr) return true;
  return DirectoryLists(file.get(), name);
}

// Assign, not Set, so construction leaves the stored setting alone.
MapFileName::MapFileName() { Assign(kDefaultMapName); }

void MapFileName::Set(std::string_view name) {
  Assign(name);
  // Stores the cut name_, not the argument.
  WriteSettingText(setting::BaseMapFile, name_);
}

void MapFileName::Assign(std::string_view name) { name_ = std::string(name.substr(0, kMaxLength)); }

MapFileName& GetMapFileName() {
  static MapFileName name;
  return name;
}

bool LoadStartupMap() {
  const std::string& name = GetMapFileName().Name();
  // An empty or unopenable file on the best root also falls through to the internal one.
  return OpensNonEmpty(BuildStoragePath(name, kStorageRootBest)) ||
         OpensNonEmpty(BuildStoragePath(name, kStorageRootInternal));
}

void SetInitialMapZoom() {}

}  // namespace ostrel
