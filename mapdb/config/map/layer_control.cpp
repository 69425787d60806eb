/*
 * Chooses, from level and area, which layer range of the map groups suits a view, and switches off
 * the layers of the competing ranges. A table is filled by Reserve and then AddEntry, which also
 * grows the bounds that ChooseEntry clips the view to. The list gathers the groups' tables with
 * Build; SelectForView only records the chosen table and entry, and Apply then acts on the layers.
 * Nothing here switches a layer on, so layers must be enabled beforehand.
 */
#include "mapdb/config/map/layer_control.h"

#include <algorithm>
#include <new>

#include "mapdb/config/reader/config_tokenizer.h"
#include "mapdb/config/map/layer_record.h"

namespace ostrel {
namespace {

constexpr int kLevelLookBack = 4;

void SwitchOff(const LayerSwitchTarget& target, int32_t layer) {
  if (layer < 0 || layer >= target.LayerCount) return;
  if (target.Layers != nullptr) target.Layers[layer].Enabled = 0;
  if (target.SetLayerEnabled != nullptr) target.SetLayerEnabled(target.Collection, uint16_t(layer), 0);
}

// Edges count as inside, so a view clipped exactly to an entry's border still fits.
bool Inside(const LayerControlEntry& e, double x0, double x1, double y0, double y1) {
  return x0 >= e.MinX && x1 <= e.MaxX && y0 >= e.MinY && y1 <= e.MaxY;
}

}  // namespace

bool LayerControl::ParseEntry(LayerControlEntry& entry, char* value) {
  ConfigTokenizer tokens(value);
  int32_t minLevel = tokens.NextInt();
  int32_t maxLevel = tokens.NextInt();
  double west = tokens.NextReal(), east = tokens.NextReal();
  double south = tokens.NextReal(), north = tokens.NextReal();
  int32_t first = tokens.NextInt(), last = tokens.NextInt();
  entry.MinLevel = uint8_t(minLevel >= 1 ? minLevel : 1);
  entry.MaxLevel = uint8_t(maxLevel);
  entry.MinX = west;
  entry.MaxX = east;
  // The y axis runs opposite to latitude, so north becomes the minimum: south 40 and north 50 give
  // MinY -50 and MaxY -40.
  entry.MinY = -north;
  entry.MaxY = -south;
  entry.FirstLayer = int16_t(first);
  entry.LastLayer = int16_t(last);
  return true;
}

// An array that is large enough is reused; otherwise the old one goes first, so after a failed
// allocation the table has no entries and no capacity.
bool LayerControl::Reserve(uint16_t n) {
  Count = 0;
  if (n <= Capacity) return true;
  FreeEntries();
  Entries = new (std::nothrow) LayerControlEntry[n];
  if (Entries == nullptr) return false;
  Capacity = n;
  return true;
}

bool LayerControl::AddEntry(const LayerControlEntry& e) {
  if (Group == nullptr || Entries == nullptr || Count >= Capacity) return false;
  // Layer numbers are relative to the group, from 0 to LayerCount - 1; Select adds the group's
  // first layer.
  if (e.FirstLayer < 0 || e.LastLayer < e.FirstLayer || e.LastLayer >= Group->LayerCount) return false;
  if (Count == 0) {
    Bounds[0] = e.MinX, Bounds[1] = e.MaxX, Bounds[2] = e.MinY, Bounds[3] = e.MaxY;
  } else {
    Bounds[0] = std::min(Bounds[0], e.MinX), Bounds[1] = std::max(Bounds[1], e.MaxX);
    Bounds[2] = std::min(Bounds[2], e.MinY), Bounds[3] = std::max(Bounds[3], e.MaxY);
  }
  Entries[Count++] = e;
  return true;
}

void LayerControl::FreeEntries() {
  if (EntriesBorrowed == 0) delete[] Entries;
  Entries = nullptr;
  Capacity = 0;
  Count = 0;
  Selected = kNoLayerControlEntry;
}

// Keeps the layers of one entry and switches off those of the others. An entry number not below
// Count keeps nothing, so the layers of all entries go off.
bool LayerControl::Select(uint16_t entry, const LayerSwitchTarget& target) {
  if (Count == 0 || Entries == nullptr || Group == nullptr) return false;
  int32_t g = Group->FirstLayer;
  int32_t keptFirst = 1, keptLast = 0;  // empty
  if (entry < Count) keptFirst = g + Entries[entry].FirstLayer, keptLast = g + Entries[entry].LastLayer;
  for (uint16_t f = 0; f < Count; ++f) {
    if (f == entry) continue;
    for (int32_t layer = g + Entries[f].FirstLayer; layer <= g + Entries[f].LastLayer; ++layer) {
      // Entries may share layers. With a group starting at layer 10, a kept entry 0-2 and another
      // 2-4, layer 12 stays and only 13 and 14 go off.
      if (layer < keptFirst || layer > keptLast) SwitchOff(target, layer);
    }
  }
  Selected = entry < Count ? entry : kNoLayerControlEntry;
  return true;
}

uint16_t LayerControl::ChooseEntry(const LayerControlView& view, uint8_t& found) const {
  found = 0;
  if (Count == 0 || Entries == nullptr || Group == nullptr) return kNoLayerControlEntry;
  bool empty = view.MaxX < Bounds[0] || view.MinX > Bounds[1] || view.MaxY < Bounds[2] || view.MinY > Bounds[3];
  // Clipping lets a view that reaches past the table's total area still match an entry; the centre
  // is taken from the unclipped view.
  double x0 = std::max(view.MinX, Bounds[0]), x1 = std::min(view.MaxX, Bounds[1]);
  double y0 = std::max(view.MinY, Bounds[2]), y1 = std::min(view.MaxY, Bounds[3]);
  double cx = (view.MinX + view.MaxX) / 2, cy = (view.MinY + view.MaxY) / 2;
  uint16_t candidate = kNoLayerControlEntry;
  for (uint16_t i = 0; i < Count; ++i) {
    const LayerControlEntry& e = Entries[i];
    // Once there is a candidate, entries starting more than four levels below the view end the
    // search: at level 10 a minimum of 6 is still tried, 5 is not. The entries behind it are not
    // tried either, so their order matters.
    if (candidate != kNoLayerControlEntry && int(view.Level) - int(e.MinLevel) > kLevelLookBack) break;
    bool match = !empty && (CentreReference != 0 ? cx > e.MinX && cx < e.MaxX && cy > e.MinY && cy < e.MaxY
                                                 : Inside(e, x0, x1, y0, y1));
    if (!match || view.Level > e.MaxLevel) continue;
    // An entry that starts above the view's level is only a fallback, and a later fallback
    // replaces it; one that has already started is exact and ends the search.
    candidate = i;
    if (e.MinLevel <= view.Level) {
      found = 1;
      break;
    }
  }
  return candidate;
}

bool LayerControlList::Build(const MapGroupLayers* groups, uint16_t groupCount) {
  Free();
  SelectedPosition = SelectedEntry = kNoLayerControlEntry;
  uint16_t wanted = 0;
  for (uint16_t i = 0; groups != nullptr && i < groupCount; ++i) wanted += groups[i].Control != nullptr;
  if (wanted == 0) return true;
  Tables = new (std::nothrow) LayerControl*[wanted];
  if (Tables == nullptr) return false;
  for (uint16_t i = 0; i < groupCount; ++i) {
    if (groups[i].Control != nullptr) Tables[Count++] = groups[i].Control;
  }
  return true;
}

void LayerControlList::Free() {
  // The tables themselves are deleted only when owned; the pointer array always belongs to the
  // list.
  if (OwnsTables != 0) {
    for (uint16_t i = 0; i < Count; ++i) delete Tables[i];
  }
  delete[] Tables;
  Tables = nullptr;
  Count = 0;
}

bool LayerControlList::Apply(const LayerSwitchTarget& target) {
  bool all = true;
  for (uint16_t i = 0; i < Count; ++i) {
    uint16_t entry = i == SelectedPosition ? SelectedEntry : kNoLayerControlEntry;
    // Select stands first in the condition so that it runs for each table even after an earlier
    // one failed.
    all = Tables[i]->Select(entry, target) && all;
  }
  return all;
}

int16_t LayerControlList::SelectForView(const LayerControlView& view, const LayerControlContext& context,
                                        int16_t& changed, int16_t& zoomHint, uint8_t& /*hintLevel*/,
                                        int16_t& approximate) {
  approximate = 0;
  uint16_t lowest = 0;
  // Leaves out the first table when its group starts at layer 0 and the base map flag is clear.
  if (Count > 0 && Tables[0]->Group != nullptr && Tables[0]->Group->FirstLayer == 0 && context.BaseMapFlag == 0)
    lowest = 1;
  uint16_t position = kNoLayerControlEntry, entry = kNoLayerControlEntry;
  bool found = false;
  for (int32_t i = int32_t(Count) - 1; i >= int32_t(lowest); --i) {
    const LayerControl& table = *Tables[i];
    if (table.Group != nullptr && context.GroupShown != nullptr &&
        !context.GroupShown(*table.Group, view.Level, context.User))
      continue;
    uint8_t exact = 0;
    uint16_t e = table.ChooseEntry(view, exact);
    if (e == kNoLayerControlEntry) continue;
    // Tables are tried from last to first. An exact match wins at once; without one, the first
    // fallback met stays, so the later table is preferred.
    if (exact != 0 || position == kNoLayerControlEntry) position = uint16_t(i), entry = e;
    if (exact != 0) {
      found = true;
      break;
    }
  }
  if (!found && position != kNoLayerControlEntry) approximate = 1;
  // Compared before the new choice is stored, as the old one is overwritten next.
  changed = position != SelectedPosition || entry != SelectedEntry ? 1 : 0;
  SelectedPosition = position;
  SelectedEntry = entry;
  zoomHint = 0;
  return changed;
}

}  // namespace ostrel
