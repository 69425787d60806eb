/*
 * Gives sines and cosines of whole degrees from two first-quadrant tables, one in double and one
 * scaled by 65536. The two SinCos functions fold an angle into 0 to 90 degrees and restore the
 * signs; the plain readers index directly and need n within 0..90.
 */
#include "geodesy/earth/degree_tables.h"

#include <array>
#include <cmath>

#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

// sin(n degrees), n = 0..90, as the quick distance and the rose have it:
// written to ten decimals, about eight of them correct (not kCosDegrees
// rounded; six entries differ from it).
constexpr std::array<double, 91> kSineDegreeTable = {
    0.0, 0.0174524076, 0.0348994967, 0.0523359562, 0.0697564737, 0.0871557427,
    0.1045284633, 0.1218693434, 0.1391731010, 0.1564344650, 0.1736481777, 0.1908089954,
    0.2079116908, 0.2249510543, 0.2419218956, 0.2588190451, 0.2756373558, 0.2923717047,
    0.3090169944, 0.3255681545, 0.3420201433, 0.3583679495, 0.3746065934, 0.3907311285,
    0.4067366431, 0.4226182617, 0.4383711468, 0.4539904997, 0.4694715628, 0.4848096202,
    0.5, 0.5150380749, 0.5299192642, 0.5446390350, 0.5591929035, 0.5735764364,
    0.5877852523, 0.6018150232, 0.6156614753, 0.6293203910, 0.6427876097, 0.6560590290,
    0.6691306064, 0.6819983601, 0.6946583705, 0.7071067691, 0.7193398003, 0.7313537016,
    0.7431448255, 0.7547095802, 0.7660444431, 0.7771459615, 0.7880107536, 0.7986355100,
    0.8090169944, 0.8191520443, 0.8290375726, 0.8386705679, 0.8480480962, 0.8571673007,
    0.8660254478, 0.8746197071, 0.8829475929, 0.8910065242, 0.8987940463, 0.9063077870,
    0.9135454576, 0.9205048535, 0.9271838546, 0.9335804265, 0.9396926208, 0.9455185756,
    0.9510565163, 0.9563047560, 0.9612616959, 0.9659258263, 0.9702957263, 0.9743700648,
    0.9781476007, 0.9816271834, 0.9848077530, 0.9876883406, 0.9902680687, 0.9925461516,
    0.9945218954, 0.9961946981, 0.9975640503, 0.9986295348, 0.9993908270, 0.9998476952,
    1.0,
};

// 65536 sin(n degrees), n = 0..90, truncated towards zero.
constexpr std::array<int32_t, 91> kSineQ16Table = [] {
  std::array<int32_t, 91> t{};
  // Uses sin(n) = cos(90 - n). The cast truncates: 45 degrees gives 46340 from about 46340.95.
  for (std::size_t n = 0; n < t.size(); ++n) t[n] = static_cast<int32_t>(65536 * kCosDegrees[90 - n]);
  return t;
}();

}  // namespace

double SineDegreeTable(int n) { return kSineDegreeTable[n]; }

int32_t SineQ16Table(int n) { return kSineQ16Table[n]; }

void SinCosByDegreeTable(double angle, double& sinOut, double& cosOut) {
  // Adding 0.5 before the later truncation rounds to the nearest degree. An infinite or NaN angle
  // counts as 0, because converting such a value to int is undefined.
  double degrees = std::isfinite(angle) ? std::fabs(angle) * kRadToDeg + 0.5 : 0.0;
  // The fmod comes before the cast so that a large angle cannot overflow the int; d ends up in
  // 0..359.
  int d = static_cast<int>(std::fmod(degrees, 360.0));
  int index = d;
  double sinSign = 1.0;
  double cosSign = 1.0;
  if (d > 270) {
    index = 360 - d;
    sinSign = -1.0;
  } else if (d > 180) {
    index = d - 180;
    sinSign = -1.0;
    // At exactly 270 the cosine entry is 0, and the positive sign keeps it from becoming -0.0.
    cosSign = d < 270 ? -1.0 : 1.0;
  } else if (d > 90) {
    index = 180 - d;
    cosSign = -1.0;
  }
  // The folding used the absolute angle, so the sine flips for a negative one and the cosine does
  // not: -30.4 degrees gives -0.5 and 0.8660254478.
  sinOut = kSineDegreeTable[index] * sinSign * (angle < 0.0 ? -1.0 : 1.0);
  cosOut = kSineDegreeTable[90 - index] * cosSign;
}

void SinCosQ16(int32_t degrees, int32_t& sinOut, int32_t& cosOut) {
  int32_t d = degrees % 360;
  // The remainder keeps the sign of degrees, so -90 becomes 270 here and yields sine -65536 and
  // cosine 0.
  if (d < 0) d += 360;
  int32_t r = d % 90;
  // In odd quadrants sine and cosine swap table ends: 120 has r = 30, so its sine is entry 60 and
  // its cosine minus entry 30.
  switch (d / 90) {
    case 0:
      sinOut = kSineQ16Table[r];
      cosOut = kSineQ16Table[90 - r];
      break;
    case 1:
      sinOut = kSineQ16Table[90 - r];
      cosOut = -kSineQ16Table[r];
      break;
    case 2:
      sinOut = -kSineQ16Table[r];
      cosOut = -kSineQ16Table[90 - r];
      break;
    default:
      sinOut = -kSineQ16Table[90 - r];
      cosOut = kSineQ16Table[r];
      break;
  }
}

}  // namespace ostrel
