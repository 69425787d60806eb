// Sine and cosine of whole degrees from tables: in floating point for the
// quick distance, in 16.16 fixed point for the compass and rose drawings.
// They spare library calls in code that runs for every list entry or every
// drawn symbol; the whole-degree rounding limits them to about 0.01.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace ostrel {

// cos(n degrees), n = 0..90, to fourteen significant digits: the one table
// of the whole degrees' cosines. The tables of fewer digits are it rounded
// (RoundToTenDigits), the 16.16 sines it scaled and truncated.
inline constexpr std::array<double, 91> kCosDegrees = {
    1.0, 0.99984769515639, 0.9993908270191, 0.99862953475457, 0.99756405025982, 0.99619469809175,
    0.99452189536827, 0.99254615164132, 0.99026806874157, 0.98768834059514, 0.98480775301221, 0.98162718344766,
    0.97814760073381, 0.97437006478524, 0.970295726276, 0.96592582628907, 0.96126169593832, 0.95630475596304,
    0.95105651629515, 0.94551857559932, 0.93969262078591, 0.9335804264972, 0.92718385456679, 0.92050485345244,
    0.9135454576426, 0.90630778703665, 0.89879404629917, 0.89100652418837, 0.88294759285893, 0.8746197071394,
    0.86602540378444, 0.85716730070211, 0.84804809615643, 0.83867056794542, 0.82903757255504, 0.81915204428899,
    0.80901699437495, 0.79863551004729, 0.78801075360672, 0.77714596145697, 0.76604444311898, 0.75470958022277,
    0.74314482547739, 0.73135370161917, 0.71933980033865, 0.70710678118655, 0.694658370459, 0.6819983600625,
    0.66913060635886, 0.65605902899051, 0.64278760968654, 0.62932039104984, 0.61566147532566, 0.60181502315205,
    0.58778525229247, 0.57357643635105, 0.55919290347075, 0.54463903501503, 0.5299192642332, 0.51503807491005,
    0.5, 0.48480962024634, 0.46947156278589, 0.45399049973955, 0.43837114678908, 0.4226182617407,
    0.4067366430758, 0.39073112848927, 0.37460659341591, 0.3583679495453, 0.34202014332567, 0.32556815445716,
    0.30901699437495, 0.29237170472274, 0.275637355817, 0.25881904510252, 0.24192189559967, 0.22495105434386,
    0.20791169081776, 0.19080899537654, 0.17364817766693, 0.15643446504023, 0.13917310096007, 0.12186934340515,
    0.10452846326765, 0.087155742747658, 0.069756473744125, 0.052335956242944, 0.034899496702501,
    0.017452406437284, 0.0,
};

// x >= 0 rounded to ten significant digits (half up); 0 stays 0.
constexpr double RoundToTenDigits(double x) {
  if (x == 0.0) return 0.0;
  double scale = 1e10;
  while (x * scale < 1e9) scale *= 10.0;
  return static_cast<double>(static_cast<int64_t>(x * scale + 0.5)) / scale;
}

// cos(n degrees) and cos^2(n degrees), n = 0..90, to ten significant digits.
inline constexpr std::array<double, 91> kCosDegreesTenDigits = [] {
  std::array<double, 91> t{};
  for (std::size_t n = 0; n < t.size(); ++n) t[n] = RoundToTenDigits(kCosDegrees[n]);
  return t;
}();
inline constexpr std::array<double, 91> kCosSquaredDegreesTenDigits = [] {
  std::array<double, 91> t{};
  for (std::size_t n = 0; n < t.size(); ++n) t[n] = RoundToTenDigits(kCosDegrees[n] * kCosDegrees[n]);
  return t;
}();

// sin(n degrees) for n = 0..90 (the cosine of n is entry 90 - n).
double SineDegreeTable(int n);
// 65536 sin(n degrees) truncated towards zero, n = 0..90.
int32_t SineQ16Table(int n);

// Sine and cosine of angle (radians) rounded to the nearest whole degree.
void SinCosByDegreeTable(double angle, double& sinOut, double& cosOut);

// Sine and cosine of whole degrees in 16.16 fixed point. Angles outside
// 0..359 are taken modulo 360.
void SinCosQ16(int32_t degrees, int32_t& sinOut, int32_t& cosOut);

}  // namespace ostrel
