// The record of one layer in the map set's layer table: the fields the
// configuration readers write and read. The map view fills the rest (the
// layer id and object type from the layer file, the enabled bytes, and per
// zoom level whether the layer and its labels show). docs/map_view.md lists
// the map view's names for these fields.
#pragma once
#include <cstdint>

namespace ostrel {

struct SubfileStream;

inline constexpr int kMapDetailCount = 5;
inline constexpr uint8_t kObjectPoint = 11, kObjectArea = 12, kObjectLine = 13, kObjectBoxedPoint = 15,
                         kObjectValuedPoint = 16;

struct LayerRecord {
  char* Name;  // 30-byte engine allocation
  uint16_t LayerId;
  SubfileStream* DataFile;
  SubfileStream* IndexFile;
  uint16_t NameTableIndex;  // the layer's name table in the set
  uint16_t TableIndex;
  uint16_t DatabaseIndex;
  uint16_t Searchable;
  uint16_t MapIndex;
  uint8_t ObjectType;
  uint8_t ConfiguredEnabled;
  uint8_t Enabled;
  uint8_t RedundantLabels;
  uint8_t Color, NormalColor, MarineColor;
  uint8_t DrawFirst[kMapDetailCount], DrawLast[kMapDetailCount];
  uint16_t Style, NormalStyle, MarineStyle;
  uint8_t LabelFirst[kMapDetailCount], LabelLast[kMapDetailCount];
  uint8_t LineFirst[kMapDetailCount], LineLast[kMapDetailCount];
  uint8_t LabelsShown;      // the layer's labels show at the current level
  uint8_t LineLabelsShown;  // a line layer's labels along its lines show
};

}  // namespace ostrel
