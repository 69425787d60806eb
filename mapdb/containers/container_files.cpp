/*
 * Keeps the directory and open-subfile slots of both map containers and finds subfiles by name.
 * LoadContainerDirectory rewinds an opened container, has its directory read and checked, and then
 * frees the slots; name searches work on the loaded copy without touching the file. A used count
 * of 0 stands for no directory: searches then find nothing. Loading expects the container's stream
 * and size to be set beforehand in its ContainerFileState.
 */
#include "mapdb/containers/container_files.h"

#include <cstring>

#include "frame/base/compare_no_case.h"
#include "frame/base/critical_section.h"
#include "frame/storage/storage_files.h"
#include "frame/base/byte_order.h"

namespace ostrel {
namespace {

struct ContainerTables {
  ContainerDirectory directory;
  OpenSubfileSlot slots[kContainerMaxEntries];
};

ContainerTables& Tables(int container) {
  static ContainerTables tables[kMapContainerCount];
  return tables[container == kDetailContainer ? kDetailContainer : kBaseContainer];
}

bool HasNul(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

// Takes the fields from their fixed places in the 24-byte record: name at 0, extension at 9,
// unused bytes at 13, offset at 16, size at 20. The two numbers are read as little-endian whatever
// the host's byte order.
ContainerDirEntry DecodeEntry(const uint8_t* bytes) {
  ContainerDirEntry entry{};
  std::memcpy(entry.name, bytes, sizeof entry.name);
  std::memcpy(entry.extension, bytes + 9, sizeof entry.extension);
  std::memcpy(entry.unused, bytes + 13, sizeof entry.unused);
  entry.offset = LoadU32Le(bytes + 16);
  entry.size = LoadU32Le(bytes + 20);
  return entry;
}

bool EntryUsable(const ContainerDirEntry& entry, uint32_t fileSize) {
  if (!HasNul(entry.name, sizeof entry.name) || !HasNul(entry.extension, sizeof entry.extension))
    return false;
  // Added in 64 bits because a 32-bit sum could wrap: offset 0xFFFFFFF0 with size 0x20 would come
  // out as 0x10 and pass the check.
  return uint64_t(entry.offset) + entry.size <= fileSize;
}

// The used count stops one below the table size, so 299 used of 300 is accepted and 300 of 300 is
// refused.
bool CountsValid(const ContainerDirCounts& counts) {
  return counts.capacity >= 1 && counts.capacity <= kContainerMaxEntries && counts.used >= 1 &&
         counts.used <= kContainerMaxEntries - 1 && counts.used <= counts.capacity;
}

}  // namespace

ContainerDirectory& GetContainerDirectory(int container) { return Tables(container).directory; }

OpenSubfileSlot* GetContainerSlots(int container) { return Tables(container).slots; }

bool ReadContainerDirectory(StorageFile* stream, uint32_t fileSize, ContainerDirectory& directory) {
  uint8_t header[kContainerHeaderBytes];
  if (stream == nullptr || StorageRead(stream, header, sizeof header) != sizeof header) return false;
  ContainerDirCounts counts{LoadI32Le(header), LoadI32Le(header + 4)};
  if (!CountsValid(counts)) return false;
  // Reads all capacity entries, not just the used ones. A bad entry is marked unusable and the
  // rest still load; only a short read refuses the directory.
  for (int32_t i = 0; i < counts.capacity; ++i) {
    uint8_t bytes[sizeof(ContainerDirEntry)];
    if (StorageRead(stream, bytes, sizeof bytes) != sizeof bytes) return false;
    directory.entries[i] = DecodeEntry(bytes);
    directory.usable[i] = EntryUsable(directory.entries[i], fileSize);
  }
  // Set last, so a directory that failed midway does not gain counts for entries that were not all
  // read.
  directory.counts = counts;
  return true;
}

bool LoadContainerDirectory(int container) {
  ContainerFileState& state = GetContainerFileState(container);
  ContainerDirectory& directory = GetContainerDirectory(container);
  directory.counts = {};
  bool loaded = state.stream != nullptr && StorageSeek(state.stream, 0, SEEK_SET) == 0 &&
                ReadContainerDirectory(state.stream, state.size, directory);
  if (!loaded) {
    directory.counts = {};
    // The stream pointer is kept, so CloseMapContainers still closes the file.
    state.open = false;
    return false;
  }
  // Slots refer to entries by index, so those left from an earlier directory would point into the
  // new one.
  std::memset(GetContainerSlots(container), 0, sizeof(OpenSubfileSlot) * kContainerMaxEntries);
  return true;
}

bool FindContainerSubfile(std::string_view name, const ContainerDirCounts& counts,
                          const ContainerDirectory& directory, int& index) {
  // Splits at the first dot: "LAY_INFO.INI" gives "LAY_INFO" and "INI". A name without a dot has
  // an empty extension and matches just an entry whose extension is empty too.
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  CriticalSectionGuard lock(GlobalDataLock());
  // The counts come in as a separate argument, so they are held to the array bounds here. On a
  // miss index is left unchanged.
  int used = counts.used < 0 ? 0 : counts.used > kContainerMaxEntries ? kContainerMaxEntries : counts.used;
  for (int i = 0; i < used; ++i) {
    if (!directory.usable[i]) continue;
    const ContainerDirEntry& entry = directory.entries[i];
    std::string_view entryName(entry.name, strnlen(entry.name, sizeof entry.name));
    std::string_view entryExtension(entry.extension, strnlen(entry.extension, sizeof entry.extension));
    // The base part must end where the entry's name ends (no 9-character
    // base matches a shorter stored name).
    if (base.size() != entryName.size() || extension.size() != entryExtension.size()) continue;
    if (CompareNoCase(base, entryName) == 0 && CompareNoCase(extension, entryExtension) == 0) {
      index = i;
      return true;
    }
  }
  return false;
}

bool ContainerHasSubfile(int container, std::string_view name) {
  const ContainerDirectory& directory = GetContainerDirectory(container == 0 ? 0 : 1);
  int index = 0;
  return FindContainerSubfile(name, directory.counts, directory, index);
}

void CloseMapContainers() {
  for (int container = 0; container < kMapContainerCount; ++container) {
    ContainerFileState& state = GetContainerFileState(container);
    if (state.stream != nullptr) StorageClose(state.stream);
    // Clears the stream pointer, so it must follow the close; a second call then finds no stream
    // to close.
    state = {};
    GetContainerDirectory(container).counts = {};
    std::memset(GetContainerSlots(container), 0, sizeof(OpenSubfileSlot) * kContainerMaxEntries);
  }
}

}  // namespace ostrel
