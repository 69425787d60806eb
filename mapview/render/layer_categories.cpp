/*
 * Works out from object type, style, layer name and name table whether a layer shows roads, water
 * or parks, and gives it matching colours and styles. The predicates that take a map set hold the
 * rules; the overloads without one apply them to the current set. ClassifyMapLayers writes the
 * results into the normal and marine fields, then SelectLayerStyleSet copies one of the two into
 * the colour and style in force. The predicates read that same style in force, so a change to it
 * can change a layer's category, and the order of steps matters.
 */
#include "mapview/render/layer_categories.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "frame/base/compare_no_case.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_set.h"

namespace ostrel {
namespace {

constexpr uint8_t kWaterColour = 4, kMarineWaterColour = 10, kParkColour = 5, kRoadColour = 3;
constexpr uint16_t kSingleLine = 19, kRiverLine = 16, kParkStyle = 127, kHighwayStyle = 4;
// This and kFirstStreetWord are positions in kRoadWords: 2 is "Highway", and from 4 on come
// "Road", "Trail" and "Street". Reordering the words changes which layers count as streets.
constexpr int kHighwayWord = 2;
constexpr int kFirstStreetWord = 4;
// A name table's name is tested at its fourth character.
constexpr size_t kInnerWordAt = 3;

constexpr std::array<std::string_view, 7> kRoadWords = {"Hwy", "Fwy", "Highway", "Freeway", "Road", "Trail", "Street"};
constexpr std::array<std::string_view, 8> kWaterWords = {"Water", "Hydro", "Ocean", "Sea",
                                                         "Coast", "Lake",  "River", "Stream"};

// Null for an index beyond the table, which the predicates turn into 0 and the word lookups into
// -1.
const LayerRecord* LayerOf(const MapSet& set, uint16_t layer) {
  return set.Layers != nullptr && layer < set.LayerCount ? &set.Layers[layer] : nullptr;
}

// The name of the layer's name table, or null when it has no valid table.
const std::string* TableNameOf(const MapSet& set, const LayerRecord& r) {
  if (set.NameTables == nullptr || r.NameTableIndex >= set.NameTableCount) return nullptr;
  return &set.NameTables[r.NameTableIndex].Name;
}

// Byte compares, only within the name: a shorter name never matches.
bool StartsWith(const std::string& name, std::string_view prefix) {
  return name.size() >= prefix.size() && std::memcmp(name.data(), prefix.data(), prefix.size()) == 0;
}
bool HasAt(const std::string& name, size_t at, std::string_view word) {
  // The size check comes first, so the compare stays inside the name. With at = 3, "US_Road"
  // matches "Road", while "Road" alone is too short.
  return name.size() >= at + word.size() && std::memcmp(name.data() + at, word.data(), word.size()) == 0;
}

bool IsOneOf(uint16_t value, std::initializer_list<uint16_t> values) {
  for (uint16_t v : values) {
    if (v == value) return true;
  }
  return false;
}

template <size_t N>
int WordIndex(const LayerRecord* r, const std::array<std::string_view, N>& words) {
  if (r == nullptr || r->Name == nullptr) return -1;
  // At most 30 bytes of the name are read, so one without a terminating zero among them is simply
  // cut there.
  const std::string_view name(r->Name, strnlen(r->Name, 30));
  for (size_t k = 0; k < N; ++k) {
    // The order of the word list decides, not the position in the name: "River Lake" gives 5 for
    // "Lake", although "River" (6) stands first.
    if (NameContains(name, words[k]) != 0) return int(k);
  }
  return -1;
}

MapSet* Current() { return CurrentMapSet(); }

// All three are set together, so that a later switch between normal and marine does not bring the
// old style back.
void SetStyles(LayerRecord& r, uint16_t style) { r.Style = r.NormalStyle = r.MarineStyle = style; }

}  // namespace

int NameContains(std::string_view text, std::string_view word) {
  // Anything after a zero byte is ignored, so a view over a padded buffer works too.
  text = text.substr(0, strnlen(text.data(), text.size()));
  const size_t n = word.size(), m = text.size();
  if (m < n) return 0;
  for (size_t p = 0; p + n <= m; ++p) {
    if (CompareNoCaseN(text.substr(p), word, n) == 0) return 1;
  }
  return 0;
}

int RoadWordIndex(const MapSet& set, uint16_t layer) { return WordIndex(LayerOf(set, layer), kRoadWords); }

int WaterWordIndex(const MapSet& set, uint16_t layer) { return WordIndex(LayerOf(set, layer), kWaterWords); }

int IsRoadLayer(const MapSet& set, uint16_t layer) {
  const LayerRecord* r = LayerOf(set, layer);
  if (r == nullptr || r->ObjectType != kObjectLine) return 0;
  // A style or a word in the name is enough; the name table is consulted only when both fail.
  if (IsOneOf(r->Style, {2, 3, 4, 5, 6, 8, 9, 11, 12, 13, 37}) || RoadWordIndex(set, layer) >= 0) return 1;
  const std::string* table = TableNameOf(set, *r);
  if (table == nullptr) return 0;
  return *table == "Transport_Network" || HasAt(*table, kInnerWordAt, "Road") ? 1 : 0;
}

int IsStreetLayer(const MapSet& set, uint16_t layer) {
  const LayerRecord* r = LayerOf(set, layer);
  if (r == nullptr || r->ObjectType != kObjectLine) return 0;
  // Each test here is also one of IsRoadLayer's, so a street layer is a road layer too. The first
  // listed word decides: "Highway Road" gives 2, below 4, and is no street by its name.
  if (IsOneOf(r->Style, {6, 8, 9, 13}) || RoadWordIndex(set, layer) >= kFirstStreetWord) return 1;
  const std::string* table = TableNameOf(set, *r);
  return table != nullptr && HasAt(*table, kInnerWordAt, "Road") ? 1 : 0;
}

int IsWaterwayLayer(const MapSet& set, uint16_t layer) {
  const LayerRecord* r = LayerOf(set, layer);
  if (r == nullptr) return 0;
  // The style range counts for lines only; the table names below apply to every object type, so a
  // lake drawn as an area can qualify.
  if (r->ObjectType == kObjectLine && r->Style >= 15 && r->Style <= 18) return 1;
  const std::string* table = TableNameOf(set, *r);
  if (table == nullptr) return 0;
  const std::string_view waterways = GetUiMessage(text::kWaterways);
  // The table may also be named in the interface language: its first five bytes are compared with
  // those of the message, and a message shorter than five is not used.
  return StartsWith(*table, "Hydro") || HasAt(*table, kInnerWordAt, "Hydr") || StartsWith(*table, "Water") ||
                 (waterways.size() >= 5 && StartsWith(*table, waterways.substr(0, 5)))
             ? 1
             : 0;
}

int IsParkLayer(const MapSet& set, uint16_t layer) {
  const LayerRecord* r = LayerOf(set, layer);
  if (r == nullptr || r->ObjectType != kObjectArea) return 0;
  const std::string* table = TableNameOf(set, *r);
  if (table == nullptr) return 0;
  // "Parks" and its translation must match the whole table name; "Park" need only stand at the
  // fourth character.
  return *table == "Parks" || *table == GetUiMessage(text::kParks) || HasAt(*table, kInnerWordAt, "Park") ? 1 : 0;
}

int IsLineCategoryLayer(const MapSet& set, uint16_t layer) {
  const LayerRecord* r = LayerOf(set, layer);
  return r != nullptr && r->ObjectType == kObjectLine && IsOneOf(r->Style, {7, 10, 14}) ? 1 : 0;
}

int IsPointStyleLayer(const MapSet& set, uint16_t layer, uint16_t style) {
  const LayerRecord* r = LayerOf(set, layer);
  return r != nullptr && r->ObjectType == kObjectPoint && r->Style == style ? 1 : 0;
}

int IsStyleLayer(const MapSet& set, uint16_t layer, uint16_t style) {
  const LayerRecord* r = LayerOf(set, layer);
  return r != nullptr && r->Style == style ? 1 : 0;
}

int IsUnfilledParkLayer(const MapSet& set, uint16_t layer) {
  return IsTopoLayerShown() != 0 && ReadSetting(setting::ShowTopoLines) != 0 && IsParkLayer(set, layer) != 0 ? 1 : 0;
}

int IsRoadLayer(uint16_t layer) { return Current() != nullptr ? IsRoadLayer(*Current(), layer) : 0; }
int IsStreetLayer(uint16_t layer) { return Current() != nullptr ? IsStreetLayer(*Current(), layer) : 0; }
int IsWaterwayLayer(uint16_t layer) { return Current() != nullptr ? IsWaterwayLayer(*Current(), layer) : 0; }
int IsParkLayer(uint16_t layer) { return Current() != nullptr ? IsParkLayer(*Current(), layer) : 0; }
int IsLineCategoryLayer(uint16_t layer) { return Current() != nullptr ? IsLineCategoryLayer(*Current(), layer) : 0; }
int IsPointStyle12Layer(uint16_t layer) { return Current() != nullptr ? IsPointStyleLayer(*Current(), layer, 12) : 0; }
int IsPointStyle13Layer(uint16_t layer) { return Current() != nullptr ? IsPointStyleLayer(*Current(), layer, 13) : 0; }
int IsPointStyle14Layer(uint16_t layer) { return Current() != nullptr ? IsPointStyleLayer(*Current(), layer, 14) : 0; }
int IsPointStyle15Layer(uint16_t layer) { return Current() != nullptr ? IsPointStyleLayer(*Current(), layer, 15) : 0; }
int IsStyleLayer(uint16_t layer, uint16_t style) {
  return Current() != nullptr ? IsStyleLayer(*Current(), layer, style) : 0;
}
// -1 rather than 0 without a map set, because 0 is a valid word index ("Hwy" or "Water").
int RoadWordIndex(uint16_t layer) { return Current() != nullptr ? RoadWordIndex(*Current(), layer) : -1; }
int WaterWordIndex(uint16_t layer) { return Current() != nullptr ? WaterWordIndex(*Current(), layer) : -1; }
int IsUnfilledParkLayer(uint16_t layer) { return Current() != nullptr ? IsUnfilledParkLayer(*Current(), layer) : 0; }

void ClassifyMapLayers(MapSet& set, uint16_t groupCount) {
  const int32_t usage = ReadSetting(setting::PrimaryUsage);
  // The count is limited to the groups the set has, and a set without a group table gets none.
  const uint16_t groups = set.Groups != nullptr ? std::min(groupCount, set.GroupCount) : 0;
  for (uint16_t g = 0; g < groups; ++g) {
    const MapGroup& group = set.Groups[g];
    // Groups without this flag keep their own colours and styles, but still take part in the
    // selection at the end.
    if (group.LayerFlags[1] != 1) continue;
    // Counting in 32 bits keeps an end such as 65000 + 1000 from wrapping to 464; the layer count
    // stops the loop at the end of the table.
    for (uint32_t i = group.FirstLayer; i < uint32_t(group.FirstLayer) + group.LayerCount && i < set.LayerCount; ++i) {
      const uint16_t layer = uint16_t(i);
      LayerRecord& r = set.Layers[layer];
      // The three tests do not exclude each other, and the last that applies sets the colour: a
      // line layer "River Road" first gets the water colours, then road colour 3.
      if (IsWaterwayLayer(set, layer) != 0 || WaterWordIndex(set, layer) >= 0) {
        r.NormalColor = kWaterColour;
        r.MarineColor = kMarineWaterColour;
        // Only a line of style 19 is restyled; a water line with another style keeps it and
        // changes colour only.
        if (r.ObjectType == kObjectLine && r.Style == kSingleLine) SetStyles(r, kRiverLine);
      }
      if (IsParkLayer(set, layer) != 0) {
        r.NormalColor = r.MarineColor = kParkColour;
        SetStyles(r, kParkStyle);
      }
      if (IsRoadLayer(set, layer) != 0) {
        r.NormalColor = r.MarineColor = kRoadColour;
        // "Highway" must be the first listed word found, so a "Hwy" or "Freeway" layer keeps its
        // style. The new style 4 is itself a road style, so the layer remains a road.
        if (RoadWordIndex(set, layer) == kHighwayWord && r.Style == kSingleLine) SetStyles(r, kHighwayStyle);
      }
    }
  }
  // Must come last: the loop writes colours only to the normal and marine fields, and this call
  // puts them in force.
  SelectLayerStyleSet(set, groupCount, usage);
}

void ClassifyMapLayers(uint16_t groupCount) {
  if (Current() != nullptr) ClassifyMapLayers(*Current(), groupCount);
}

void SelectLayerStyleSet(MapSet& set, uint16_t groupCount, int32_t usage) {
  const uint16_t groups = set.Groups != nullptr ? std::min(groupCount, set.GroupCount) : 0;
  for (uint16_t g = 0; g < groups; ++g) {
    const MapGroup& group = set.Groups[g];
    for (uint32_t i = group.FirstLayer; i < uint32_t(group.FirstLayer) + group.LayerCount && i < set.LayerCount; ++i) {
      LayerRecord& r = set.Layers[i];
      // Any usage other than 0 selects the marine set. Where a layer's two styles differ, the
      // style-based predicates may answer differently after the switch.
      r.Color = usage == 0 ? r.NormalColor : r.MarineColor;
      r.Style = usage == 0 ? r.NormalStyle : r.MarineStyle;
    }
  }
}

void SelectLayerStyleSet(uint16_t groupCount, int32_t usage) {
  if (Current() != nullptr) SelectLayerStyleSet(*Current(), groupCount, usage);
}

}  // namespace ostrel
