// The state of one render of the map image: what RenderMapLayers is given,
// where the walk over passes, groups, layers and objects stands, the styles
// chosen for the current layer, the label switches and the drawing state
// saved for the end of the render. One global record for the whole run,
// filled at the start of every render; the draw operations read it.
// GUI thread only.
#pragma once
#include <cstdint>

#include "mapdb/config/mapset/map_group.h"
#include "mapdb/vector/layer_types.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/view/map_types.h"

namespace ostrel {

class AttributeDatabase;
class AttributeTable;
class MapSet;
struct LayerRecord;
struct MapCollection;
struct MapLayer;
struct MapTransform;
struct NameTable;
struct PoiIconMap;
struct VectorObject;

inline constexpr uint16_t kLabelPointCapacity = 255;
inline constexpr uint16_t kNoStyleCode = 65535;
inline constexpr int32_t kNoLocator = -1;

struct RenderState {
  ImageRect view;  // the map image area to draw
  MapCollection* collection = nullptr;
  MapTransform* transform = nullptr;
  MapGroup* groups = nullptr;
  uint16_t groupCount = 0;
  MapSet* set = nullptr;  // the current map set: layers, name tables, scales
  AttributeDatabase* database = nullptr;

  MapWindow queryWindow{};  // the view in map units
  QueryState queryState{};  // the visible map area every layer query gets
  uint16_t queryBlocked = 0;  // a collection query ran already: no layers

  int32_t pass = 0;
  uint16_t groupIndex = 0;
  MapGroup* group = nullptr;
  uint16_t aborted = 0;
  uint16_t rotated = 0;     // the transform is not axis-aligned
  uint8_t multiGroup = 0;   // additional maps are in view
  uint16_t skipFill = 0;    // pass 0 has blanked the detail maps' boxes
  uint16_t coverMask = 0;   // SUPERLAYER_OFF of the groups visited so far
  DrawOrderRange passRange;

  uint16_t layerIndex = 0;
  LayerRecord* layer = nullptr;
  MapLayer* layerObject = nullptr;
  VectorObject* object = nullptr;
  int16_t layerStyle = 0;
  uint16_t perObjectStyle = 0;  // the layer's style value is 1
  uint8_t pointLabels = 0;      // point and area labels of the layer show
  uint8_t lineLabels = 0;       // street names along the layer's lines show
  uint16_t repeatableLabels = 0;
  const NameTable* nameTable = nullptr;
  AttributeTable* labelTable = nullptr;  // the layer's attribute table
  const PoiIconMap* poiIcons = nullptr;

  uint8_t lastType = 255;
  int32_t lastLocator = kNoLocator;  // the layer of the last object styled
  uint16_t lastStyleCode = kNoStyleCode;
  uint8_t fillCode = 0;
  uint8_t lineCode = 0;
  uint16_t pointSymbol = 0;  // entry of the point-symbol table in use
  int16_t objectsDrawn = 0;

  int32_t unitsPerPixelX = 0, unitsPerPixelY = 0;
  int32_t unitsPerPixelX4 = 0, unitsPerPixelY4 = 0;

  MapImagePoint labelPoints[kLabelPointCapacity];
  uint16_t labelPointCount = 0;
  ImageRect lineBounds;

  uint16_t paletteApplied = 0;
  LineStyle savedLine;
  FillStyle savedFill;
  TextStyle savedText;
  uint8_t savedForeground = 3;
  uint8_t savedSurface = 0;
  uint16_t savedLabelsEnabled = 0;

  uint16_t topoPending = 0;
  uint16_t placementRequested = 0;
  // The last label pass placed (or drew again) the street names: the
  // labeler's segments are this map image's (label_room.h).
  uint8_t streetNamesPlaced = 0;
  int32_t labelCellWidth = 0, labelCellHeight = 0;
  int32_t labelRepeatDivisorX = 5, labelRepeatDivisorY = 5;

  uint16_t colorModeWord = 1;  // the drawing state's 16-colour-mode word
  int32_t usage = 0;           // primary usage: 0 land, 1 marine
};

RenderState& GetRenderState();

// The map's stop flag: set when the user stopped a render; the next
// render clears it.
uint8_t& MapRenderStopFlag();
// The index of the map group being drawn (label records copy it).
uint16_t& CurrentMapGroupIndex();

// The steps of RenderMapLayers.
// Resets the per-render state, fills the background and makes the map
// image current; the collection query of the view is prepared.
void BeginMapRender();
// The first group drawn in a pass: 0 with only the base map in view; else
// in pass 1 the base map when its pass-1 range is not empty, and 1 in the
// other passes.
uint16_t FirstGroupOfPass(int pass);
// Draws the objects of the current group's pass range.
void DrawLayerObjects();
// Prepares the current layer; 0 when its objects are not drawn.
int BeginLayerDraw();
// Restores the drawing state and runs the label pass.
void EndMapRender();
// Chooses the point symbol of the current point object.
void SelectPointSymbol();

}  // namespace ostrel
