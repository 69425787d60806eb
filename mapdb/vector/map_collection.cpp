/*
 * Holds the layers of a map and runs one query across them in draw order. BeginQuery starts the
 * first enabled layer, NextLayer steps from layer to layer, and NextObject takes objects from the
 * current one. Positions index the draw order, whose values index the entries and the ring. The
 * ring runs from the least to the most recently used layer, and the purge callback follows it to
 * give memory back.
 */
#include "mapdb/vector/map_collection.h"

#include <algorithm>
#include <cstring>

#include "frame/base/compare_no_case.h"
#include "frame/base/engine_alloc.h"
#include "frame/window/main_window.h"
#include "mapdb/vector/engine_object.h"
#include "mapdb/vector/layer_file.h"
#include "mapdb/vector/record_block.h"
#include "mapdb/vector/vector_object.h"

namespace ostrel {
namespace {

constexpr int16_t kNoKey = -1;
constexpr int16_t kEnterKey = 13;

void PurgeCollection(void* collection, uint32_t wanted, int) {
  static_cast<MapCollection*>(collection)->PurgeCaches(wanted);
}

// The ring is circular: the head is the most recently used layer and its next link leads to the
// least. When the head is removed, its predecessor, the second most recent, takes over. A layer
// that is not linked is left alone.
void UnlinkLayer(MapCollection* c, uint16_t i) {
  LayerRingLink* ring = c->ring;
  if (ring == nullptr || ring[i].next == kNoRingLink) return;
  if (ring[i].next == i) {
    c->ringHead = kNoRingLink;
  } else {
    ring[ring[i].prev].next = ring[i].next;
    ring[ring[i].next].prev = ring[i].prev;
    if (c->ringHead == i) c->ringHead = ring[i].prev;
  }
  ring[i] = {kNoRingLink, kNoRingLink};
}

}  // namespace

MapCollection* CreateMapCollection(uint16_t capacity) {
  auto* c = EngineNew<MapCollection>();
  if (c == nullptr) return nullptr;
  c->capacity = capacity;
  c->position = c->firstPosition = c->lastPosition = kNoDrawPosition;
  c->ringHead = kNoRingLink;
  c->entries = static_cast<MapLayerEntry*>(EngineAlloc(sizeof(MapLayerEntry) * capacity, 1));
  c->drawOrder = static_cast<uint16_t*>(EngineAlloc(sizeof(uint16_t) * capacity, 0));
  c->ring = static_cast<LayerRingLink*>(EngineAlloc(sizeof(LayerRingLink) * capacity, 0));
  c->pool = CreateObjectPool();
  c->scratch = CreateDecodeScratch();
  if (c->entries == nullptr || c->drawOrder == nullptr || c->ring == nullptr || c->pool == nullptr ||
      c->scratch == nullptr) {
    DestroyMapCollection(c);
    return nullptr;
  }
  std::fill(c->drawOrder, c->drawOrder + capacity, kNoDrawPosition);
  std::fill(c->ring, c->ring + capacity, LayerRingLink{kNoRingLink, kNoRingLink});
  // Registered last, so that a purge started by the allocations above does not reach a half-built
  // collection.
  RegisterPurgeCallback(c, PurgeCollection);
  return c;
}

bool DestroyMapCollection(MapCollection* c) {
  if (c == nullptr) return true;
  // Unregistered first, so that no purge walks layers that are being destroyed.
  UnregisterPurgeCallback(c);
  for (uint16_t i = 0; c->entries != nullptr && i < c->count; ++i) {
    EngineFree(c->entries[i].name);
    MapLayer::Destroy(c->entries[i].layer);
  }
  EngineFree(c->entries);
  EngineFree(c->drawOrder);
  EngineFree(c->ring);
  ReleaseRecordBuffer();
  DestroyObjectPool(c->pool);
  DestroyDecodeScratch(c->scratch);
  EngineDelete(c);
  return true;
}

bool MapCollection::AddLayer(SubfileStream* lay, SubfileStream* clt, const char* name, uint16_t enabled) {
  if (count >= capacity || name == nullptr) return false;
  for (uint16_t i = 0; i < count; ++i) {
    if (entries[i].name != nullptr && CompareNoCase(entries[i].name, name) == 0) return false;
  }
  MapLayer* layer = MapLayer::Create(lay, clt, this, count);
  if (layer == nullptr) return false;
  const size_t length = std::strlen(name);
  char* copy = nullptr;
  // The duplicate test runs before the entry is added, so the layer cannot find itself. A failed
  // layer, a layer id already present and a failed allocation leave copy null and share the undo
  // steps below.
  if (!layer->failed && FindLayerById(layer->LayerId()) == nullptr)
    copy = static_cast<char*>(EngineAlloc(length + 1, 0));
  if (copy == nullptr) {
    UnlinkLayer(this, count);
    MapLayer::Destroy(layer);
    return false;
  }
  std::memcpy(copy, name, length + 1);
  entries[count] = {1, copy, enabled, layer->LayerId(), layer};
  drawOrder[count] = count;
  ++count;
  layer->MarkUsed();
  return true;
}

// Copies count values, so the caller's array must hold at least that many. Indexes out of range
// are skipped later by NextEnabledPosition and make IsReady false.
void MapCollection::SetDrawOrder(const uint16_t* order) { std::copy(order, order + count, drawOrder); }

MapLayer* MapCollection::GetLayer(uint32_t n) const { return n < count ? entries[n].layer : nullptr; }

MapLayer* MapCollection::FindLayerById(uint16_t layerId) const {
  for (uint16_t i = 0; i < count; ++i) {
    if (entries[i].layer != nullptr && entries[i].layerId == layerId) return entries[i].layer;
  }
  return nullptr;
}

void MapCollection::SetLayerEnabled(uint32_t n, uint16_t value) {
  if (n < count) entries[n].enabled = value;
}

// Stricter than BeginQuery: a single failed or unusable layer makes the collection not ready, even
// when it is disabled, while queries pass over failed layers.
bool MapCollection::IsReady() const {
  for (uint16_t i = 0; i < count; ++i) {
    const MapLayerEntry& e = entries[i];
    if (!e.inUse || e.layer == nullptr || e.layer->failed || e.layer->file->unusable) return false;
    if (drawOrder[i] >= count) return false;
  }
  return true;
}

uint16_t MapCollection::NextEnabledPosition(uint32_t p) const {
  for (; p <= lastPosition && p < count; ++p) {
    const uint16_t i = drawOrder[p];
    if (i < count && entries[i].enabled && entries[i].layer != nullptr && !entries[i].layer->failed) return uint16_t(p);
  }
  return kNoDrawPosition;
}

bool MapCollection::BeginQuery(const MapWindow& w, uint8_t selection, uint16_t first, uint16_t n) {
  // Layers that failed are passed over rather than refusing every query.
  if (active || first >= count) return false;
  window = w;
  mode = selection;
  firstPosition = first;
  positionCount = n;
  // The range is inclusive and cut to the layers present: first 2 and n 3 with 4 layers give
  // min(4, 3), so the last position is 3.
  lastPosition = uint16_t(std::min<uint32_t>(uint32_t(first) + n - 1, uint32_t(count) - 1));
  if (n == 0) return false;
  const uint16_t p = NextEnabledPosition(first);
  if (p == kNoDrawPosition) return false;
  if (!entries[drawOrder[p]].layer->SetQueryWindow(w, selection)) return false;
  active = 1;
  state = QueryState{w, CellRect{}, MapWindow{}, kRelationSame, nullptr};
  // The first layer's query already runs, so the first NextLayer call just reports it instead of
  // moving on.
  firstPending = 1;
  position = p;
  return true;
}

bool MapCollection::NextLayer(uint16_t* layerIndex) {
  if (!active) return false;
  if (firstPending) {
    firstPending = 0;
    if (layerIndex != nullptr) *layerIndex = drawOrder[position];
    return true;
  }
  entries[drawOrder[position]].layer->EndQuery();
  const uint16_t p = NextEnabledPosition(uint32_t(position) + 1);
  if (p == kNoDrawPosition) {
    EndLayerQuery();
    return false;
  }
  position = p;
  MapLayer* layer = entries[drawOrder[p]].layer;
  layer->SetQueryWindow(window, mode);
  // When the layer refuses the second window, the flag is cleared so that the previous layer's
  // answer does not linger.
  if (state.flag != nullptr && !layer->SetQueryState(state)) *state.flag = 0;
  if (layerIndex != nullptr) *layerIndex = drawOrder[p];
  return true;
}

// The window goes to the current layer at once and is remembered for the later ones, which get it
// in NextLayer. BeginQuery resets it, so it has to be set after that call.
bool MapCollection::SetQueryState(const QueryState& s) {
  if (!active) {
    state = s;
    return false;
  }
  if (s.flag != nullptr && !entries[drawOrder[position]].layer->SetQueryState(s)) *s.flag = 0;
  state = s;
  return true;
}

bool MapCollection::NextObject(ObjectRef* ref, VectorObject** object) {
  if (!active) return false;
  return entries[drawOrder[position]].layer->NextObject(ref, nullptr, object);
}

void MapCollection::EndLayerQuery() {
  active = 0;
  firstPending = 0;
  if (position < count && drawOrder[position] < count) entries[drawOrder[position]].layer->EndQuery();
  position = kNoDrawPosition;
}

const uint8_t* MapCollection::FetchObject(uint16_t layerId, uint32_t node, uint32_t slot) {
  MapLayer* layer = FindLayerById(layerId);
  return layer == nullptr ? nullptr : layer->FetchRecord(node, slot);
}

void MapCollection::SizeRecordBuffer() {
  uint32_t largest = 0;
  for (uint16_t i = 0; i < count; ++i) largest = std::max(largest, entries[i].layer->file->header.largestBlock);
  EnsureRecordBuffer(largest);
}

void MapCollection::ReleaseIdleLayers() {
  for (uint16_t i = 0; i < count; ++i) {
    if (!entries[i].layer->IsQueryActive()) entries[i].layer->Release();
  }
}

void MapCollection::ResetLayerCaches() {
  for (uint16_t i = 0; i < count; ++i) entries[i].layer->ResetQueryHints();
}

void MapCollection::PurgeCaches(uint32_t wanted) {
  if (ringHead == kNoRingLink) return;
  const uint16_t head = ringHead;
  uint32_t freed = 0;
  // Pass 1: trim the caches of every layer but the most recently used one,
  // least recently used first, keeping one block each.
  for (uint16_t i = ring[head].next; i != head && freed < wanted; i = ring[i].next) {
    MapLayer* layer = entries[i].layer;
    // The demand shrinks by what is freed so far: if 1000 bytes are wanted and the first layer
    // gives 300, the next is asked for 700.
    if (layer->CacheBytes() != 0) freed += layer->Purge(wanted - freed, 1);
  }
  // Pass 2: close those layers (their objects stay with them).
  for (uint16_t i = ring[head].next; i != head && freed < wanted; i = ring[i].next) {
    MapLayer* layer = entries[i].layer;
    // Read before closing, since CloseFiles drops the cache and store and the count would then be
    // 0.
    const uint32_t held = layer->CacheBytes();
    // A layer that is queried, opening, fetching or being decoded from must keep its files.
    if (held == 0 || layer->IsQueryActive() || !layer->file->CanRelease()) continue;
    layer->file->CloseFiles();
    freed += held;
  }
  // Pass 3: trim the most recently used layer.
  if (freed < wanted) entries[head].layer->Purge(wanted - freed, 1);
}

bool CheckUserInterrupt() {
  PollPendingKeyDowns();
  const int16_t key = GetLastKeyCode();
  // A last key other than Enter counts as an interrupt; polling first lets key presses still
  // waiting be seen.
  return key != kNoKey && key != kEnterKey;
}

}  // namespace ostrel
