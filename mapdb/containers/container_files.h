// The two map containers of the run (index 0 the base-map container, 1 the
// detail-map container): the open file, its directory and the table of open
// subfiles of each.
//
// A container file (little-endian) starts with the used count and the
// capacity of its directory (i32 each), followed by capacity directory
// entries of 24 bytes; subfile data lies anywhere after them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frame/storage/map_container_state.h"

namespace ostrel {

inline constexpr int32_t kContainerMaxEntries = 300;
inline constexpr size_t kContainerHeaderBytes = 8;

// One directory entry as stored in the file.
struct ContainerDirEntry {
  char name[9];       // up to 8 characters, NUL-terminated
  char extension[4];  // up to 3 characters, NUL-terminated
  uint8_t unused[3];
  uint32_t offset;  // first byte of the subfile from the start of the container
  uint32_t size;    // bytes
};
static_assert(sizeof(ContainerDirEntry) == 24);
static_assert(offsetof(ContainerDirEntry, extension) == 9);
static_assert(offsetof(ContainerDirEntry, offset) == 16);
static_assert(offsetof(ContainerDirEntry, size) == 20);

struct ContainerDirCounts {
  int32_t used;      // entries searched by name, 1..299
  int32_t capacity;  // entries stored (and subfiles open at once), 1..300
};

// A directory as loaded. An entry whose name or extension has no NUL inside
// its field, or whose data does not lie inside the file, is not usable and
// is never found.
struct ContainerDirectory {
  ContainerDirCounts counts{};
  ContainerDirEntry entries[kContainerMaxEntries]{};
  bool usable[kContainerMaxEntries]{};
};

inline constexpr uint8_t kSlotInUse = 0x01;
inline constexpr uint8_t kSlotAtEnd = 0x02;

struct OpenSubfileSlot {
  uint16_t entry;     // directory entry index
  uint32_t position;  // read position from the subfile's start
  uint8_t flags;      // kSlotInUse, kSlotAtEnd
};

// Directory and open-subfile slots of container 0 or 1 (other indexes give
// the base container's: callers check the index first).
ContainerDirectory& GetContainerDirectory(int container);
OpenSubfileSlot* GetContainerSlots(int container);

// Reads and checks a directory from the current position of the stream:
// false unless 1 <= capacity <= 300, 1 <= used <= 299, used <= capacity and
// all capacity entries could be read. fileSize bounds the entries' data.
bool ReadContainerDirectory(StorageFile* stream, uint32_t fileSize, ContainerDirectory& directory);
// Reads the directory of an open container from the start of its file; on
// success frees every slot, on failure marks the container closed.
bool LoadContainerDirectory(int container);

// Looks the name ("LAY_INFO.INI", case ignored) up among the used entries
// under the global data lock; the first match's index goes to index.
bool FindContainerSubfile(std::string_view name, const ContainerDirCounts& counts,
                          const ContainerDirectory& directory, int& index);
// Whether the base (0) or detail (any other) directory lists the name.
bool ContainerHasSubfile(int container, std::string_view name);

// Closes both containers and forgets their directories and slots.
void CloseMapContainers();

}  // namespace ostrel
