// The vector layers of the open map set: for each a MapLayer (the query
// front of one LayerFile), the draw order, an enabled value per layer, the
// shared object pool and decode buffers, and a ring of the layers in the
// order they were last used, which decides whose caches go first when the
// budgeted allocator asks for memory.
//
// A collection query walks a range of draw positions layer by layer with
// one window and selection mode; each layer returns the objects that pass
// the mode's test, with their ObjectRef. Objects can also be fetched
// directly by reference. Layers that failed (a damaged record, an
// unreadable file) return nothing more; queries pass over them.
//
// GUI thread only. The purge runs inside allocations of the same thread:
// it trims caches and closes idle layers, but never frees a block that a
// query iterates or an object decodes from, never closes a layer whose
// query runs or that is opening or fetching, and never takes an object away
// from the layer that holds it.
#pragma once
#include <cstdint>

#include "mapdb/vector/layer_types.h"

namespace ostrel {

struct DecodeScratch;
struct LayerFile;
struct MapCollection;
struct ObjectPool;
struct SubfileStream;
struct VectorObject;

inline constexpr uint16_t kNoDrawPosition = 0xFFFF;
inline constexpr uint16_t kNoRingLink = 0xFFFF;

struct MapLayer {
  MapCollection* collection;
  LayerFile* file;
  MapWindow window;
  uint8_t mode;
  uint16_t queryActive;  // the layer's index walk runs
  VectorObject* object;
  uint16_t privateObject;  // 1: created for this layer, not the pool's
  uint16_t failed;
  uint16_t index;

  // Null only when allocation fails; the failed flag tells whether the
  // layer file is usable.
  static MapLayer* Create(SubfileStream* lay, SubfileStream* clt, MapCollection* collection, uint16_t index);
  static void Destroy(MapLayer* layer);

  // Starts the layer's walk for the window (clipped to the layer's
  // extent); a window that misses the layer starts nothing but succeeds.
  // False when the layer failed or its query runs.
  bool SetQueryWindow(const MapWindow& w, uint8_t selection);
  bool SetQueryState(const QueryState& state);
  // The next object of the running query that passes the mode's test;
  // every output may be null.
  bool NextObject(ObjectRef* ref, const uint8_t** record, VectorObject** object);
  void EndQuery();
  // The layer's object loaded with the record (fetched by reference when
  // null), or null.
  VectorObject* LoadObject(const ObjectRef& ref, const uint8_t* record);
  bool EnsureObject(const uint8_t* record, const ObjectRef& ref, bool load);
  void ReleaseObject();
  // Releases the object and closes the files unless the query runs.
  void Release();
  void SetCacheLimit(uint16_t n);
  const uint8_t* FetchRecord(uint32_t node, uint32_t slot);
  uint32_t CacheBytes() const;
  uint32_t Purge(uint32_t bytes, uint16_t keep);
  void ResetQueryHints();
  bool IsQueryActive() const { return queryActive != 0; }
  uint16_t LayerId() const;
  void MarkUsed();
};

struct MapLayerEntry {
  uint16_t inUse;
  char* name;
  uint16_t enabled;
  uint16_t layerId;
  MapLayer* layer;
};

// The recently used ring: one element per layer, by layer index.
struct LayerRingLink {
  uint16_t prev, next;
};

struct MapCollection {
  uint16_t capacity;
  uint16_t count;
  MapLayerEntry* entries;
  uint16_t* drawOrder;

  // The collection query.
  MapWindow window;
  uint16_t position;
  uint16_t active;
  uint16_t firstPending;
  uint16_t firstPosition;
  uint16_t positionCount;
  uint16_t lastPosition;
  uint8_t mode;
  QueryState state;

  ObjectPool* pool;
  DecodeScratch* scratch;
  LayerRingLink* ring;
  uint16_t ringHead;  // most recently used layer, kNoRingLink when none

  // Fails when full, when the name is taken, when the layer cannot be read
  // or when its layer id is taken.
  bool AddLayer(SubfileStream* lay, SubfileStream* clt, const char* name, uint16_t enabled);
  void SetDrawOrder(const uint16_t* order);
  MapLayer* GetLayer(uint32_t n) const;
  MapLayer* FindLayerById(uint16_t layerId) const;
  void SetLayerEnabled(uint32_t n, uint16_t value);
  // Every entry has its layer, no layer failed, the draw order is valid.
  bool IsReady() const;
  bool BeginQuery(const MapWindow& w, uint8_t selection, uint16_t first, uint16_t count);
  bool SetQueryState(const QueryState& s);
  bool NextLayer(uint16_t* layerIndex);
  bool NextObject(ObjectRef* ref, VectorObject** object);
  void EndLayerQuery();
  bool IsQueryActive() const { return active != 0; }
  // The record of an object by reference, or null.
  const uint8_t* FetchObject(uint16_t layerId, uint32_t node, uint32_t slot);
  void SizeRecordBuffer();
  void ReleaseIdleLayers();
  void ResetLayerCaches();
  // Gives back cache memory, least recently used layers first.
  void PurgeCaches(uint32_t wanted);
  // The first position from p to the last one of the query whose layer is
  // valid, enabled and not failed; kNoDrawPosition when none.
  uint16_t NextEnabledPosition(uint32_t p) const;
};

// Null when allocation fails. Registers the collection's purge with the
// budgeted allocator.
MapCollection* CreateMapCollection(uint16_t capacity);
// Null is ignored; always true.
bool DestroyMapCollection(MapCollection* collection);

// A key other than ENTER has been pressed since the last-key word was set
// to -1 (pending key-downs are taken in first).
bool CheckUserInterrupt();

}  // namespace ostrel
