/*
 * Answers coordinate and view questions by fetching the current map set's transform anew on each
 * call, so a change of map set takes effect at once. Latitude changes sign on the way in and out,
 * because map y grows southward. The one state kept here is gCentre: CenterMapOn writes it, and
 * GeoToScreen reads its longitude to choose the side of the date line.
 */
#include "mapview/view/map_coordinates.h"

#include <cmath>

#include "geodesy/datums/geodesy_constants.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapview/view/map_view_record.h"
#include "mapview/view/elevation_hooks.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"

namespace ostrel {
namespace {


MapViewCentreRecord gCentre;

}  // namespace

MapViewCentreRecord& MapViewCentre() { return gCentre; }

MapTransform* CurrentMapTransform() {
  MapSet* set = CurrentMapSet();
  return set != nullptr ? set->Transform : nullptr;
}

GeoPoint ScreenToGeo(int32_t x, int32_t y) {
  MapTransform* t = CurrentMapTransform();
  MapPoint p = t != nullptr ? t->ScreenToMap(x, y) : MapPoint{};
  double longitude = p.X;
  // Exactly 180 either way also flips sign: 180 gives -180 and -180 gives 180. Beyond that, 190
  // gives -170 and -190 gives 170.
  if (std::fabs(p.X) >= 180) longitude = p.X >= 0 ? -((180 - p.X) + 180) : (p.X + 180) + 180;
  return {longitude, -p.Y};
}

MapImagePoint GeoToScreen(double longitude, double latitude) {
  MapTransform* t = CurrentMapTransform();
  if (t == nullptr) return {};
  // With the centre at 170, a longitude of -175 is projected as 185, just right of the centre.
  // Both tests are strict, so exactly 90 or -90 is left alone.
  if (gCentre.Longitude > 90 && longitude < -90)
    longitude += 360;
  else if (gCentre.Longitude < -90 && longitude > 90)
    longitude -= 360;
  return t->MapToScreen(longitude, -latitude);
}

MapImagePoint GeoToScreenF(const float position[2]) { return GeoToScreen(position[0], position[1]); }

void CenterMapOn(double longitude, double latitude) {
  // Showing a single point keeps the zoom (within the allowed view scales):
  // the view is only moved so that the point lies at the image centre, then
  // corrected for its latitude.
  MapSet* set = CurrentMapSet();
  // Equal minimum and maximum make a rectangle of no size. The move has to come first, since
  // GeoToScreen below projects through the transform it leaves.
  if (set != nullptr) set->ShowMapRect(longitude, longitude, -latitude, -latitude);
  gCentre.Screen = GeoToScreen(longitude, latitude);
  gCentre.Longitude = longitude;
  gCentre.Latitude = latitude;
}

MapImagePoint GetCenterScreenPoint() { return gCentre.Screen; }

int16_t RotateMapView(float heading, int32_t x, int32_t y) {
  MapTransform* t = CurrentMapTransform();
  if (t == nullptr) return 0;
  // 360 becomes 0, but 725 becomes 365, and negative headings pass unchanged.
  if (heading >= 360.0f) heading -= 360.0f;
  double theta = double(heading) * kDegToRad;
  return t->RotateAbout({double(float(x)), double(float(y))}, theta);
}

double GetMapViewScale() {
  MapTransform* t = CurrentMapTransform();
  return t != nullptr ? t->ViewScale : 0.0;
}

const MapRect& GetVisibleMapRectRef() {
  // Static, so that the returned reference stays valid after the call. With a transform, the
  // reference is to its live rectangle, which changes as the view moves; copy it to keep a
  // snapshot.
  static const MapRect kNone;
  MapTransform* t = CurrentMapTransform();
  return t != nullptr ? t->Visible : kNone;
}

GeoPoint GetMapViewPosition() {
  const MapViewRecord& r = CurrentMapViewRecord();
  return {r.Longitude, r.Latitude};
}

int16_t IsMapRotated() {
  MapTransform* t = CurrentMapTransform();
  return t != nullptr ? int16_t(t->Rotated) : 0;
}

int16_t HasTopoLayer() {
  MapSet* set = CurrentMapSet();
  return set != nullptr ? set->HasTopoLayer() : 0;
}

int16_t IsTopoLayerShown() {
  const MapSet* set = CurrentMapSet();
  const ElevationLayerHooks& hooks = GetElevationLayerHooks();
  if (set == nullptr || set->ElevationLayer == nullptr || hooks.shown == nullptr) return 0;
  return hooks.shown(*set->ElevationLayer);
}

void SetTransformQuantization(const double quant[4], const double extent[4]) {
  MapTransform* t = CurrentMapTransform();
  if (t != nullptr) t->SetQuantization(quant, extent);
}

// The units are those of the grid the transform holds now, so a new grid must be set first.
MapImagePoint MapUnitsToScreen(int32_t x, int32_t y) {
  MapTransform* t = CurrentMapTransform();
  return t != nullptr ? t->QuantToScreen(x, y) : MapImagePoint{};
}

int16_t HasRouteDetailMap() {
  const MapSet* set = CurrentMapSet();
  return set != nullptr && set->Groups != nullptr && set->GroupCount >= 2 &&
                 set->Groups[1].Type == kMapTypeStreetRoute
             ? 1
             : 0;
}

bool IsStrictlyInsideMapBox(const MapRect& box, double longitude, double latitude) {
  // Box rows are in map coordinates: latitude 50 is tested as -50, inside a box from -51 to -49.
  double y = -latitude;
  return box.MinX < longitude && longitude < box.MaxX && box.MinY < y && y < box.MaxY;
}

int16_t IsInsideDetailMapBounds(double longitude, double latitude) {
  // Passing this test guarantees a map set with a second group, which the next line dereferences
  // unchecked.
  if (HasRouteDetailMap() == 0) return 0;
  const double* box = CurrentMapSet()->Groups[1].Coverage.Box;
  return IsStrictlyInsideMapBox({box[0], box[1], box[2], box[3]}, longitude, latitude) ? 1 : 0;
}

ImageRect MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom) { return {left, top, right, bottom}; }

}  // namespace ostrel
