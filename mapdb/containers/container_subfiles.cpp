/*
 * Gives each open subfile its own read position although the subfiles of a container share one
 * file stream. Opening claims a slot in the container's table and packs container and slot into
 * the handle; close, seek and read first turn the handle back into file, directory entry and slot
 * through Resolve. Seeking changes just the slot, and a read positions the shared stream itself
 * before taking bytes. A failed handle check sets ContainerErrno.
 */
#include "mapdb/containers/container_subfiles.h"

#include <cstdio>

#include "frame/storage/storage_files.h"
#include "mapdb/containers/container_files.h"

namespace ostrel {
namespace {

struct OpenSubfile {
  ContainerFileState* file;
  const ContainerDirEntry* entry;
  OpenSubfileSlot* slot;
};

// Unpacks and checks a handle: 0x00050001 is slot 5 of container 1. kNoSubfile gives container
// 65535 and is refused, as is a handle whose slot has been freed or whose container is closed. The
// pointers in out refer to the shared tables, so changes to the slot last beyond the call.
bool Resolve(SubfileHandle handle, OpenSubfile& out) {
  int container = int(handle & 0xFFFF);
  int slot = int16_t(handle >> 16);
  if (container >= kMapContainerCount) return false;
  ContainerFileState& file = GetContainerFileState(container);
  const ContainerDirectory& directory = GetContainerDirectory(container);
  if (!file.open || slot < 0 || slot >= directory.counts.capacity) return false;
  OpenSubfileSlot& s = GetContainerSlots(container)[slot];
  if (!(s.flags & kSlotInUse) || s.entry >= directory.counts.capacity) return false;
  out = {&file, &directory.entries[s.entry], &s};
  return true;
}

int FindFreeSlot(int container) {
  const ContainerDirectory& directory = GetContainerDirectory(container);
  OpenSubfileSlot* slots = GetContainerSlots(container);
  for (int i = 0; i < directory.counts.capacity; ++i) {
    if (!(slots[i].flags & kSlotInUse)) return i;
  }
  return -1;
}

// One container's attempt; the handle, or kNoSubfile with the error set.
SubfileHandle OpenIn(int container, std::string_view name, int mode) {
  int slot = FindFreeSlot(container);
  // The checks run in the order slot, name, mode, so a full table is reported even for a name that
  // is not listed.
  if (slot < 0) {
    ContainerErrno() = kContainerNoSlot;
    return kNoSubfile;
  }
  const ContainerDirectory& directory = GetContainerDirectory(container);
  int entry = 0;
  if (!FindContainerSubfile(name, directory.counts, directory, entry)) {
    ContainerErrno() = kContainerNoEntry;
    return kNoSubfile;
  }
  if (mode & 3) {
    ContainerErrno() = kContainerInvalid;
    return kNoSubfile;
  }
  GetContainerSlots(container)[slot] = {uint16_t(entry), 0, kSlotInUse};
  ContainerErrno() = kContainerOk;
  // The slot is below 300, so the handle's top bit stays clear and SubfileHandleFailed does not
  // take it for a failure.
  return SubfileHandle(container) | SubfileHandle(slot) << 16;
}

}  // namespace

// A successful open resets this to kContainerOk; successful close, seek and read calls leave the
// earlier number, so look at it only after a failure.
int& ContainerErrno() {
  static int error = 0;
  return error;
}

// Any failure in the base container moves on to the detail container, so the error number left is
// that of the last one tried. With no container open it is not changed.
SubfileHandle OpenContainerSubfile(std::string_view name, int mode) {
  for (int container = 0; container < kMapContainerCount; ++container) {
    if (!GetContainerFileState(container).open) continue;
    SubfileHandle handle = OpenIn(container, name, mode);
    if (!SubfileHandleFailed(handle)) return handle;
  }
  return kNoSubfile;
}

// Frees the slot for the next open. The handle must not be used afterwards: a later open that
// takes the same slot returns the same value.
int CloseContainerSubfile(SubfileHandle handle) {
  OpenSubfile open{};
  if (!Resolve(handle, open)) {
    ContainerErrno() = kContainerBadHandle;
    return -1;
  }
  *open.slot = {};
  return 0;
}

int64_t SeekContainerSubfile(SubfileHandle handle, int64_t offset, int whence) {
  OpenSubfile open{};
  if (!Resolve(handle, open)) {
    ContainerErrno() = kContainerBadHandle;
    return -1;
  }
  const int64_t size = open.entry->size;
  int64_t base = 0;
  switch (whence & 3) {
    case 0: base = 0; break;
    case 1: base = open.slot->position; break;
    case 2: base = size; break;
    default:
      ContainerErrno() = kContainerInvalid;
      return -1;
  }
  // Offsets stay far below 2^62, so the sum cannot overflow.
  if (offset > (int64_t(1) << 40) || offset < -(int64_t(1) << 40)) {
    ContainerErrno() = kContainerInvalid;
    return -1;
  }
  int64_t target = base + offset;
  if (target < 0) {
    ContainerErrno() = kContainerInvalid;
    return -1;
  }
  // Stops at the end: in a subfile of 100 bytes, moving 80 on from position 40 gives 100, not 120.
  open.slot->position = uint32_t(target > size ? size : target);
  open.slot->flags &= uint8_t(~kSlotAtEnd);
  return open.slot->position;
}

int64_t ReadContainerSubfile(SubfileHandle handle, void* buffer, size_t count) {
  OpenSubfile open{};
  if (!Resolve(handle, open) || buffer == nullptr) {
    ContainerErrno() = kContainerBadHandle;
    return -1;
  }
  OpenSubfileSlot& slot = *open.slot;
  // Once the end mark is set, reads give 0 until a seek clears it. A request for 0 bytes sets the
  // mark as well.
  if (count == 0 || (slot.flags & kSlotAtEnd)) {
    slot.flags |= kSlotAtEnd;
    return 0;
  }
  uint64_t remaining = open.entry->size > slot.position ? open.entry->size - slot.position : 0;
  if (count > remaining) {
    count = size_t(remaining);
    // Set when more is asked for than is left: at position 90 of 100, a request for 20 reads 10
    // and sets the mark, while one for exactly 10 leaves it clear until the next read.
    slot.flags |= kSlotAtEnd;
  }
  if (count == 0) return 0;
  // The slot's position counts from the subfile's start, so the entry's offset is added to get the
  // place in the container. The seek is needed for each read because other subfiles move the same
  // stream.
  uint64_t absolute = uint64_t(open.entry->offset) + slot.position;
  if (StorageSeek(open.file->stream, int64_t(absolute), SEEK_SET) != 0) return 0;
  size_t read = StorageRead(open.file->stream, buffer, count);
  // Advances by the bytes received, not those requested, so after a short read the next one
  // continues at the right place.
  slot.position += uint32_t(read);
  return int64_t(read);
}

}  // namespace ostrel
