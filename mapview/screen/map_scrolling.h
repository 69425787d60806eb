// The map screen's scrolling as the map view reaches it. Not built yet:
// the view centre is the position under the map image's centre.
#pragma once

#include "mapview/view/map_types.h"

namespace ostrel {

// The position the view is centred on (longitude, latitude in degrees).
GeoPoint GetViewCentreGeo();

}  // namespace ostrel
