/*
 * Loads elevation tiles from their files through three caches, trying the cheapest source first:
 * the decoded tile, then its symbol stream, then the stored bytes found through the index entry.
 * Each step that misses claims a slot under the tile's key and scale and fills it, or invalidates
 * it or marks it as without data. Init must succeed before LoadTile can return samples. The
 * samples stay in their slot, so a returned pointer holds good only until a later load reuses that
 * slot or the caches are freed.
 */
#include "mapview/topo/elevation_tile_cache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "frame/base/engine_alloc.h"
#include "mapdb/containers/data_file_stream.h"
#include "mapview/topo/topo_scale.h"

namespace ostrel {
namespace {

bool gPinned = false;

// The work buffer holds a tile's stored data (up to 65,535 bytes, read
// ahead by the prefix decoder's window) and then serves as the decoder's
// work plane.
constexpr size_t kWorkBufferSamples = kTileWorkSamples + 8;
static_assert(kWorkBufferSamples * 2 >= kTileStreamLimit + 4);

}  // namespace

void SetTileCachePinned(bool pinned) { gPinned = pinned; }
bool TileCachePinned() { return gPinned; }

// Links the slots into a ring: with 4 slots, slot 0 gets next 1 and previous 3. The count must be
// at least 1 for the modulo, which ElevationTileCache::Init ensures.
void LruCache::Init(LruSlot* slots, uint16_t count, uint32_t slotSize, uint8_t* storage) {
  slots_ = slots;
  count_ = count;
  slotSize_ = slotSize;
  storage_ = storage;
  for (uint16_t i = 0; i < count; ++i) {
    slots_[i] = LruSlot{};
    slots_[i].Next = uint16_t((i + 1) % count);
    slots_[i].Previous = uint16_t((count + i - 1) % count);
  }
  current_ = 0;
}

// Relinks a slot directly behind the current one, and Find then makes it current. In the ring 0,
// 1, 2, 3 with 0 current, a hit on 2 gives 0, 2, 1, 3 with 2 current, so that slot 1, the oldest,
// is next to be replaced.
void LruCache::MoveAfterCurrent(uint16_t slot) {
  LruSlot& cur = slots_[current_];
  if (cur.Next == slot || slot == current_) return;
  LruSlot& s = slots_[slot];
  slots_[s.Previous].Next = s.Next;
  slots_[s.Next].Previous = s.Previous;
  s.Previous = current_;
  s.Next = cur.Next;
  slots_[cur.Next].Previous = slot;
  cur.Next = slot;
}

bool LruCache::Find(uint32_t key, uint16_t scale, uint16_t& slot) {
  if (slots_[current_].Key == key && slots_[current_].Scale == scale) {
    slot = current_;
    return true;
  }
  for (uint16_t i = 0; i < count_; ++i) {
    if (slots_[i].Key == key && slots_[i].Scale == scale) {
      MoveAfterCurrent(i);
      current_ = slot = i;
      return true;
    }
  }
  // The oldest slot already follows the current one, so taking it needs no relinking, just a step
  // of the current index.
  const uint16_t victim = gPinned ? 0 : slots_[current_].Next;
  // The slot carries its new key before it has any data. A caller that cannot fill it must
  // invalidate it or record a status, or the next search would find stale content.
  slots_[victim].Key = key;
  slots_[victim].Scale = scale;
  slots_[victim].Status = 0;
  current_ = slot = victim;
  return false;
}

bool ElevationTileCache::Init(TopoScaleSet& set) {
  Free();
  if (!SetupTileBands(kElevationTileSide, kElevationTileSide)) return false;
  const uint16_t tiles = std::max<uint16_t>(set.Memory[kMemoryTiles], 1);
  const uint16_t streams = std::max<uint16_t>(set.Memory[kMemoryStreams], 1);
  const uint16_t entries = std::max<uint16_t>(set.Memory[kMemoryEntries], 1);
  // A slot holds at least one full tile of 16-bit samples, whatever the set reports as its
  // largest.
  const uint32_t tileSize = std::max<uint32_t>(set.LargestDecoded, 2u * kElevationTileSamples);
  const uint32_t streamSize = std::max<uint32_t>(set.LargestStream, 2);
  // One block of records serves all three caches, divided into tiles, streams and entries in that
  // order, so it is freed once.
  records_ = static_cast<LruSlot*>(EngineAlloc(sizeof(LruSlot) * (size_t(tiles) + streams + entries), 1));
  tileStorage_ = static_cast<uint8_t*>(EngineAlloc(size_t(tiles) * tileSize, 0));
  streamStorage_ = static_cast<uint8_t*>(EngineAlloc(size_t(streams) * streamSize, 0));
  entryStorage_ = static_cast<uint8_t*>(EngineAlloc(size_t(entries) * kTileIndexEntrySize, 0));
  work_ = static_cast<int16_t*>(EngineAlloc(kWorkBufferSamples * sizeof(int16_t), 0));
  if (records_ == nullptr || tileStorage_ == nullptr || streamStorage_ == nullptr || entryStorage_ == nullptr ||
      work_ == nullptr) {
    Free();
    return false;
  }
  tiles_.Init(records_, tiles, tileSize, tileStorage_);
  streams_.Init(records_ + tiles, streams, streamSize, streamStorage_);
  entries_.Init(records_ + tiles + streams, entries, kTileIndexEntrySize, entryStorage_);
  set_ = &set;
  Stats = {};
  return true;
}

// Clearing the set pointer makes LoadTile answer kTileNoScale and ListCachedTiles return 0 until
// the next Init.
void ElevationTileCache::Free() {
  EngineFree(records_);
  EngineFree(tileStorage_);
  EngineFree(streamStorage_);
  EngineFree(entryStorage_);
  EngineFree(work_);
  records_ = nullptr;
  tileStorage_ = streamStorage_ = entryStorage_ = nullptr;
  work_ = nullptr;
  set_ = nullptr;
  tiles_ = streams_ = entries_ = LruCache{};
}

bool ElevationTileCache::ReadEntry(const TopoFile& file, int32_t column, int32_t row, uint32_t key, uint16_t scale,
                                   TileIndexEntry& entry) {
  uint16_t slot;
  if (!entries_.Find(key, scale, slot)) {
    // Entries are stored row by row from the file's first tile: with 10 columns and first column
    // and row 1, column 3 of row 2 is entry 1 * 10 + 2 = 12.
    const int64_t number = int64_t(row - file.Tiles.FirstRow) * file.Header.Columns + (column - file.Tiles.FirstColumn);
    const int64_t at = int64_t(file.Header.IndexOffset) + number * int64_t(kTileIndexEntrySize);
    ++Stats.IndexReads;
    if (SubfileStream::Read(file.Stream, SEEK_SET, at, kTileIndexEntrySize, entries_.Data(slot)) !=
        int64_t(kTileIndexEntrySize)) {
      entries_.Invalidate(slot);
      SubfileStream::Open(file.Stream);  // clears the stream's error for the next read
      return false;
    }
  }
  entry = ParseTileIndexEntry(entries_.Data(slot));
  return true;
}

int ElevationTileCache::LoadTile(int32_t column, int32_t row, const int16_t** tile) {
  *tile = nullptr;
  TopoScale* scale = set_ != nullptr ? set_->CurrentScale() : nullptr;
  if (scale == nullptr || work_ == nullptr) return kTileNoScale;
  // Column and row must each fit in 16 bits, as the key packs them into one number: column 3, row
  // 2 is 0x20003.
  if (column < 0 || row < 0 || column > 0xFFFF || row > 0xFFFF) return kTileWithoutData;
  const TopoFile* file = scale->FindFile(column, row);
  if (file == nullptr) return kTileWithoutData;
  const uint32_t key = TileKey(column, row);
  const uint16_t scaleIndex = uint16_t(set_->Current);
  uint16_t slot;
  const bool cached = tiles_.Find(key, scaleIndex, slot);
  int16_t* samples = reinterpret_cast<int16_t*>(tiles_.Data(slot));
  *tile = samples;
  if (cached) return tiles_.Slot(slot).Status == kTileDecoded ? kTileLoaded : kTileWithoutData;

  // The slot is already claimed, so failure is assumed until decoding succeeds. The status is
  // stored on every path below, and a tile without data is thus remembered and not read again
  // while it stays cached.
  uint16_t status = kTileNoData;
  TileIndexEntry entry;
  // Lengths are checked against the file's header, the stream slot and the file size before
  // anything is read or decoded; the end position is summed in 64 bits so that it cannot wrap.
  if (ReadEntry(*file, column, row, key, scaleIndex, entry) && entry.StoredLength != 0 && entry.SymbolLength > 0 &&
      entry.SymbolLength <= file->Header.LargestStream && entry.SymbolLength <= streams_.SlotSize() &&
      int64_t(entry.Offset) + entry.StoredLength <= file->Size) {
    uint16_t streamSlot;
    // In the stream cache Status holds the number of decoded symbols, not a TileStatus. A stream
    // with fewer symbols than the entry demands is decoded again.
    bool have = streams_.Find(key, scaleIndex, streamSlot) && streams_.Slot(streamSlot).Status >= entry.SymbolLength;
    if (!have) {
      uint8_t* stored = reinterpret_cast<uint8_t*>(work_);
      ++Stats.DataReads;
      if (SubfileStream::Read(file->Stream, SEEK_SET, entry.Offset, entry.StoredLength, stored) == entry.StoredLength) {
        ++Stats.SymbolDecodes;
        const size_t n = DecodeTileSymbols(stored, entry.StoredLength, streams_.Data(streamSlot), streams_.SlotSize());
        streams_.Slot(streamSlot).Status = uint16_t(std::min<size_t>(n, 0xFFFF));
        have = n >= entry.SymbolLength;
      } else {
        SubfileStream::Open(file->Stream);
      }
      // Without this a later load would take a failed or short stream for a cached one.
      if (!have) streams_.Invalidate(streamSlot);
    }
    if (have) {
      ++Stats.TileDecodes;
      if (DecodeTile(streams_.Data(streamSlot), entry.SymbolLength, samples, work_) == 1) status = kTileDecoded;
    }
  }
  tiles_.Slot(slot).Status = status;
  return status == kTileDecoded ? kTileLoaded : kTileWithoutData;
}

size_t ElevationTileCache::ListCachedTiles(uint32_t* keys, size_t capacity) const {
  if (set_ == nullptr || set_->Current < 0) return 0;
  size_t n = 0;
  // Status is not looked at, so tiles remembered as without data are listed too. Decoded tiles
  // come first and streams fill what capacity is left.
  for (const LruCache* cache : {&tiles_, &streams_}) {
    const LruCache& c = *cache;
    for (uint16_t i = 0; i < c.Count() && n < capacity; ++i) {
      if (c.Slot(i).Key != kEmptyTileKey && c.Slot(i).Scale == uint16_t(set_->Current)) keys[n++] = c.Slot(i).Key;
    }
  }
  return n;
}

}  // namespace ostrel
