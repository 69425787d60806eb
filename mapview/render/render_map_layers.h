// The map object draw loop as the map set reaches it: the render of the
// map image and the settings the map set hands it. The draw loop itself is
// not built yet: a render draws nothing, and the settings are kept for it.
// GUI thread only.
#pragma once
#include <cstdint>

#include "mapview/view/map_types.h"

namespace ostrel {

struct ForbiddenSemTypeTable;
struct MapCollection;
struct MapGroup;
struct MapTransform;
struct ScaleList;

// Draws the map image of the view: every visible layer of every map group.
void RenderMapLayers(const MapRect& view, MapCollection* collection, MapTransform* transform, MapGroup* groups,
                     uint16_t groupCount);
// Dynamic labels and street names are on at exactly the low-zoom levels.
void SetLabelsEnabled(int enabled);
bool AreLabelsEnabled();
// The scale list whose levels filter the objects, and the semantic types
// that never get a dynamic label; the renderer only keeps the pointers.
void SetLevelFilter(const ScaleList* scales);
const ScaleList* GetLevelFilter();
void SetForbiddenSemTypeTable(const ForbiddenSemTypeTable* table);
const ForbiddenSemTypeTable* GetForbiddenSemTypeTable();

}  // namespace ostrel
