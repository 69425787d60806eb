// The zoom-level model of the current map set. Zoom levels are indexes of
// the map set's scale list (index 0 is never selected; a larger index shows
// a larger area). Each layer shows between its first and last level for
// the map detail setting; the layers of additional maps only up to the
// first zoom-limit table's level; text layers only above the second
// table's level (below it dynamic labels are drawn instead). GUI thread
// only.
#pragma once
#include <cstdint>

namespace ostrel {

class MapSet;

// The MapDetail setting clamped to 0 (Highest) .. 4 (Lowest): it indexes
// tables, and a PC or a damaged MEMORY.DAT may have stored anything.
int ReadMapDetail();

// Applies the current zoom level to the layer table and the collection:
// the level becomes the index nearest the view scale, then every layer's
// visible and label flags follow it. 1 when the level is at or below the
// second zoom-limit table's value (the low-zoom state), else 0; 0 without
// an open map set.
int16_t ApplyZoomLevel();

// The scale of an index on the last constructed set's list: the last scale
// for an index at or beyond the count, or negative.
double GetZoomScale(int16_t level);
// The current index, and count - 1 (0 without a map set).
int16_t GetZoomLevel();
int16_t GetMaxZoomLevel();
// The index nearest the view scale becomes current.
void SyncZoomLevelToView();

// With additional maps: the first zoom-limit table becomes, per detail,
// the highest last level of their layers (search layers and styled points
// left out).
void DeriveZoomLimits();
void DeriveZoomLimits(const MapSet& set);
// Every additional map's current scale becomes the scale of the first
// zoom-limit table's level for the detail.
void UpdateGroupScales(int detail);

}  // namespace ostrel
