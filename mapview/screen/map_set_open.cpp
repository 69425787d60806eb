// Opening a map set from its configuration: the layer table and the layer
// files, the transform and bounds, the map groups and name tables, the
// inspection order and the attribute database; then the layer control, the
// scale list, the zoom limits, label tables, field interpreters, POI icons
// and the elevation layer. A failure at any step closes the set at once.
#include "mapview/screen/map_set_open.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <vector>

#include "frame/base/engine_alloc.h"
#include "frame/device/device_hooks.h"
#include "mapdb/search/attribute_database.h"
#include "mapdb/config/reader/config_reader.h"
#include "mapdb/config/mapset/field_interpreter_set.h"
#include "mapdb/config/icons/icon_set.h"
#include "mapdb/config/map/layer_control.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/map_set_config.h"
#include "mapview/view/map_transform_config.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/vector/layer_file.h"
#include "mapdb/vector/map_collection.h"
#include "mapdb/config/map/forbidden_sem_types.h"
#include "mapview/render/layer_categories.h"
#include "mapview/topo/topo_layer.h"
#include "mapview/view/map_category_list.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_set_links.h"
#include "mapview/view/map_label_state.h"
#include "mapview/view/map_transform.h"
#include "mapview/view/map_zoom.h"

namespace ostrel {
namespace {

// The elements start out zeroed, and a count of 0 still gives one element. Null therefore means
// that the allocation failed, which the caller has to check.
template <typename T>
std::unique_ptr<T[]> NewArray(size_t n) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[n == 0 ? 1 : n]());
}

// A cache limit of the configuration as the layer takes it.
uint16_t CacheLimit(int32_t value) { return uint16_t(std::clamp<int32_t>(value, 0, 65535)); }

// The bounding box of a layer file's header.
MapRect HeaderBox(const MapLayer& layer) {
  const MapWindow& w = layer.file->header.mapExtent;
  return {w.minX, w.maxX, w.minY, w.maxY};
}

}  // namespace

// Closes what was open, then reads the configuration, which stays loaded only until the end of
// this call. Everything that needs it must therefore run inside OpenLayers or FinishOpen.
int16_t MapSet::Open(std::string_view name) {
  Close();
  SetMapLayoutFlag(1);
  LayerControlSelection = 0;
  Config = LoadMapSetConfig(name);
  if (Config != nullptr) {
    LayerCount = Config->TotalLayerCount;
    GroupCount = Config->MapCount();
    double metric = 0.0;
    Config->GetMetricInfo(metric);
    // A missing or unusable METRICINFO would make every view scale 0 (or
    // not a number) and every zoom divide by it: the factor stays 1.
    MetricFactor = std::isfinite(metric) && metric > 0.0 ? metric : 1.0;
  }
  ElevationLayerOn() = 1;
  // Set before FinishOpen, which copies these factors into the transform.
  UnitFactorX = kMapUnitFactorX;
  UnitFactorY = kMapUnitFactorY;

  // A configuration without layers counts as a failed open, so the later steps can rely on
  // Layers[0].
  if (Config != nullptr && LayerCount != 0 && OpenLayers()) {
    FinishOpen();
    OpenStatus = 1;
  } else {
    Close();
  }
  Config.reset();
  return int16_t(OpenStatus);
}

