/*
 * Runs one layer's share of a collection query: SetQueryWindow starts a walk on the layer's file,
 * NextObject draws records from it until one passes the selection mode, and EndQuery stops the
 * walk and gives the object back. One object serves all records of the layer, borrowed from the
 * collection's pool or created privately when the pool yields none. A record that fails to decode
 * sets the failed flag, after which no query starts or continues. MarkUsed moves the layer to the
 * front of the collection's ring.
 */
#include <algorithm>

#include "mapdb/vector/engine_object.h"
#include "mapdb/vector/layer_file.h"
#include "mapdb/vector/map_collection.h"
#include "mapdb/vector/record_block.h"
#include "mapdb/vector/vector_object.h"

namespace ostrel {
namespace {

// Mode 1 without decoding: the record box lies inside the window relative
// to the record's cell.
bool BoxInsideRelativeWindow(const LayerFile* file, const uint8_t* record) {
  int32_t box[4];
  RecordBox(record, box);
  const int64_t* w = file->relWindow;
  // Entries 0 and 1 are the low ends, 2 and 3 the high ends; a box that touches the window's
  // border counts as inside.
  return box[2] <= w[2] && w[0] <= box[0] && w[1] <= box[1] && box[3] <= w[3];
}

}  // namespace

MapLayer* MapLayer::Create(SubfileStream* lay, SubfileStream* clt, MapCollection* collection, uint16_t index) {
  auto* layer = EngineNew<MapLayer>();
  if (layer == nullptr) return nullptr;
  layer->collection = collection;
  layer->index = index;
  layer->file = LayerFile::Create(lay, clt, layer);
  layer->failed = layer->file == nullptr || layer->file->unusable ? 1 : 0;
  return layer;
}

void MapLayer::Destroy(MapLayer* layer) {
  if (layer == nullptr) return;
  // The object must go before the file, because ReleaseObject reads the type code from the file's
  // header to return it to the pool.
  layer->ReleaseObject();
  LayerFile::Destroy(layer->file);
  EngineDelete(layer);
}

uint16_t MapLayer::LayerId() const { return file != nullptr ? file->header.layerId : 0; }

bool MapLayer::SetQueryWindow(const MapWindow& w, uint8_t selection) {
  if (failed || queryActive) return false;
  window = w;
  mode = selection;
  file->EndQuery();
  const MapWindow& e = file->header.mapExtent;
  if (!Overlaps(w, e)) return true;
  // Only the index walk gets the clipped window; NextObject tests objects against the full one
  // stored above. A window of x 0..10 on an extent of 5..20 walks 5..10.
  const MapWindow clipped{std::max(w.minX, e.minX), std::min(w.maxX, e.maxX), std::max(w.minY, e.minY),
                          std::min(w.maxY, e.maxY)};
  if (file->BeginQuery(clipped)) queryActive = 1;
  return true;
}

bool MapLayer::SetQueryState(const QueryState& state) { return queryActive && file->SetQueryState(state); }

// The object handed out is the layer's single one: a later call may load another record into it,
// and the end of the walk releases it.
bool MapLayer::NextObject(ObjectRef* refOut, const uint8_t** recordOut, VectorObject** objectOut) {
  if (failed || !queryActive) return false;
  if (mode > kSelectByCell) {
    EndQuery();
    return false;
  }
  const uint8_t* record = nullptr;
  uint32_t node = 0, slot = 0;
  while (file->NextRecord(&record, &node, &slot)) {
    const ObjectRef ref{LayerId(), node, slot};
    bool passes = false, loaded = false;
    // For kSelectInside a box within the window settles the matter without decoding; a box that is
    // not decides nothing, so the object itself is tested.
    if (mode == kSelectByBox || (mode == kSelectInside && BoxInsideRelativeWindow(file, record))) {
      passes = true;
    } else {
      if (!EnsureObject(record, ref, true)) {
        EndQuery();
        return false;
      }
      loaded = true;
      if (mode == kSelectByCell) {
        passes = object->CellTest(file->windowCells);
      } else {
        uint16_t inside = 0;
        const bool hit = object->WindowTest(window, &inside);
        passes = mode == kSelectIntersecting ? hit : mode == kSelectInside ? hit && inside : hit && !inside;
      }
    }
    if (!passes) continue;
    if (refOut != nullptr) *refOut = ref;
    if (recordOut != nullptr) *recordOut = record;
    if (objectOut != nullptr) {
      // An object accepted by its box alone is decoded only when the caller wants it.
      if (!loaded && !EnsureObject(record, ref, true)) {
        EndQuery();
        return false;
      }
      *objectOut = object;
    }
    return true;
  }
  EndQuery();
  return false;
}

void MapLayer::EndQuery() {
  if (file != nullptr) file->EndQuery();
  ReleaseObject();
  queryActive = 0;
}

bool MapLayer::EnsureObject(const uint8_t* record, const ObjectRef& ref, bool load) {
  const uint8_t type = file->header.typeCode;
  if (object == nullptr) {
    object = collection != nullptr && collection->pool != nullptr ? collection->pool->Acquire(type) : nullptr;
    privateObject = 0;
    if (object == nullptr) {
      object = CreateVectorObject(type);
      privateObject = 1;
    }
    if (object == nullptr) {
      privateObject = 0;
      failed = 1;
      return false;
    }
  }
  object->collection = collection;
  if (!load) return true;
  LoadVectorObject(object, record, ref);
  if (object->error == 0 && object->state == kObjectDecoded) return true;
  // One record that does not decode fails the whole layer. The object stays attached until
  // ReleaseObject.
  failed = 1;
  return false;
}

VectorObject* MapLayer::LoadObject(const ObjectRef& ref, const uint8_t* record) {
  return EnsureObject(record, ref, true) ? object : nullptr;
}

void MapLayer::ReleaseObject() {
  if (object == nullptr) return;
  if (privateObject) {
    object->Reset();
    DestroyVectorObject(object);
  } else if (collection != nullptr && collection->pool != nullptr) {
    collection->pool->Release(object, file->header.typeCode);
  }
  object = nullptr;
  privateObject = 0;
}

void MapLayer::Release() {
  ReleaseObject();
  file->ReleaseIfIdle();
}

void MapLayer::SetCacheLimit(uint16_t n) { file->SetCacheLimit(n); }
const uint8_t* MapLayer::FetchRecord(uint32_t node, uint32_t slot) { return file->FetchRecord(node, slot); }
uint32_t MapLayer::CacheBytes() const { return file->CacheBytes(); }
uint32_t MapLayer::Purge(uint32_t bytes, uint16_t keep) { return file->Purge(bytes, keep); }
void MapLayer::ResetQueryHints() { file->ResetQueryHints(); }

void MapLayer::MarkUsed() {
  MapCollection* c = collection;
  if (c == nullptr || c->ring == nullptr || index >= c->capacity) return;
  const uint16_t i = index;
  LayerRingLink* ring = c->ring;
  if (c->ringHead == i) return;
  if (c->ringHead == kNoRingLink) {
    ring[i] = {i, i};
    c->ringHead = i;
    return;
  }
  // The head has returned above, so a linked layer here has a neighbour and unlinking cannot empty
  // the ring.
  if (ring[i].next != kNoRingLink) {
    ring[ring[i].prev].next = ring[i].next;
    ring[ring[i].next].prev = ring[i].prev;
  }
  // The new head goes between the old head and the oldest layer, so next of the head is the least
  // recently used. With 0, 1, 2 used in turn, marking 0 makes it the head with prev 2 and next 1.
  const uint16_t head = c->ringHead;
  ring[i].prev = head;
  ring[i].next = ring[head].next;
  // Must come before the next line, which overwrites the link to the oldest layer that is needed
  // here.
  ring[ring[head].next].prev = i;
  ring[head].next = i;
  c->ringHead = i;
}

}  // namespace ostrel
