// The map object draw loop: draws the vector map into the 384 x 384 map
// image (surface 2), every visible layer of every map group of the current
// map set, object by object, in four passes, and then the labels collected
// while drawing.
//
// Order: pass by pass (0 ordinary layers, 1 search layers and valued
// points, 2 text layers, 3 the coverage outlines and layer-control boxes),
// within a pass group by group (the base map first; while detail maps are in
// view the base map draws only its pass-1 layers), within a group the
// layers of that pass in the configured draw order, within a layer the
// objects in the order of the layer query. The elevation layer's contours
// are drawn before the first group's objects. The render polls for a key
// between objects (IsMapRenderAborted); a stop ends the drawing at once,
// and the label pass and the restoring of the drawing state still run.
//
// The caller gives the transform its viewport (MapTransform::SetViewport)
// and makes the map image the current surface before it opens the label
// frame and renders. GUI thread only.
#pragma once
#include <cstdint>

#include "mapview/view/map_types.h"

namespace ostrel {

class ColourList;
struct MapCollection;
struct MapGroup;
struct MapTransform;
struct ScaleList;
class StreetLabeler;
class TopoLayer;

// Draws the map image of the view rectangle (image pixels), background
// included.
void RenderMapLayers(const ImageRect& view, MapCollection* collection, MapTransform* transform, MapGroup* groups,
                     uint16_t groupCount);
// Opens a label frame for the view: the label manager (and, while labels
// are on, the street-name labeler) start empty, with the metrics of the
// map's label font (MapLabelTextFont), and the next render places what it
// collects and writes it in that font. The labeler prefers names shown
// whole inside shown (the part of the image the screen shows); without it
// nothing is preferred.
void BeginLabelFrame(const ImageRect& view);
void BeginLabelFrame(const ImageRect& view, const ImageRect& shown);
// Told at the end of every render with the objects drawn plus one (at most
// 32767): the map screen shows the image drawn so far
// (ProgressMapDisplay, mapview/screen/map_update.h), which the map view's
// installer sets (InstallMapviewHooks, mapview/screen/mapview_hooks.cpp);
// unset, nothing more is drawn.
using RenderProgressHook = void (*)(int16_t count);
void SetRenderProgressHook(RenderProgressHook hook);
// Draws the elevation layer's contours into the map image of the view,
// their labels with the street-name labeler (null: no labels); the render
// calls it before the first group's objects while the set has an elevation
// layer and it is on. The layer (mapview/topo) stands above the renderer
// and sets it when one is made (TopoLayer's constructor,
// mapview/topo/topo_layer.cpp, with the view's hooks,
// mapview/view/elevation_hooks.h); unset, no contours are drawn.
using ContourDrawHook = void (*)(TopoLayer& layer, StreetLabeler* labeler, const ImageRect& view);
void SetContourDrawHook(ContourDrawHook hook);

// The scale list whose current index filters objects by their level range;
// the renderer only keeps the pointer. Whether dynamic labels are on and
// which semantic types never get one is the view's
// (mapview/view/map_label_state.h).
void SetLevelFilter(const ScaleList* scales);
const ScaleList* GetLevelFilter();

// The value and colour (kind) of a code in an attribute range table: the
// default and 3 when the table is empty, the code lies outside it or its
// entry is not set.
uint16_t MapCodeLookup(const ColourList& table, uint32_t code, uint16_t fallback, uint8_t& kind);

}  // namespace ostrel
