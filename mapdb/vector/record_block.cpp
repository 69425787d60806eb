/*
 * Turns the stored block of one index node into an area of aligned records that are addressed by
 * slot number. ReadRecordBlock loads the whole block into a buffer shared by all reads, marks the
 * free slots, expands the records into the area in file order and then walks the area to give each
 * used slot its offset. The free slots must be marked before that walk, since it skips slots by
 * their used flag. The buffer's content matters only during a read; afterwards lookups go through
 * the slots and the area, which the block owns.
 */
#include "mapdb/vector/record_block.h"

#include <cstring>

#include "frame/base/byte_order.h"
#include "frame/base/engine_alloc.h"
#include "mapdb/containers/data_file_stream.h"
#include "mapdb/vector/layer_types.h"

namespace ostrel {
namespace {

struct RecordBuffer {
  uint8_t* data = nullptr;
  uint32_t capacity = 0;
};

// Returned by reference so that growing or releasing the buffer changes the one that
// ReadRecordBlock reads into.
RecordBuffer& SharedBuffer() {
  static RecordBuffer buffer;
  return buffer;
}

// 25 becomes 28, and a multiple of 4 stays as it is.
constexpr uint32_t RoundUp4(uint64_t n) { return uint32_t((n + 3) & ~uint64_t(3)); }

// Each record needs at most this many bytes more in memory than in the file:
// a one-byte box widens to 16 (+15), the size word gains a zero word (+2)
// and the payload is padded to 4 (+3).
constexpr uint32_t kGrowthPerRecord = 20;

// Places the records of the input into the block's area; true when exactly
// expected records were placed.
bool PlaceRecords(RecordBlock* block, const uint8_t* input, uint32_t inputSize, uint32_t expected) {
  // A record with a one-byte box and 5 payload bytes takes 2 + 1 + 5 = 8 bytes in the file and 20
  // + 5, padded to 28, in memory. That is a growth of exactly 20.
  uint32_t areaSize = RoundUp4(uint64_t(inputSize) + uint64_t(kGrowthPerRecord) * expected);
  block->area = static_cast<uint8_t*>(EngineAlloc(areaSize, 1));
  if (block->area == nullptr) return false;
  block->areaSize = areaSize;
  uint32_t used = 0, pos = 0, placed = 0;
  bool ok = true;
  // These limits are a record with one payload byte: 2 + 1 + 1 bytes in the file and 20 + 1 in
  // memory. A shorter remainder just ends the loop, and the count check below decides whether the
  // block is good.
  while (inputSize - pos >= 4 && areaSize - used >= 21) {
    uint16_t stored = LoadU16Le(input + pos);
    // The lower limit keeps the payload subtraction below from wrapping; the upper one keeps
    // stored + 2 within 16 bits.
    if (stored < kStoredBoxRecordSize || stored > 0xFFFF - 2) {
      ok = false;
      break;
    }
    int32_t box[4];
    size_t boxBytes = DecodeBoundingBox(input + pos + 2, inputSize - pos - 2, box);
    if (boxBytes == 0) {
      ok = false;
      break;
    }
    uint32_t payloadAt = pos + 2 + uint32_t(boxBytes);
    uint32_t payload = stored - kStoredBoxRecordSize;
    // The first test must come first: it keeps inputSize - payloadAt from wrapping.
    if (payloadAt >= inputSize || inputSize - payloadAt < payload || areaSize - used < kRecordHeaderSize + payload) {
      ok = false;
      break;
    }
    uint8_t* out = block->area + used;
    // The in-memory header is 20 bytes where the stored size assumes 18, so a stored size of 23
    // becomes 25.
    StoreU16Le(out, uint16_t(stored + 2));
    StoreU16Le(out + 2, 0);
    for (int i = 0; i < 4; ++i) StoreU32Le(out + 4 + 4 * i, uint32_t(box[i]));
    std::memcpy(out + kRecordHeaderSize, input + payloadAt, payload);
    // The padding is not part of the size word, so AssignOffsets has to repeat this same rounding
    // to find the next record.
    used += RoundUp4(kRecordHeaderSize + payload);
    if (used > areaSize) used = areaSize;
    pos = payloadAt + payload;
    ++placed;
  }
  block->areaUsed = used;
  block->placed = uint16_t(placed > 0xFFFF ? 0xFFFF : placed);
  if (!ok || placed != expected) {
    EngineFree(block->area);
    block->area = nullptr;
    block->areaSize = block->areaUsed = 0;
    return false;
  }
  return true;
}

// Marks the listed slots free and links them in the order listed. Every
// number must lie in 1..N - 1 (the last slot is always used) and appear once.
bool MarkFreeSlots(RecordBlock* block, const uint8_t* list, uint16_t freeCount) {
  const uint16_t n = block->slotCount;
  uint32_t first = 0, previous = 0;
  for (uint16_t i = 0; i < freeCount; ++i) {
    uint16_t s = LoadU16Le(list + 2 * i);
    // Slots start out as used, so finding one already free means that the list names it twice.
    if (s < 1 || s >= n || block->slots[s - 1].used == 0) return false;
    block->slots[s - 1].used = 0;
    if (previous != 0) block->slots[previous - 1].word = s;
    if (first == 0) first = s;
    previous = s;
  }
  // Closes the ring: the list 3, 5, 2 links 3 to 5, 5 to 2 and 2 back to 3. A single free slot
  // links to itself.
  if (previous != 0) block->slots[previous - 1].word = first;
  return true;
}

// Gives each used slot its record's offset; the walk must end on slot N
// with exactly N - F records.
bool AssignOffsets(RecordBlock* block, uint32_t expected) {
  uint32_t offset = 0, count = 0, lastAssigned = 0;
  for (uint32_t s = 1; s <= block->slotCount; ++s) {
    BlockSlot& slot = block->slots[s - 1];
    if (slot.used == 0) continue;
    // Running out of records early leaves the last slot unassigned, which the final check turns
    // into a failure.
    if (offset >= block->areaUsed) break;
    slot.word = offset;
    offset += RoundUp4(RecordSize(block->area + offset));
    ++count;
    lastAssigned = s;
  }
  return lastAssigned == block->slotCount && count == expected;
}

}  // namespace

// Each coordinate has a 2-bit width code in the flag byte, lowest bits first: 0 is four bytes, 1
// two, 2 one and 3 none, meaning zero. The bytes ED 2C 01 0A hold the codes 1, 3, 2, 3: minimum x
// is 300, minimum y 0, maximum x 300 + 10 = 310 and maximum y 0 + 0 = 0, with 4 bytes consumed.
size_t DecodeBoundingBox(const uint8_t* bytes, size_t available, int32_t out[4]) {
  if (available < 1) return 0;
  const uint8_t flag = bytes[0];
  size_t pos = 1;
  for (int i = 0; i < 4; ++i) {
    const int code = (flag >> (2 * i)) & 3;
    const size_t width = code == 0 ? 4 : code == 1 ? 2 : code == 2 ? 1 : 0;
    // Passing this test keeps pos at or below available, so the subtraction cannot wrap on the
    // next turn.
    if (available - pos < width) return 0;
    uint32_t value = width == 4   ? LoadU32Le(bytes + pos)
                     : width == 2 ? LoadU16Le(bytes + pos)
                     : width == 1 ? bytes[pos]
                                  : 0;
    pos += width;
    if (i < 2) {
      out[i] = int32_t(value);  // minimum x, minimum y
    } else if (code == 0) {
      out[i] = int32_t(value);  // maximum stored whole
    } else {
      out[i] = WrapAdd(out[i - 2], int32_t(value));  // maximum from minimum
    }
  }
  return pos;
}

const uint8_t* RecordBlock::GetRecord(uint32_t slot) const {
  if (slot == 0 || slot > slotCount || slots == nullptr || area == nullptr) return nullptr;
  const BlockSlot& s = slots[slot - 1];
  // A free slot's word is a ring link, not an offset, so it must not be used to address the area.
  if (s.used == 0) return nullptr;
  return area + s.word;
}

uint32_t RecordBlock::NextUsedSlot(uint32_t after) const {
  if (slots == nullptr) return 0;
  if (allUsed) return after < slotCount ? after + 1 : 0;
  for (uint32_t s = after + 1; s <= slotCount; ++s) {
    if (slots[s - 1].used) return s;
  }
  return 0;
}

void RecordBox(const uint8_t* record, int32_t out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = LoadI32Le(record + 4 + 4 * i);
}

RecordBlock* ReadRecordBlock(SubfileStream* stream, uint32_t offset, uint32_t size, uint32_t node) {
  auto* block = static_cast<RecordBlock*>(EngineAlloc(sizeof(RecordBlock), 1));
  if (block == nullptr) return nullptr;
  block->stream = stream;
  block->node = node;
  // Set first so that each early return below reports failure. Such a block is partly filled and
  // still has to go to DestroyRecordBlock.
  block->error = 1;
  EnsureRecordBuffer(size);
  RecordBuffer& buffer = SharedBuffer();
  if (buffer.data == nullptr || size < 4 || buffer.capacity < size) return block;
  if (SubfileStream::Read(stream, 0, offset, size, buffer.data) != int64_t(size)) return block;
  const uint16_t n = LoadU16Le(buffer.data), freeCount = LoadU16Le(buffer.data + 2);
  // Also rejects a block of no slots, since 0 >= 0.
  if (freeCount >= n) return block;
  const uint64_t headerBytes = 4 + 2 * uint64_t(freeCount);
  if (headerBytes >= size) return block;
  block->slotCount = n;
  block->slots = static_cast<BlockSlot*>(EngineAlloc(sizeof(BlockSlot) * n, 1));
  // The allocations below may purge caches, never this buffer: nothing in a
  // purge reads a block.
  if (block->slots == nullptr) return block;
  for (uint16_t i = 0; i < n; ++i) block->slots[i].used = 1;
  if (freeCount == 0) {
    block->allUsed = 1;
  } else if (!MarkFreeSlots(block, buffer.data + 4, freeCount)) {
    return block;
  }
  const uint32_t expected = uint32_t(n - freeCount);
  if (!PlaceRecords(block, buffer.data + headerBytes, uint32_t(size - headerBytes), expected)) return block;
  if (!AssignOffsets(block, expected)) return block;
  block->memorySize = block->areaSize + uint32_t(sizeof(BlockSlot)) * n;
  // Cleared only after the slots, records and offsets have all agreed on the counts.
  block->error = 0;
  return block;
}

// Does not take the block out of the cache ring or touch its stream; a linked block must be
// unlinked first.
void DestroyRecordBlock(RecordBlock* block) {
  if (block == nullptr) return;
  EngineFree(block->area);
  EngineFree(block->slots);
  EngineFree(block);
}

void EnsureRecordBuffer(uint32_t n) {
  RecordBuffer& buffer = SharedBuffer();
  if (n <= buffer.capacity) return;
  // The old bytes are not carried over, so pointers into the buffer are invalid after it grows.
  EngineFree(buffer.data);
  buffer.data = static_cast<uint8_t*>(EngineAlloc(n, 0));
  buffer.capacity = buffer.data == nullptr ? 0 : n;
}

void ReleaseRecordBuffer() {
  RecordBuffer& buffer = SharedBuffer();
  EngineFree(buffer.data);
  buffer.data = nullptr;
  buffer.capacity = 0;
}

uint32_t RecordBufferCapacity() { return SharedBuffer().capacity; }

}  // namespace ostrel
