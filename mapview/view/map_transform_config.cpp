/*
 * Builds a heap-allocated transform from a map's control points and hands it over only when the
 * fit succeeds; the map set variant passes its base map to the same routine.
 */
#include "mapview/view/map_transform_config.h"

#include <new>

#include "mapdb/config/map/map_config.h"
#include "mapdb/config/mapset/map_set_config.h"
#include "mapview/view/map_transform.h"

namespace ostrel {

MapTransform* ReadMapTransform(MapConfig& config) {
  MapControlPoints points;
  if (!config.ReadControlPoints(points) || !points.usable) return nullptr;
  auto* transform = new (std::nothrow) MapTransform();
  if (transform == nullptr) return nullptr;
  ResetMapTransform(*transform);
  SetTransformFromControlPoints(*transform, points.screen.data(), points.map.data(), points.Count());
  // Collinear or coincident points end here, so a non-null result starts out valid.
  if (transform->Valid == 0) {
    delete transform;
    return nullptr;
  }
  return transform;
}

MapTransform* ReadMapSetTransform(MapSetConfig& config) {
  MapConfig* base = config.BaseMap();
  return base != nullptr ? ReadMapTransform(*base) : nullptr;
}

}  // namespace ostrel
