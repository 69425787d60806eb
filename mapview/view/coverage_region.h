// The coverage region of one map of the map set: the area the map covers (a
// REGION polygon, or its BND_BOX as four points) and the scale from which
// its own layers show. Built once when the map's configuration is read.
// Before every render the map view decides each map's coverage state and
// projects its region; the renderer then asks, pass by pass, which of the
// map's layers to draw. A detail map drawn at its level blanks out the base
// map under its box, and its outline is drawn on top. GUI thread only.
#pragma once
#include <cstdint>

#include "mapdb/config/mapset/map_coverage_region.h"

namespace ostrel {

struct DrawOrderRange;
struct MapGroup;
struct MapTransform;
struct MapRect;

// The operations on a map group's coverage region (its data is the map
// configuration's, mapdb/config/mapset/map_coverage_region.h), its state and its
// layers.
struct CoverageRegion {
  // Sets the group's state for the view (map units) at the current zoom
  // level and projects the region for states 1 and 3.
  static void UpdateState(MapGroup& group, const MapTransform& transform, const MapRect& view);
  // 1 when the view's centre lies inside the region box, edges included.
  static int IsCentreInside(const MapGroup& group, const MapRect& view);
  // The group's draw-order range of pass 0..3 into range; 1 when the group
  // is drawn in this pass (state 2 or 3 and a range that is not empty).
  // 0 with range untouched when the group is not loaded or out of view; 0
  // for a range that does not lie within the positionCount draw positions.
  // Pass 0 blanks out the box unless skipFill; pass 3 draws the outline.
  static int BeginPass(MapGroup& group, int pass, DrawOrderRange& range, int skipFill, uint16_t positionCount);
  // Blanks out the base map under a detail map's box (state 3, a region
  // that is the box): the marine background colour in marine use, else
  // colour 0.
  static void FillBox(const MapGroup& group);
  // The region's outline in colour 3 (states 1 and 3), clipped to the map
  // image; an edge of a detail map's box that other detail maps' boxes
  // continue (MapCoverageRegion::SharedEdges) is left out, as the ground
  // goes on there.
  static void DrawOutline(const MapGroup& group);
  // Whether the group shows at the level: always for IS_ADD maps, else up
  // to the index of its current scale.
  static int SetZoomRange(const MapGroup& group, uint8_t level);
};

// The box of the group's selected layer-control sub-map in colour 8, two
// pixels wide, clipped to the map image.
void DrawLayerControlBox(const MapGroup& group, const MapTransform& transform);

}  // namespace ostrel