// Returns false at the first step the set cannot do without and frees nothing of the set itself,
// since Open then calls Close. The three local arrays go by themselves.
bool MapSet::OpenLayers() {
  auto enabled = NewArray<uint8_t>(LayerCount);
  auto order = NewArray<uint16_t>(LayerCount);
  auto cacheLimits = NewArray<int32_t>(LayerCount);
  NameTables.reset(new (std::nothrow) NameTable[LayerCount]);
  Groups.reset(new (std::nothrow) MapGroup[GroupCount == 0 ? 1 : GroupCount]);
  Layers = static_cast<LayerRecord*>(EngineAlloc(sizeof(LayerRecord) * size_t(LayerCount), 1));
  InspectionOrder = NewArray<uint16_t>(LayerCount);
  InspectionCount = 0;
  // All allocations are checked together here, before the first of them is used.
  if (enabled == nullptr || order == nullptr || cacheLimits == nullptr || NameTables == nullptr ||
      Groups == nullptr || Layers == nullptr || InspectionOrder == nullptr)
    return false;

  // Fills the layer records and the three parallel arrays, which OpenLayerFiles then reads by the
  // same index.
  if (!Config->LoadLayers({Layers, enabled.get(), order.get(), cacheLimits.get(), LayerCount})) return false;
  Collection = CreateMapCollection(LayerCount);
  if (Collection == nullptr || !OpenLayerFiles(enabled.get(), order.get(), cacheLimits.get())) return false;
  Transform = ReadMapSetTransform(*Config);
  if (Transform == nullptr) return false;
  ComputeBounds();
  MapImageRect() = {0, 383, 0, 383};
  LayersReady = 1;

  // From here on a failure no longer ends the open: the search groups, the inspection order and
  // the attribute database can be absent.
  std::span<NameTable> tables(NameTables.get(), LayerCount);
  Config->LoadGroups(Layers, tables, NameTableCount);
  Config->LoadMapInfo(std::span<MapGroup>(Groups.get(), GroupCount));
  Config->LoadSearchGroups(*this);
  if (!Config->LoadInspectionOrder(order.get(), InspectionOrder.get(), InspectionCount)) {
    // Every layer but the text layers, last drawn first.
    InspectionCount = 0;
    // The index is unsigned, so it is tested before it is lowered: three layers give 2, 1, 0 and
    // the loop ends without wrapping round.
    for (uint16_t i = LayerCount; i-- > 0;) {
      if (Layers[i].ObjectType != kObjectBoxedPoint) InspectionOrder[InspectionCount++] = order[i];
    }
  }
  Collection->ReleaseIdleLayers();
  AttributeDb = OpenAttributeDatabase(*Config, Layers, tables);
  return true;
}

// Adds the layers in table order, because GetLayer(i) must give the file that belongs to
// Layers[i]. One file that cannot be added fails the whole set.
bool MapSet::OpenLayerFiles(const uint8_t* enabled, uint16_t* order, const int32_t* cacheLimits) {
  for (uint16_t i = 0; i < LayerCount; ++i) {
    LayerRecord& r = Layers[i];
    if (!Collection->AddLayer(r.DataFile, r.IndexFile, r.Name, enabled[i])) return false;
    r.ConfiguredEnabled = r.Enabled = enabled[i];
    MapLayer* layer = Collection->GetLayer(i);
    if (layer == nullptr) return false;
    // The id and the object type come from the opened file, so steps that use them, such as
    // ComputeBounds, have to follow this loop.
    r.LayerId = layer->LayerId();
    r.ObjectType = layer->file->header.typeCode;
    layer->SetCacheLimit(CacheLimit(cacheLimits[i]));
  }
  // The search layers get the order array writable, so this call comes before the order is handed
  // to the collection.
  Config->LoadSearchLayers(Layers, order);
  Collection->SizeRecordBuffer();
  Collection->SetDrawOrder(order);
  return Collection->IsReady();
}

void MapSet::ComputeBounds() {
  double rect[4];
  // A rectangle in the configuration takes precedence over the layer files; its four values must
  // come in the order of Bounds, both X edges before both Y edges.
  if (Config->GetBoundRect(rect)) {
    Bounds = {rect[0], rect[1], rect[2], rect[3]};
    return;
  }
  const MapLayer* first = Collection->FindLayerById(Layers[0].LayerId);
  if (first == nullptr) return;
  Bounds = HeaderBox(*first);
  // The first box is widened by the others: X ranges 0 to 10 and 5 to 20 give 0 to 20. A layer
  // that is not there is passed over.
  for (uint16_t i = 1; i < LayerCount; ++i) {
    const MapLayer* layer = Collection->GetLayer(i);
    if (layer == nullptr) continue;
    const MapRect box = HeaderBox(*layer);
    Bounds.MinX = std::min(Bounds.MinX, box.MinX), Bounds.MaxX = std::max(Bounds.MaxX, box.MaxX);
    Bounds.MinY = std::min(Bounds.MinY, box.MinY), Bounds.MaxY = std::max(Bounds.MaxY, box.MaxY);
  }
}

