// Layer categories: vector layers carry no "road" or "water" kind of their
// own, so the categories are derived from what the configuration gives each
// layer (object type, style value, layer name, and the name of the name
// table that holds it). They decide the colours and styles of maps whose
// layers have no colours of their own when a map set opens, switch every
// layer between its land and marine look, and keep parks unfilled while the
// elevation layer is shown.
//
// The predicates take a layer index into the layer table of a map set (the
// current one when none is given) and answer 1 or 0; an index beyond the
// table answers 0. GUI thread only.
#pragma once
#include <cstdint>
#include <string_view>

namespace ostrel {

class MapSet;

int IsRoadLayer(const MapSet& set, uint16_t layer);
int IsStreetLayer(const MapSet& set, uint16_t layer);
int IsWaterwayLayer(const MapSet& set, uint16_t layer);
int IsParkLayer(const MapSet& set, uint16_t layer);
// A line layer of style 7, 10 or 14.
int IsLineCategoryLayer(const MapSet& set, uint16_t layer);
// A point layer of that style (12..15).
int IsPointStyleLayer(const MapSet& set, uint16_t layer, uint16_t style);
// Any layer of that style.
int IsStyleLayer(const MapSet& set, uint16_t layer, uint16_t style);
// The first road word (0 "Hwy" .. 6 "Street") or water word (0 "Water" .. 7
// "Stream") the layer name contains, or -1.
int RoadWordIndex(const MapSet& set, uint16_t layer);
int WaterWordIndex(const MapSet& set, uint16_t layer);
// A park layer while the elevation layer is shown with its contour lines.
int IsUnfilledParkLayer(const MapSet& set, uint16_t layer);

// The same on the current map set (0 without one).
int IsRoadLayer(uint16_t layer);
int IsStreetLayer(uint16_t layer);
int IsWaterwayLayer(uint16_t layer);
int IsParkLayer(uint16_t layer);
int IsLineCategoryLayer(uint16_t layer);
int IsPointStyle12Layer(uint16_t layer);
int IsPointStyle13Layer(uint16_t layer);
int IsPointStyle14Layer(uint16_t layer);
int IsPointStyle15Layer(uint16_t layer);
int IsStyleLayer(uint16_t layer, uint16_t style);
int RoadWordIndex(uint16_t layer);
int WaterWordIndex(uint16_t layer);
int IsUnfilledParkLayer(uint16_t layer);

// Whether the text contains the word, without regard to letter case.
int NameContains(std::string_view text, std::string_view word);

// Gives the layers of maps without colours of their own the colours and
// styles of their categories, then selects the style set of the primary
// usage. Called when the map set's layers are loaded.
void ClassifyMapLayers(MapSet& set, uint16_t groupCount);
void ClassifyMapLayers(uint16_t groupCount);
// Every layer of the groups takes its land (usage 0) or marine colour and
// style value.
void SelectLayerStyleSet(MapSet& set, uint16_t groupCount, int32_t usage);
void SelectLayerStyleSet(uint16_t groupCount, int32_t usage);

}  // namespace ostrel
