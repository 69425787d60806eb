// Opening the current map set (MapSet::Open is defined here too: the open
// makes the elevation layer and classifies the layers for the renderer, both
// above the view that holds the set). GUI thread only.
#pragma once
#include <cstdint>
#include <string_view>

namespace ostrel {

// Makes a new map set current (replacing and destroying one made here
// before) and opens it; a set that opened applies the settings' category
// flags. The open status.
int16_t CreateMapSet(std::string_view name);
// Creates and opens a set unless one is current, then shows the start-up
// view and applies the zoom level; ApplyZoomLevel's result.
int16_t EnsureMapSet(std::string_view name);

}  // namespace ostrel
