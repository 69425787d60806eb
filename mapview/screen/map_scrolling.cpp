#include "mapview/screen/map_scrolling.h"

#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_set.h"

namespace ostrel {

GeoPoint GetViewCentreGeo() { return ScreenToGeo(kMapImageCentre, kMapImageCentre); }

}  // namespace ostrel
