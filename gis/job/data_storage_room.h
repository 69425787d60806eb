// The room that job logging and raw recording leave free on the data storage
// root (frame/device/data_storage_root.h), and the free figure they share.
// Called from the GUI and receiver threads.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frame/device/memory_dat.h"

namespace ostrel {

// What job logging and raw recording leave free on the data storage root
// besides the open job's own records: the room a MEMORY.DAT save needs (the
// data storage root is the internal storage unless the card is chosen), and
// a margin for the records that close a feature and for what is written
// while the free figure ages.
inline constexpr uint32_t kDataStorageReserve = kMemoryDatSaveRoom + 64000;

// The free room logging and recording keep before they write `more` bytes:
// the reserve and the open job's records (the record memory counter, which
// counts every record the job holds, so the ones Done writes are among
// them), plus `more`.
uint64_t DataStorageRoomToKeep(uint64_t more = 0);

// The free bytes of the data storage root (QueryStorageSpace): the figure
// last asked, less what open streams held in their buffers then (written,
// but not on the medium yet, whichever root they write to), less what
// logging and recording wrote since; asked afresh when fresh is set, when
// the root changed or when the figure is a second old (asking costs more
// than a whole logging step).
uint32_t DataStorageFreeBytes(bool fresh = false);
// Logging and recording tell what they wrote to the data storage root.
void NoteDataStorageWritten(size_t bytes);
// The next DataStorageFreeBytes asks afresh.
void ForgetDataStorageFreeBytes();

}  // namespace ostrel
