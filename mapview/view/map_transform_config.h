// The map set's transform as its configuration gives it: the base map's
// TRANSFORMCOORD control points (mapdb/config/map/map_config.h) made into the
// transform between map units and image pixels.
#pragma once

namespace ostrel {

struct MapConfig;
class MapSetConfig;
struct MapTransform;

// The map's transform (owned by the caller), or null when it has no
// control points, they are not usable or they give no valid transform.
MapTransform* ReadMapTransform(MapConfig& config);
// The same of the set's base map.
MapTransform* ReadMapSetTransform(MapSetConfig& config);

}  // namespace ostrel
