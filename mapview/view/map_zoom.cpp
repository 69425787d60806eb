/*
 * Turns the view scale into a zoom level and the level into layer and label flags. ApplyZoomLevel
 * drives the pass: group scales first, then layer control, which may itself zoom, and only then
 * the level that the layer flags are worked out from. The first zoom-limit table, filled by
 * DeriveZoomLimits from the layers of the additional maps, caps how far those layers show and sets
 * their groups' scale.
 */
#include "mapview/view/map_zoom.h"

#include <algorithm>

#include "frame/settings/settings_store.h"
#include "mapdb/search/attribute_database.h"
#include "mapdb/config/map/layer_control.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/vector/map_collection.h"
#include "mapview/view/map_label_state.h"
#include "mapview/view/coverage_region.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "mapdb/config/map/zoom_limits.h"

namespace ostrel {
namespace {

bool Within(uint8_t level, uint8_t first, uint8_t last) { return first <= level && level <= last; }

// Callback for LayerControls->Apply; the untyped pointer must be the MapCollection that
// ApplyZoomLevel passes along with it.
void SetCollectionLayerEnabled(void* collection, uint16_t layer, uint8_t enabled) {
  static_cast<MapCollection*>(collection)->SetLayerEnabled(layer, enabled);
}

bool GroupShownAtLevel(const MapGroupLayers& group, uint8_t level, void* /*user*/) {
  return CoverageRegion::SetZoomRange(static_cast<const MapGroup&>(group), level) != 0;
}

// The layers of an additional group that index the layer table, or false
// when its configured range does not lie within it.
bool GroupLayerSpan(const MapGroup& group, uint16_t layerCount, uint16_t& first, uint16_t& last) {
  // LastLayer is inclusive: with 10 layers 9 is accepted and 10 refused. Together with FirstLayer
  // <= LastLayer this keeps both ends within the table.
  if (group.LayerCount == 0 || group.FirstLayer > group.LastLayer || group.LastLayer >= layerCount) return false;
  first = group.FirstLayer;
  last = group.LastLayer;
  return true;
}

void ApplyLayerLevels(MapSet& set, int detail, uint8_t level, bool low) {
  const uint8_t mapLimit = GetFirstZoomLimitTable()[size_t(detail)];
  for (uint16_t i = 0; i < set.LayerCount; ++i) {
    LayerRecord& r = set.Layers[i];
    // At low zoom these layers go off whatever their level range says, and their label flags keep
    // their former values.
    if (r.ObjectType == kObjectBoxedPoint && low) {
      set.Collection->SetLayerEnabled(i, 0);
      r.Enabled = 0;
      continue;
    }
    r.ConfiguredEnabled = 1;
    r.Enabled = Within(level, r.DrawFirst[detail], r.DrawLast[detail]) ? 1 : 0;
    // With a limit of 12 and level 13, a layer of an additional map whose own range is 5 to 20
    // goes off, while a layer with MapIndex 0 and the same range stays on.
    if (r.MapIndex != 0 && r.Enabled != 0 && level > mapLimit) r.Enabled = 0;
    const bool on = r.Enabled != 0 && r.ConfiguredEnabled != 0;
    if (on) {
      r.LabelsShown = Within(level, r.LabelFirst[detail], r.LabelLast[detail]) ? 1 : 0;
      r.LineLabelsShown = r.ObjectType == kObjectLine && Within(level, r.LineFirst[detail], r.LineLast[detail]) ? 1 : 0;
    }
    set.Collection->SetLayerEnabled(i, on ? 1 : 0);
  }
}

}  // namespace

int ReadMapDetail() { return std::clamp<int32_t>(ReadSetting(setting::MapDetail), 0, kMapDetailCount - 1); }

int16_t ApplyZoomLevel() {
  MapSet* set = CurrentMapSet();
  if (set == nullptr || set->OpenStatus == 0 || set->Layers == nullptr || set->Collection == nullptr) return 0;
  const int detail = ReadMapDetail();
  UpdateGroupScales(detail);
  // Must come before the level is read, since it can change the zoom; the flags would otherwise be
  // set for the level before the change.
  set->ApplyLayerControl();
  const uint8_t level = set->GetZoomIndex(1);
  const bool low = level <= GetSecondZoomLimitTable()[size_t(detail)];
  SetLabelsEnabled(low ? 1 : 0);
  ApplyLayerLevels(*set, detail, level, low);
  // Runs after ApplyLayerLevels, which rewrites Enabled for every layer and would undo whatever
  // the layer controls had set there.
  if (set->LayerControls != nullptr && set->LayerControls->Count > 0)
    set->LayerControls->Apply({set->Layers, set->LayerCount, &SetCollectionLayerEnabled, set->Collection});
  if (!low && set->AttributeDb != nullptr) set->AttributeDb->SyncLayerFlags();
  return low ? 1 : 0;
}

// Uses the index as last stored, without matching it to the view scale. Returns 1 only when an
// entry was selected, whether or not that entry changed the zoom.
int MapSet::ApplyLayerControl() {
  const uint8_t level = GetZoomIndex(0);
  if (Transform == nullptr || LayerControls == nullptr || LayerControls->Count == 0) return 0;
  const MapRect r = Transform->ScreenRectToMapRect(kMapImageRect);
  const LayerControlView view{r.MinX, r.MaxX, r.MinY, r.MaxY, level};
  const LayerControlContext context{uint8_t(OnlyBaseMapInView), &GroupShownAtLevel, nullptr};
  int16_t changed = 0, zoomChange = 0, approximate = 0;
  uint8_t zoomLevel = level;
  const int16_t result = LayerControls->SelectForView(view, context, changed, zoomChange, zoomLevel, approximate);
  // Stored before the result is checked, so it is updated even when no entry is selected.
  LayerControlSelection = uint16_t(approximate);
  if (result < 1 || LayerControls->SelectedPosition == kNoLayerControlEntry) return 0;
  if (zoomChange != 0) ZoomToIndex(zoomLevel);
  return 1;
}

// A nonzero sync first makes the scale matching the transform's view scale current; 0, or a set
// without a transform, just reads the stored index.
uint8_t MapSet::GetZoomIndex(int sync) {
  if (sync != 0 && Transform != nullptr) Scales.SelectScale(Transform->ViewScale);
  return uint8_t(Scales.CurrentIndex);
}

double GetZoomScale(int16_t level) {
  const MapSet* set = LastConstructedMapSet();
  return set != nullptr ? set->ScaleOf(level) : 0.0;
}

int16_t GetZoomLevel() {
  const MapSet* set = LastConstructedMapSet();
  return set != nullptr ? int16_t(set->Scales.CurrentIndex) : 0;
}

int16_t GetMaxZoomLevel() {
  const MapSet* set = LastConstructedMapSet();
  return set != nullptr ? int16_t(set->Scales.ScaleCount - 1) : 0;
}

void SyncZoomLevelToView() {
  MapSet* set = CurrentMapSet();
  if (set != nullptr) set->GetZoomIndex(1);
}

void DeriveZoomLimits() {
  const MapSet* set = CurrentMapSet();
  if (set != nullptr) DeriveZoomLimits(*set);
}

// With fewer than two groups the table is left as it was. Otherwise it is replaced as a whole, and
// a detail for which no layer counts gets 0.
void DeriveZoomLimits(const MapSet& set) {
  if (set.Groups == nullptr || set.Layers == nullptr || set.GroupCount < 2) return;
  ZoomLimitTable limits{};
  for (uint16_t g = 1; g < set.GroupCount; ++g) {
    uint16_t first = 0, last = 0;
    if (!GroupLayerSpan(set.Groups[g], set.LayerCount, first, last)) continue;
    for (uint32_t i = first; i <= last; ++i) {
      const LayerRecord& r = set.Layers[i];
      if (r.Searchable != 0 || r.ObjectType == kObjectValuedPoint) continue;
      // Each detail takes its own maximum: layers ending at 9 and 12 for one detail give a limit
      // of 12 there.
      for (int d = 0; d < kMapDetailCount; ++d) limits[size_t(d)] = std::max(limits[size_t(d)], r.DrawLast[d]);
    }
  }
  GetFirstZoomLimitTable() = limits;
}

void UpdateGroupScales(int detail) {
  MapSet* set = CurrentMapSet();
  if (set == nullptr || set->Groups == nullptr) return;
  detail = std::clamp(detail, 0, kMapDetailCount - 1);
  // Reads the first limit table, so it has to run after DeriveZoomLimits to reflect new limits.
  // All additional groups get this one scale, even those whose layer range is skipped there.
  const double scale = set->ScaleOf(GetFirstZoomLimitTable()[size_t(detail)]);
  for (uint16_t g = 1; g < set->GroupCount; ++g) set->Groups[g].Coverage.CurrentScale = scale;
}

}  // namespace ostrel
