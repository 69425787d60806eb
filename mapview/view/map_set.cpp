/*
 * Builds up and tears down the map set's state and keeps two global pointers to sets: the current
 * one, which callers choose, and the one constructed last, which the constructor records. They can
 * differ, and the accessors below do not all use the same one. Close returns a set to its empty
 * state, first taking back pointers it has published elsewhere. The rest is the render's stop
 * flag, which a throttled key check sets.
 */
#include "mapview/view/map_set.h"

#include <new>

#include "frame/base/engine_alloc.h"
#include "frame/window/main_window.h"
#include "mapdb/containers/data_file_stream.h"
#include "mapdb/search/attribute_database.h"
#include "mapdb/config/mapset/field_interpreter_set.h"
#include "mapdb/config/map/layer_control.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/map_set_config.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/config/mapset/state_list.h"
#include "mapdb/vector/map_collection.h"
#include "mapdb/config/map/forbidden_sem_types.h"
#include "mapview/view/elevation_hooks.h"
#include "mapview/view/map_label_state.h"
#include "mapview/view/map_set_links.h"
#include "mapview/view/map_transform.h"
#include "platform/win/message_loop.h"

namespace ostrel {
namespace {

MapSet* gCurrentMapSet = nullptr;
MapSet* gLastConstructed = nullptr;
int16_t gRenderAborted = 0;

// The map's key check runs at most once in this many milliseconds.
constexpr uint64_t kMapKeyCheckMs = 5;
constexpr int16_t kNoKey = -1, kEnterKey = 13;

// When the map's key check last ran (GUI thread only).
struct MapKeyCheck {
  bool ran = false;
  uint64_t at = 0;
};

MapKeyCheck& LastMapKeyCheck() {
  static MapKeyCheck check;
  return check;
}

// The set NewCurrentMapSet made, which it owns.
std::unique_ptr<MapSet>& OwnedMapSet() {
  static std::unique_ptr<MapSet> set;
  return set;
}

// Both limits are checked here, so the accessors can pass on a caller's index unchecked.
const MapGroup* GroupOfLastSet(int group) {
  const MapSet* set = gLastConstructed;
  if (set == nullptr || set->Groups == nullptr || group < 0 || group >= set->GroupCount) return nullptr;
  return &set->Groups[group];
}

}  // namespace

MapSet::MapSet() { gLastConstructed = this; }

MapSet::~MapSet() {
  Close();
  if (gCurrentMapSet == this) gCurrentMapSet = nullptr;
  // An older set that is still alive does not move back into this place; the pointer stays null
  // until the next construction.
  if (gLastConstructed == this) gLastConstructed = nullptr;
}

// Each owned pointer is nulled or reset once freed, so a second call finds nothing left to free.
// Shared pointers are cleared only where they still refer to this set's objects, because another
// set may have put its own there.
void MapSet::Close() {
  // Withdrawn before anything is freed, and only by a set that published, so closing a set that
  // never opened leaves another set's links in place.
  if (linksPublished_) WithdrawMapSetLinks();
  linksPublished_ = false;
  // The collection gives its purge registration back itself; other cache
  // owners keep theirs.
  if (ElevationLayer != nullptr) {
    if (CurrentElevationLayer() == ElevationLayer) CurrentElevationLayer() = nullptr;
    // Set by the layer when it was made (elevation_hooks.h).
    if (GetElevationLayerHooks().destroy != nullptr) GetElevationLayerHooks().destroy(ElevationLayer);
    ElevationLayer = nullptr;
  }
  delete Transform;
  Transform = nullptr;
  Config.reset();
  LayersReady = 0;
  DestroyMapCollection(Collection);
  Collection = nullptr;
  FreeLayerTable();
  // There is one slot per layer, so the loop runs to LayerCount, not NameTableCount. LayerCount
  // may therefore be zeroed only after this loop and FreeLayerTable, which also needs it.
  for (uint16_t i = 0; NameTables != nullptr && i < LayerCount; ++i) NameTables[i].Free();
  NameTables.reset();
  NameTableCount = 0;
  LayerCount = 0;
  Groups.reset();
  GroupCount = 0;
  if (AttributeDb != nullptr) AttributeDb->Close();
  delete AttributeDb;
  AttributeDb = nullptr;
  InspectionOrder.reset();
  InspectionCount = 0;
  if (LayerControls != nullptr) LayerControls->Free();
  delete LayerControls;
  LayerControls = nullptr;
  Scales.ResetToDefaults();
  FreePoiIconTables();
  PoiIconsLoaded = 0;
  OpenStatus = 0;
  LayerControlSelection = 0;
  if (Interpreters != nullptr) {
    // Must come before the delete, or the current-set pointer would dangle.
    if (CurrentFieldInterpreterSet() == Interpreters) SetCurrentFieldInterpreterSet(nullptr);
    Interpreters->Destroy();
    delete Interpreters;
    Interpreters = nullptr;
  }
  if (ForbiddenTypes != nullptr && GetForbiddenSemTypeTable() == ForbiddenTypes) SetForbiddenSemTypeTable(nullptr);
  delete ForbiddenTypes;
  ForbiddenTypes = nullptr;
  // Compared while States still holds the list; after the reset below the match would be lost and
  // a freed list would stay published.
  if (PublishedStateList() == States.get()) PublishStateList(nullptr);
  SearchGroups.reset();
  States.reset();
}

// The streams and names belong to the records, so they are released before the table that holds
// them.
void MapSet::FreeLayerTable() {
  if (Layers == nullptr) return;
  for (uint16_t i = 0; i < LayerCount; ++i) {
    SubfileStream::Destroy(Layers[i].DataFile);
    SubfileStream::Destroy(Layers[i].IndexFile);
    EngineFree(Layers[i].Name);
  }
  EngineFree(Layers);
  Layers = nullptr;
}

void MapSet::FreePoiIconTables() {
  delete[] PoiIcons.Maps;
  PoiIcons = {0, nullptr};
}

int MapSet::BuildPoiIconTables() {
  // The old tables go first, so a return of 0 leaves the set without icon tables.
  FreePoiIconTables();
  // Config exists only during Open, so a later call ends here with 0.
  if (AttributeDb == nullptr || NameTables == nullptr || Config == nullptr) return 0;
  uint32_t count = 0;
  for (uint16_t t = 0; t < NameTableCount && t < LayerCount; ++t) {
    const uint16_t table = NameTables[t].TableIndex;
    if (table < AttributeDb->TableCount() && AttributeDb->HasPoiCategories(table)) ++count;
  }
  if (count == 0) return 0;
  PoiIcons.Maps = new (std::nothrow) PoiIconMap[count];
  if (PoiIcons.Maps != nullptr) {
    PoiIcons.Count = count;
    for (uint32_t k = 0; k < count; ++k) PoiIcons.Maps[k].Clear();
  }
  Config->LoadPoiIcons(&PoiIcons, Layers);
  return 1;
}

double MapSet::ScaleOf(int32_t index) const {
  // An empty list would make ScaleCount - 1 wrap around to a huge unsigned index.
  if (Scales.ScaleCount == 0) return 0.0;
  // With 20 scales, both -1 and 25 give entry 19.
  if (index < 0 || uint32_t(index) >= Scales.ScaleCount) return Scales.Scales[Scales.ScaleCount - 1];
  return Scales.Scales[index];
}

MapSet* CurrentMapSet() { return gCurrentMapSet; }

void SetCurrentMapSet(MapSet* set) { gCurrentMapSet = set; }

MapSet* LastConstructedMapSet() { return gLastConstructed; }

MapSet* NewCurrentMapSet() {
  if (OwnedMapSet() != nullptr && gCurrentMapSet == OwnedMapSet().get()) gCurrentMapSet = nullptr;
  // The new set is constructed before reset destroys the old one. The last-constructed pointer
  // thus already names the new set, and the old destructor leaves it alone.
  OwnedMapSet().reset(new (std::nothrow) MapSet());
  if (OwnedMapSet() != nullptr) gCurrentMapSet = OwnedMapSet().get();
  return OwnedMapSet().get();
}

void DestroyMapSet() {
  // A current set made elsewhere is not owned here and stays current.
  if (gCurrentMapSet == OwnedMapSet().get()) gCurrentMapSet = nullptr;
  OwnedMapSet().reset();
}

uint16_t GetMapGroupCount() { return gLastConstructed != nullptr ? gLastConstructed->GroupCount : 0; }

const char* GetMapGroupName(int group) {
  const MapGroup* g = GroupOfLastSet(group);
  return g != nullptr ? g->Name : nullptr;
}

const char* GetMapGroupVersion(int group) {
  const MapGroup* g = GroupOfLastSet(group);
  return g != nullptr ? g->VersionText : nullptr;
}

AttributeDatabase* GetMapAttributeDatabase() {
  // Uses the current set, unlike the group accessors above, which use the last constructed one.
  return gCurrentMapSet != nullptr ? gCurrentMapSet->AttributeDb : nullptr;
}

uint16_t& ElevationLayerOn() {
  static uint16_t on = 0;
  return on;
}

TopoLayer*& CurrentElevationLayer() {
  static TopoLayer* layer = nullptr;
  return layer;
}

int16_t PollDrawAbort() { return 0; }

// A key pressed while the map renders stops the render: the key-downs
// waiting for the main window are taken in (they stay queued for the page),
// and one other than ENTER sets the render's stop flag.
void MapIdleHook(int) {
  MapKeyCheck& check = LastMapKeyCheck();
  const uint64_t now = win::NowMs();
  // With the last check at 1000 ms, a call at 1004 returns and one at 1005 checks again. The ran
  // flag lets the first call through whatever the clock reads.
  if (check.ran && now - check.at < kMapKeyCheckMs) return;
  check.ran = true;
  check.at = now;
  if (!PollPendingKeyDowns()) return;
  const int16_t key = GetLastKeyCode();
  // Nothing here resets the flag to 0; that is done through the reference MapRenderAborted
  // returns.
  if (key != kNoKey && key != kEnterKey) MapRenderAborted() = 1;
}

int16_t IsMapRenderAborted() {
  // Polling first lets a key that is already waiting count in this answer, unless the last check
  // was under 5 ms ago.
  MapIdleHook(0);
  return gRenderAborted;
}

int16_t& MapRenderAborted() { return gRenderAborted; }

}  // namespace ostrel