// Runs only after OpenLayers has succeeded and cannot fail: a part that cannot be made stays null,
// and the set opens without it.
void MapSet::FinishOpen() {
  if (GroupCount == 1) {
    // A single group owns the whole table, from layer 0 for LayerCount layers; its other two
    // ranges are marked empty.
    Groups[0].Ranges[0] = {0, LayerCount};
    Groups[0].Ranges[1] = Groups[0].Ranges[2] = {kNoLayer, 0};
  }
  LayerControls = new (std::nothrow) LayerControlList();
  if (LayerControls != nullptr) {
    // The list collects the groups' tables.
    std::vector<MapGroupLayers> groups;
    for (uint16_t g = 0; g < GroupCount; ++g) groups.push_back(Groups[g]);
    LayerControls->Build(groups.data(), GroupCount);
  }
  Config->ResetScales(Scales);
  Config->MapLayerColors(Layers, Scales);
  DeriveZoomLimits(*this);
  Config->LoadRedundantLabelLayers(Layers);
  ForbiddenTypes = new (std::nothrow) ForbiddenSemTypeTable();
  if (ForbiddenTypes != nullptr) Config->LoadForbiddenSemTypes(*ForbiddenTypes);
  // Also called with null, so that the table in use is the one of this set and not one from a set
  // before it.
  SetForbiddenSemTypeTable(ForbiddenTypes);
  if (AttributeDb != nullptr) {
    const std::vector<uint16_t> fieldCounts = AttributeDb->FieldCounts();
    Interpreters = new (std::nothrow) FieldInterpreterSet(fieldCounts, States.get());
    // Interpreters that did not load completely are given up as a whole, and the null pointer is
    // then made current.
    if (Interpreters != nullptr &&
        !Config->LoadFieldInterpreters(*Interpreters, std::span<const NameTable>(NameTables.get(), LayerCount))) {
      Interpreters->Destroy();
      delete Interpreters;
      Interpreters = nullptr;
    }
    SetCurrentFieldInterpreterSet(Interpreters);
  }

  Config->GetScaleRange(LargestViewScale, SmallestViewScale);
  // The three factors go into the transform before UpdateViewScale, so that the first view scale
  // is worked out with them.
  Transform->UnitFactorX = UnitFactorX;
  Transform->UnitFactorY = UnitFactorY;
  Transform->MetricFactor = MetricFactor;
  Transform->UpdateViewScale();
  PoiIconsLoaded = BuildPoiIconTables();
  ElevationLayer = new (std::nothrow) TopoLayer(Transform, Config->GetBaseMapReader());
  // A layer without data is dropped at once, so a non-null ElevationLayer means that there is
  // elevation data.
  if (ElevationLayer != nullptr && !ElevationLayer->HasData()) {
    ElevationLayer->Destroy();
    delete ElevationLayer;
    ElevationLayer = nullptr;
  }
  // A key pressed while the contours are traced stops them as it stops the
  // rest of the render.
  if (ElevationLayer != nullptr) ElevationLayer->SetAbortPoll([] { return IsMapRenderAborted() != 0; });
  CurrentElevationLayer() = ElevationLayer;
  ClassifyMapLayers(*this, GroupCount);
  // The second group has to be tested for, but Groups[0] exists even with a count of 0, because
  // OpenLayers allocates at least one.
  if (GroupCount >= 2) Groups[1].Icons = GetIconSet(1);
  Groups[0].Icons = GetIconSet(0);
  // The links are published last, when the members they may lead to have been set up.
  PublishMapSetLinks(*this);
  linksPublished_ = true;
}

int16_t CreateMapSet(std::string_view name) {
  MapSet* set = NewCurrentMapSet();
  if (set == nullptr) return 0;
  set->Open(name);
  // The status is read from the set, and the category flags are applied only when there are layers
  // to apply them to.
  if (set->OpenStatus != 0) {
    MapCategoryList categories(set);
    categories.ApplyDisplayFlags(nullptr);
  }
  return int16_t(set->OpenStatus);
}

int16_t EnsureMapSet(std::string_view name) {
  MapSet* set = CurrentMapSet();
  // A set that is already current is kept as it is, and the name is then ignored.
  if (set == nullptr) {
    set = NewCurrentMapSet();
    if (set == nullptr) return 0;
    set->Open(name);
  }
  set->ShowStartupView();
  return ApplyZoomLevel();
}

}  // namespace ostrel
