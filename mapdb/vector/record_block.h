// Record blocks of a layer data file (".lay"): the records of one spatial
// index node, decoded into a compact in-memory area.
//
// In the file (little-endian): u16 slot count N, u16 free slot count F
// (F < N), F u16 numbers of the free slots (1-based), then the N - F records
// of the used slots in ascending slot order. A record is u16 L (its size as
// if the box were four plain i32: 2 + 16 + payload), a compressed bounding
// box of 1 to 17 bytes relative to the node's cell origin, and L - 18 bytes
// of payload.
//
// In memory each record starts on a 4-byte boundary: u16 size (L + 2), u16
// zero, the box as 4 x i32 (minimum x, minimum y, maximum x, maximum y,
// relative to the cell origin), then the payload byte for byte at offset 20.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

struct SubfileStream;

inline constexpr size_t kRecordHeaderSize = 20;       // in-memory size word, zero, box
inline constexpr uint16_t kStoredBoxRecordSize = 18;  // L of an empty payload

// One slot of a block: used flag and, for a used slot, the record's offset
// in the record area (for a free slot, the next free slot of the ring).
struct BlockSlot {
  uint8_t used;
  uint8_t unused[3];
  uint32_t word;
};
static_assert(sizeof(BlockSlot) == 8);

struct RecordBlock {
  SubfileStream* stream;
  uint32_t node;
  // Ring of the layer's block cache: most recently used first.
  RecordBlock* prev;
  RecordBlock* next;
  uint8_t* area;
  uint32_t areaSize;
  uint32_t areaUsed;
  BlockSlot* slots;
  uint32_t memorySize;  // allocated area + 8 x N: what the cache counts
  uint16_t placed;      // records placed in the area
  uint16_t slotCount;   // N
  uint16_t error;       // 1 until the block is complete
  uint16_t allUsed;     // F was 0
  uint16_t pins;        // non-zero: iterated or being decoded, never evicted

  // The in-memory record of a used slot (1..N), or null.
  const uint8_t* GetRecord(uint32_t slot) const;
  // The next used slot after the given one (0 starts), or 0 when none.
  uint32_t NextUsedSlot(uint32_t after) const;
};

// Reads and decodes the block of a node; null only when even the block
// record could not be allocated, otherwise the error flag tells success.
RecordBlock* ReadRecordBlock(SubfileStream* stream, uint32_t offset, uint32_t size, uint32_t node);
void DestroyRecordBlock(RecordBlock* block);

// Decodes a compressed bounding box from at most available bytes into
// out (minimum x, minimum y, maximum x, maximum y). The bytes consumed (1 to
// 17, flag byte included), or 0 when the flag announces more than remain.
size_t DecodeBoundingBox(const uint8_t* bytes, size_t available, int32_t out[4]);

// The relative box of an in-memory record.
void RecordBox(const uint8_t* record, int32_t out[4]);
inline uint16_t RecordSize(const uint8_t* record) { return uint16_t(record[0] | record[1] << 8); }

// The read buffer every layer shares to read a block before decoding it.
// Grows to n bytes when smaller (freed and allocated again; capacity 0 when
// that fails).
void EnsureRecordBuffer(uint32_t n);
void ReleaseRecordBuffer();
uint32_t RecordBufferCapacity();

}  // namespace ostrel
