#include "geodesy/datums/datum_conversion.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "geodesy/datums/datum_table.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

struct Helmert {
  double r[3][3];
  double k;
};

Helmert MakeHelmert(const DatumRecord& d) {
  double c1 = std::cos(d.rx * kArcSecondToRad), s1 = std::sin(d.rx * kArcSecondToRad);
  double c2 = std::cos(d.ry * kArcSecondToRad), s2 = std::sin(d.ry * kArcSecondToRad);
  double c3 = std::cos(d.rz * kArcSecondToRad), s3 = std::sin(d.rz * kArcSecondToRad);
  return {{{c2 * c3, c1 * s3 + s1 * s2 * c3, s1 * s3 - c1 * s2 * c3},
           {-c2 * s3, c1 * c3 - s1 * s2 * s3, s1 * c3 + c1 * s2 * s3},
           {s2, -s1 * c2, c1 * c2}},
          1.0 + d.scalePpm * 1e-6};
}

// The rotations and the scale, rx to scalePpm, lie side by side in the record.
constexpr size_t kRotationBytes = offsetof(DatumRecord, mgrsLetteringMask) - offsetof(DatumRecord, rx);
static_assert(kRotationBytes == 4 * sizeof(double));

// The matrix of the last parameters each thread used: a run converts
// position after position with one datum, and the six sines and cosines
// then cost more than the rest of the transformation. Keyed by the
// parameters' bytes, so a changed user datum builds a new one.
const Helmert& HelmertOf(const DatumRecord& d) {
  struct Cache {
    unsigned char key[kRotationBytes];
    Helmert helmert;
    bool built = false;
  };
  thread_local Cache cache;
  if (!cache.built || std::memcmp(cache.key, &d.rx, kRotationBytes) != 0) {
    std::memcpy(cache.key, &d.rx, kRotationBytes);
    cache.helmert = MakeHelmert(d);
    cache.built = true;
  }
  return cache.helmert;
}

}  // namespace

EcefPoint HelmertWgs84ToDatum(const DatumRecord& datum, const EcefPoint& p) {
  const Helmert& h = HelmertOf(datum);
  const auto& r = h.r;
  return {datum.dx + h.k * (r[0][0] * p.x + r[0][1] * p.y + r[0][2] * p.z),
          datum.dy + h.k * (r[1][0] * p.x + r[1][1] * p.y + r[1][2] * p.z),
          datum.dz + h.k * (r[2][0] * p.x + r[2][1] * p.y + r[2][2] * p.z)};
}

EcefPoint HelmertDatumToWgs84(const DatumRecord& datum, const EcefPoint& local) {
  const Helmert& h = HelmertOf(datum);
  const auto& r = h.r;
  double x = local.x - datum.dx, y = local.y - datum.dy, z = local.z - datum.dz;
  return {(r[0][0] * x + r[1][0] * y + r[2][0] * z) / h.k,
          (r[0][1] * x + r[1][1] * y + r[2][1] * z) / h.k,
          (r[0][2] * x + r[1][2] * y + r[2][2] * z) / h.k};
}

namespace {

void Wgs84ToDatum(const DatumRecord& datum, double& lat, double& lon) {
  EcefPoint wgs84;
  GeodeticToEcefWgs84(lat, lon, 0.0f, wgs84);
  float droppedHeight = 0.0f;
  EcefToGeodetic(datum.semiMajorAxis, datum.flattening, HelmertWgs84ToDatum(datum, wgs84), lat,
                 lon, droppedHeight);
}

// Starting from height 0 on the datum's ellipsoid lands up to some decimetres
// away from the WGS 84 point that the forward direction maps onto the datum
// position (the two ellipsoids' height-0 surfaces differ). Two correction
// steps make this direction the inverse of the forward one, so a position
// converted there and back returns unchanged.
constexpr int kInverseCorrections = 2;

void DatumToWgs84(const DatumRecord& datum, double& lat, double& lon) {
  const double targetLat = lat, targetLon = lon;
  EcefPoint local = GeodeticToEcef(datum.semiMajorAxis, datum.flattening, lat, lon, 0.0);
  float droppedHeight = 0.0f;
  EcefToGeodeticWgs84(HelmertDatumToWgs84(datum, local), lat, lon, droppedHeight);
  for (int step = 0; step < kInverseCorrections; ++step) {
    double forwardLat = lat, forwardLon = lon;
    Wgs84ToDatum(datum, forwardLat, forwardLon);
    lat += targetLat - forwardLat;
    lon += std::remainder(targetLon - forwardLon, kTwoPi);
  }
}

}  // namespace

void ConvertDatum(int32_t direction, int16_t index, uint8_t userSelector, double& lat,
                  double& lon) {
  if (index <= kWgs84DatumIndex || index >= kDatumCount) return;
  DatumRecord datum;
  GetDatum(datum, userSelector, index);
  if (direction == kWgs84ToDatum)
    Wgs84ToDatum(datum, lat, lon);
  else
    DatumToWgs84(datum, lat, lon);
}

}  // namespace ostrel
