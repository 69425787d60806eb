// The open job's features on the map: the job layer that the map redraw
// draws last over a new map image (point symbols, lines and areas in their
// types' colours, dash patterns and widths, type names as labels when
// zoomed in), and the drawing of the feature being logged after each logged
// vertex, which adds only the new piece instead of redrawing the map.
//
// Everything draws into the map image (surface 2); presenting the canvas is
// the map view's decision. The colour, line style, text style and surface
// are restored afterwards. Vertices are job vertex units (vertex_conversion.h)
// turned into map image points through the transform's integer fast path.
// GUI thread; the job model lock is held while entries and geometry are
// walked, since the receiver thread extends the open line.
#pragma once
#include <cstdint>

#include "mapview/canvas/canvas_types.h"

namespace ostrel {

struct FeatureEntry;
class FeatureTypeRecord;
class GeometryRecord;
class LineGeometryRecord;

// The open job's features over a new map image (the last overlay of the map
// redraw); nothing when the job has no entries or no map is shown.
void DrawJobFeatures();
// What was logged of the open feature since the last call: the point's
// symbol and label once, or the last three segments of the open line or
// area part and the new ones.
void DrawOpenFeatureProgress();
// The segment from the second-to-last vertex of the open line or area part
// to the vertex (x, y) in the background colour: the vertex is the one that
// averaging replaced, so this erases the superseded segment. Nothing for
// fewer than 2 vertices, a part out of view, or a segment of no length on
// the screen. The pair stays the caller's.
void DrawOpenFeatureSegmentTo(const int32_t pair[2]);

// The pieces of the job layer, for the hit test and the tests.

// The transform's integer map units set to job vertex units.
void SetJobVertexQuantization();
// The map image point of a vertex (saturated far outside the image).
MapImagePoint VertexToScreen(int32_t x, int32_t y);
// Whether a line or area part's bounds meet the visible map window; an
// empty part never does.
bool IsGeometryInView(const LineGeometryRecord& part);
// The feature's geometry in its type's style; 1 when it counts as drawn (a
// point symbol in the map window, or a line or area part in view; a
// multi-part feature counts 0).
int DrawFeatureGeometry(const FeatureEntry& entry, const FeatureTypeRecord& type);
int DrawFeaturePoint(const FeatureEntry& entry, const FeatureTypeRecord& type, int32_t x, int32_t y);
// The part's segments from vertex first on; 1 when the part is in view.
int DrawFeaturePolyline(const LineGeometryRecord& part, const FeatureTypeRecord& type, int first);
// The type's name at the geometry (nothing for grid types).
void DrawFeatureLabel(const GeometryRecord& geometry, const FeatureTypeRecord& type);
// The text without its trailing blanks placed by code (low byte 1: left of
// x, 4: right of x, else centred; high byte 0x200: 8 above y, 0x400: 10
// below, else 17 above) in the current font and colour.
void DrawLabelText(int32_t x, int32_t y, const char* text, uint16_t code);

inline constexpr uint16_t kPointLabelCode = 0x102;
inline constexpr uint16_t kLineLabelCode = 0x204;
// Labels show above this map scale, and not while a scale change brings
// this many features or more into view.
inline constexpr double kJobLabelScale = 50.0;
inline constexpr int kJobLabelFeatureLimit = 17;

// The drawing tables, with the defaults of a new feature type for values
// outside them (a job file's values are not trusted).
uint8_t FeatureColour(const FeatureTypeRecord& type);
uint16_t FeatureDashPattern(const FeatureTypeRecord& type);
int FeatureLabelFontIndex(const FeatureTypeRecord& type);
// The map icon of a point: 87 + 2 x symbol (87 from 132 on), 131 for grid
// points, the next icon for a revisited feature.
uint8_t FeatureIcon(const FeatureEntry& entry, const FeatureTypeRecord& type);

}  // namespace ostrel
