// The caches between the elevation tile files and the elevation layer:
// decoded 128 x 128 tiles, the tiles' symbol streams and their index
// entries, each in a least-recently-used cache of fixed slots sized from the
// layer's configuration. Every item carries its tile key and its scale, so
// the caches stay valid across scale changes.
//
// Tile key: tile column + (tile row << 16), in the current scale's numbering
// (its first column and row are 1). While the caches are pinned (a profile
// is being computed) every miss takes slot 0, so the tiles of the map view
// stay cached. GUI thread only; nothing is allocated per tile.
#pragma once
#include <cstddef>
#include <cstdint>

#include "mapview/topo/elevation_tile_decoder.h"

namespace ostrel {

struct TopoFile;
struct TopoScaleSet;

inline constexpr uint32_t kEmptyTileKey = 0xFFFFFFFF;
inline constexpr uint32_t TileKey(int32_t column, int32_t row) { return uint32_t(column) + (uint32_t(row) << 16); }

// Whether every cache miss takes slot 0 (global).
void SetTileCachePinned(bool pinned);
bool TileCachePinned();

struct LruSlot {
  uint32_t Key = kEmptyTileKey;
  uint16_t Next = 0, Previous = 0;
  uint16_t Scale = 0;
  uint16_t Status = 0;  // decoded tiles: kTileDecoded or kTileNoData
};

// Slot records in a circular doubly linked list: the current slot is the
// most recently used one, its next slot the least recently used.
class LruCache {
 public:
  void Init(LruSlot* slots, uint16_t count, uint32_t slotSize, uint8_t* storage);
  // Found: the slot holding key and scale becomes current. Not found: the
  // least recently used slot (slot 0 while pinned) takes them, becomes
  // current, and the caller fills it.
  bool Find(uint32_t key, uint16_t scale, uint16_t& slot);
  // Forgets the slot's item (a fill that failed).
  void Invalidate(uint16_t slot) { slots_[slot].Key = kEmptyTileKey; }
  uint8_t* Data(uint16_t slot) const { return storage_ + size_t(slot) * slotSize_; }
  LruSlot& Slot(uint16_t slot) { return slots_[slot]; }
  const LruSlot& Slot(uint16_t slot) const { return slots_[slot]; }
  uint16_t Count() const { return count_; }
  uint32_t SlotSize() const { return slotSize_; }

 private:
  void MoveAfterCurrent(uint16_t slot);
  LruSlot* slots_ = nullptr;
  uint8_t* storage_ = nullptr;
  uint16_t count_ = 0;
  uint32_t slotSize_ = 0;
  uint16_t current_ = 0;
};

enum TileStatus : uint16_t { kTileDecoded = 0, kTileNoData = 1 };

// LoadTile results.
enum TileLoad : int { kTileNoScale = 0, kTileWithoutData = 1, kTileLoaded = 2 };

class ElevationTileCache {
 public:
  ElevationTileCache() = default;
  ~ElevationTileCache() { Free(); }
  ElevationTileCache(const ElevationTileCache&) = delete;
  ElevationTileCache& operator=(const ElevationTileCache&) = delete;

  // Sizes and allocates the caches and the work buffer for the scale set;
  // false when an allocation fails.
  bool Init(TopoScaleSet& set);
  void Free();
  // Tile (column, row) of the current scale: kTileLoaded with its samples
  // (row by row, southern row first), kTileWithoutData (tile null, or its
  // slot, whose content is not valid) or kTileNoScale (tile null).
  int LoadTile(int32_t column, int32_t row, const int16_t** tile);
  // Keys of the current scale's tiles in the decoded-tile and symbol-stream
  // caches (a key may appear twice); the count written.
  size_t ListCachedTiles(uint32_t* keys, size_t capacity) const;

  // What the caches did, for tests and benchmarks.
  struct Counters {
    uint32_t IndexReads = 0, DataReads = 0, SymbolDecodes = 0, TileDecodes = 0;
  };
  Counters Stats;

 private:
  bool ReadEntry(const TopoFile& file, int32_t column, int32_t row, uint32_t key, uint16_t scale,
                 TileIndexEntry& entry);
  TopoScaleSet* set_ = nullptr;
  LruSlot* records_ = nullptr;
  uint8_t* tileStorage_ = nullptr;
  uint8_t* streamStorage_ = nullptr;
  uint8_t* entryStorage_ = nullptr;
  int16_t* work_ = nullptr;
  LruCache tiles_, streams_, entries_;
};

}  // namespace ostrel
