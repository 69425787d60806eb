// UserGridRecord: the definition of a user grid (128 bytes, little-endian,
// saved in MEMORY.DAT): a projection with its parameters, a false origin and
// a length unit. Angles are radians.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

constexpr int kUserGridNameBytes = 32;

// The projections of a user grid (UserGridRecord::projection).
namespace user_projection {
constexpr int16_t kTransverseMercator = 0;
constexpr int16_t kLambert = 1;
constexpr int16_t kStereographic = 2;
constexpr int16_t kObliqueMercator = 3;
constexpr int16_t kPolyconic = 4;
}  // namespace user_projection

struct UserGridRecord {
  char name[kUserGridNameBytes];  // NUL-terminated
  int16_t projection;  // 0 TM, 1 Lambert, 2 stereographic, 3 oblique Mercator, 4 polyconic
  int16_t variant;
  uint8_t unused36[4];
  double latitudeOfOrigin;       // centre latitude for stereographic and oblique Mercator
  double longitudeOfOrigin;
  double firstParallel;          // Lambert; first centre-line point latitude (oblique Mercator)
  double firstPointLongitude;
  double secondParallel;         // Lambert; second centre-line point latitude
  double secondPointLongitude;
  double scaleFactor;
  double azimuth;                // centre line (oblique Mercator)
  double unitToMetres;
  double falseEasting;           // metres
  double falseNorthing;
};
static_assert(sizeof(UserGridRecord) == 128);
static_assert(offsetof(UserGridRecord, projection) == 32);
static_assert(offsetof(UserGridRecord, variant) == 34);
static_assert(offsetof(UserGridRecord, latitudeOfOrigin) == 40);
static_assert(offsetof(UserGridRecord, scaleFactor) == 88);
static_assert(offsetof(UserGridRecord, azimuth) == 96);
static_assert(offsetof(UserGridRecord, unitToMetres) == 104);
static_assert(offsetof(UserGridRecord, falseNorthing) == 120);

}  // namespace ostrel
