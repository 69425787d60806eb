// The distance reference of nearest-point searches, from the whole-degree
// cosine tables (geodesy/earth/degree_tables.h).
#include <array>
#include <cmath>

#include "geodesy/earth/degree_tables.h"
#include "mapdb/vector/layer_file.h"
#include "mapdb/vector/vector_object.h"

namespace ostrel {
namespace {

constexpr double kFixedPointOne = 4096.0;

}  // namespace

double CosSquaredDegrees(int degrees) {
  return kCosSquaredDegreesTenDigits[size_t(degrees < 0 ? 0 : degrees > 90 ? 90 : degrees)];
}
double CosDegrees(int degrees) { return kCosDegrees[size_t(degrees < 0 ? 0 : degrees > 90 ? 90 : degrees)]; }

// Rounds to a whole degree, half away from zero, and folds it into 0 to 90 so that it can index
// the tables: -30 gives 30, 100 gives 80 and 190 gives 10. NaN and infinity give 0.
int32_t LatitudeIndex(double y) {
  if (!std::isfinite(y)) return 0;
  double r = std::fabs(y >= 0.0 ? std::trunc(y + 0.5) : std::trunc(y - 0.5));
  int32_t lat = int32_t(std::fmod(r, 180.0));
  return lat > 90 ? 180 - lat : lat;
}

DistanceReference& GetDistanceReference() {
  static DistanceReference reference{{0.0, 0.0}, 0, 1.0, 0.0, 0.0, 1.0, 4096};
  return reference;
}

// k is looked up anew when the point moves and the ratio when the current layer's scales differ; q
// depends on both and is recomputed after either change.
void SetDistanceReference(const MapUnitPoint& point) {
  DistanceReference& r = GetDistanceReference();
  bool changed = false;
  if (point.x != r.point.x || point.y != r.point.y) {
    r.point = point;
    r.latitude = LatitudeIndex(point.y);
    r.k = CosSquaredDegrees(r.latitude);
    changed = true;
  }
  const LayerContext& context = CurrentLayerContext();
  if (context.scaleX != r.scaleX || context.scaleY != r.scaleY) {
    r.scaleX = context.scaleX;
    r.scaleY = context.scaleY;
    r.ratio = r.scaleY != 0.0 ? r.scaleX / r.scaleY : 1.0;
    changed = true;
  }
  if (changed) {
    double q = CosDegrees(r.latitude) * r.ratio * kFixedPointOne + 0.5;
    // At latitude 60 and ratio 1 the sum is 2048.5 and q becomes 2048. The bounds keep the
    // conversion within int32_t, since converting a larger double is undefined.
    r.q = std::isfinite(q) && q < 2147483647.0 ? int32_t(q < 0.0 ? 0.0 : q) : INT32_MAX;
  }
}

}  // namespace ostrel
