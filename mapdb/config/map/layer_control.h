// Layer control of a map: sub-maps (LAYER_CTRL "MAPn" lines), each a
// rectangle, a zoom range and a range of the map's layers. At most one
// sub-map per map is active; the layers of the others are switched off.
// GUI thread only.
#pragma once
#include <cstdint>

namespace ostrel {

struct LayerRecord;
class LayerControl;

inline constexpr uint16_t kNoLayerControlEntry = 65535;

// The parts of a map group the layer control reads.
struct MapGroupLayers {
  LayerControl* Control;  // null when the group has none
  uint16_t FirstLayer;    // global index of the group's first layer
  uint16_t LayerCount;
};

struct LayerControlEntry {
  double MinX, MaxX;  // longitude range
  double MinY, MaxY;  // map y range (negated latitude)
  int16_t FirstLayer, LastLayer;  // the group's local layers
  uint8_t MaxLevel;
  uint8_t MinLevel;  // at least 1
};

// The layers a selection switches off: the table's Enabled bytes and the
// map collection's enabled word (through the hook, when set).
struct LayerSwitchTarget {
  LayerRecord* Layers;
  uint16_t LayerCount;
  void (*SetLayerEnabled)(void* collection, uint16_t layer, uint8_t enabled);
  void* Collection;
};

// The map area shown: minimum x, maximum x, minimum y, maximum y and the
// current zoom level.
struct LayerControlView {
  double MinX, MaxX, MinY, MaxY;
  uint8_t Level;
};

class LayerControl {
 public:
  LayerControl() = default;
  ~LayerControl() { FreeEntries(); }
  LayerControl(const LayerControl&) = delete;
  LayerControl& operator=(const LayerControl&) = delete;

  // Parses "minLevel maxLevel west east south north firstLayer lastLayer".
  static bool ParseEntry(LayerControlEntry& entry, char* value);
  bool Reserve(uint16_t n);
  bool AddEntry(const LayerControlEntry& entry);
  void FreeEntries();
  bool Select(uint16_t entry, const LayerSwitchTarget& target);
  // The entry for the view or kNoLayerControlEntry; found is 1 when the
  // entry also applies at the view's level.
  uint16_t ChooseEntry(const LayerControlView& view, uint8_t& found) const;

  const MapGroupLayers* Group = nullptr;
  LayerControlEntry* Entries = nullptr;
  uint16_t Capacity = 0;
  uint16_t Count = 0;
  uint16_t Selected = kNoLayerControlEntry;
  uint16_t EntriesBorrowed = 0;
  uint16_t CentreReference = 0;
  double Bounds[4] = {};  // minimum x, maximum x, minimum y, maximum y
};

// What the choice of a sub-map asks of the map set.
struct LayerControlContext {
  uint8_t BaseMapFlag;
  // Whether the group is shown at the level; null shows every group.
  bool (*GroupShown)(const MapGroupLayers& group, uint8_t level, void* user);
  void* User;
};

class LayerControlList {
 public:
  ~LayerControlList() { Free(); }
  bool Build(const MapGroupLayers* groups, uint16_t groupCount);
  void Free();
  bool Apply(const LayerSwitchTarget& target);
  int16_t SelectForView(const LayerControlView& view, const LayerControlContext& context, int16_t& changed,
                        int16_t& zoomHint, uint8_t& hintLevel, int16_t& approximate);

  LayerControl** Tables = nullptr;
  uint16_t Count = 0;
  uint16_t OwnsTables = 0;
  uint16_t SelectedPosition = kNoLayerControlEntry;
  uint16_t SelectedEntry = kNoLayerControlEntry;
};

}  // namespace ostrel
