// Sine and cosine of whole degrees from tables: in floating point for the
// quick distance, in 16.16 fixed point for the compass and rose drawings.
// They spare library calls in code that runs for every list entry or every
// drawn symbol; the whole-degree rounding limits them to about 0.01.
#pragma once
#include <cstdint>

namespace ostrel {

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
