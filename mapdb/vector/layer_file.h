// One open vector layer: its data file (".lay") and record locator (".clt"),
// read through container subfile streams that the map set's layer table
// owns and that this layer only opens and closes.
//
// The ".lay" file starts with an 88-byte little-endian header: "MHGO", a
// u32 version (0 or 1; bit 31 selects the second field layout while the map
// layout flag is set), then in either layout the layer id, the map extent
// (4 x f32: minimum x, maximum x, minimum y, maximum y), the index depth,
// the content count, scale and offset of the integer grid (map = integer x
// scale + offset), the integer extent (4 x i32: minimum x, minimum y,
// maximum x, maximum y), the object type code, the largest record block size
// and the first and last node numbers present. Record blocks follow
// (record_block.h), one per spatial index node that holds objects.
//
// A layer that fails once (bad header, unreadable locator, damaged stream)
// stays unusable until the map set opens it again. GUI thread only.
#pragma once
#include <cstdint>

#include "mapdb/vector/layer_types.h"

namespace ostrel {

struct BlockCache;
struct BlockStore;
struct MapLayer;
struct RecordBlock;
struct SpatialIndex;
struct SubfileStream;

inline constexpr uint32_t kLayerHeaderSize = 88;
inline constexpr char kLayerMagic[4] = {'M', 'H', 'G', 'O'};
inline constexpr uint32_t kLayoutBFlag = 0x80000000u;
inline constexpr uint16_t kDefaultBlockCacheLimit = 10;

// The fields of a layer header, floats widened to doubles.
struct LayerFileHeader {
  char magic[4];
  uint32_t version;
  uint16_t layerId;
  MapWindow mapExtent;
  uint16_t depth;
  uint32_t contentCount;
  double scaleX, scaleY, offsetX, offsetY;
  CellRect intExtent;
  uint8_t typeCode;
  uint32_t largestBlock;
  uint32_t firstNode, lastNode;
};

// What the last layer access left for the objects that attach to its
// records: the grid, the type, the version and the record's cell.
struct LayerContext {
  double scaleX, scaleY, offsetX, offsetY;
  uint8_t typeCode;
  uint32_t version;
  CellRect cell;
  struct LayerFile* file;  // the layer it came from
};

LayerContext& CurrentLayerContext();

struct LayerFile {
  LayerFileHeader header;
  SubfileStream* lay;
  SubfileStream* clt;
  SpatialIndex* index;
  BlockStore* store;
  BlockCache* cache;
  uint16_t cacheLimit;
  uint64_t layFileSize;

  // The running query.
  uint16_t queryActive;
  RecordBlock* block;  // iterated, pinned
  uint32_t node;
  uint32_t lastReturnedNode;
  uint32_t slot;
  const uint8_t* record;
  CellRect cell;
  MapWindow window;
  CellRect windowCells;
  int64_t relWindow[4];  // the cell window relative to the cell origin
  uint16_t cellInside;
  QueryState state;
  int64_t relSecond[4];
  uint16_t secondInside;

  uint16_t unusable;
  MapLayer* owner;

  // Set while the layer opens its files or fetches, and while an object
  // decodes from its last record: a purge then keeps its files open and the
  // block of that record.
  uint16_t busy;
  uint16_t decodePins;
  uint32_t handedNode;  // node of the last record handed out, 0 none

  // Allocates the layer (cache limit 10, unusable until the header is
  // accepted) and reads the header; closes both streams again when the
  // header is accepted. Null only when allocation fails.
  static LayerFile* Create(SubfileStream* lay, SubfileStream* clt, MapLayer* owner);
  static void Destroy(LayerFile* file);

  void ReadHeader();
  // Copies the fields of layout A, or B when layoutB is set, from 88 bytes.
  void ParseHeader(const uint8_t* bytes, bool layoutB);
  bool EnsureOpen();
  void OpenFiles();
  void CloseFiles();
  void ReleaseIfIdle();
  void SetCacheLimit(uint16_t n);
  // The record of (node, slot), valid until the next access to this layer;
  // null when there is none.
  const uint8_t* FetchRecord(uint32_t node, uint32_t slot);
  uint32_t CacheBytes() const;
  // Gives back cached blocks (and locator pages) until wanted bytes are
  // freed; with keep, one block (and one page) stays. The bytes freed.
  uint32_t Purge(uint32_t wanted, uint16_t keep);
  // Nothing the queries use changes.
  void ResetQueryHints() {}
  // True when a purge may close the files now.
  bool CanRelease() const { return !queryActive && busy == 0 && decodePins == 0; }

  // The query (map units, already clipped to the map extent by the caller).
  bool BeginQuery(const MapWindow& w);
  bool SetQueryState(const QueryState& s);
  bool NextRecord(const uint8_t** recordOut, uint32_t* nodeOut, uint32_t* slotOut);
  void EndQuery();

  // The window in layer integers, clamped to the integer extent.
  CellRect WindowToCells(const MapWindow& w) const;
};

void SetCurrentLayerContext(LayerFile* file);

// Keeps the block of a layer's last record while an object decodes from it.
class DecodePin {
 public:
  explicit DecodePin(LayerFile* file);
  ~DecodePin();
  DecodePin(const DecodePin&) = delete;
  DecodePin& operator=(const DecodePin&) = delete;

 private:
  LayerFile* file_;
  RecordBlock* block_;
};

}  // namespace ostrel
