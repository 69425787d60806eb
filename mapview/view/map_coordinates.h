// The map view's coordinate functions for the rest of the program: between
// geographic positions (longitude and latitude in degrees) and points of the
// map image, and the simple questions about the current view. They work on
// the current map set's transform; map coordinates are (longitude, minus
// latitude). Without a current map set they answer zeros and change
// nothing.
#pragma once
#include <cstdint>

#include "mapview/view/map_types.h"

namespace ostrel {

struct MapTransform;

// The position the view was last centred on, and its map image point.
struct MapViewCentreRecord {
  double Longitude = 0, Latitude = 0;
  MapImagePoint Screen;
};
MapViewCentreRecord& MapViewCentre();

// The current map set's transform, or null.
MapTransform* CurrentMapTransform();

// The position under a map image point. The longitude is wrapped once
// across the date line: a map x of 180 gives -180, of 541 gives 181.
GeoPoint ScreenToGeo(int32_t x, int32_t y);
// The map image point of a position; a longitude on the other side of
// +-90 degrees from the view centre is first moved by one turn toward it, so
// that a view near the date line shows both sides next to each other.
MapImagePoint GeoToScreen(double longitude, double latitude);
MapImagePoint GeoToScreenF(const float position[2]);  // longitude, latitude

// Centres the view on a position at the same zoom, corrected for its
// latitude; stores the position and its image point (computed with the
// previous centre's longitude) as the view centre.
void CenterMapOn(double longitude, double latitude);
MapImagePoint GetCenterScreenPoint();
// Turns the map by heading degrees (one 360 removed from 360 and above)
// about the image point (x, y); the transform's valid flag.
int16_t RotateMapView(float heading, int32_t x, int32_t y);

double GetMapViewScale();
const MapRect& GetVisibleMapRectRef();
// The position of the current map view record.
GeoPoint GetMapViewPosition();
int16_t IsMapRotated();
int16_t HasTopoLayer();
int16_t IsTopoLayerShown();

// The fast path's integer map units (quant: steps and origin; extent:
// minX, maxX, minY, maxY) and one unit's map image point.
void SetTransformQuantization(const double quant[4], const double extent[4]);
MapImagePoint MapUnitsToScreen(int32_t x, int32_t y);

// Whether the second map of the set is a route detail map, and whether a
// position lies strictly inside its coverage box.
int16_t HasRouteDetailMap();
int16_t IsInsideDetailMapBounds(double longitude, double latitude);
// Strictly inside: minX < longitude < maxX and minY < -latitude < maxY.
bool IsStrictlyInsideMapBox(const MapRect& box, double longitude, double latitude);

ImageRect MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

}  // namespace ostrel
