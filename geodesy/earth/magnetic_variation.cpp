/*
 * Interpolates the declination and its yearly change in the same grid cell, then adds the change
 * multiplied by the years since the model epoch. MagneticVariation only supplies the week from the
 * GPS clock.
 */
#include "geodesy/earth/magnetic_variation.h"

#include "geodesy/earth/global_grids.h"
#include "frame/time/gps_clock.h"

namespace ostrel {
namespace {

constexpr double kDeclinationUnit = 0.001;   // radian per grid unit
constexpr double kSecularUnit = 1e-5;        // radian per year per grid unit
constexpr double kYearsPerWeek = 0.019230769230769232;  // 1 / 52
constexpr double kGpsEpochYear = 1980.0;
constexpr double kModelEpochYear = 2000.0;

double InterpolateAngles(const int16_t (&grid)[kGlobalGridRows][kGlobalGridColumns], double unit,
                         const GlobalGridCell& cell) {
  // Scaled to radians before blending, because LinearInterpolate compares differences with pi to
  // detect a wrap.
  auto at = [&](int r, int c) { return grid[r][c] * unit; };
  double d1 = LinearInterpolate(at(cell.row, cell.column), at(cell.nextRow, cell.column),
                                cell.rowFraction);
  double d2 = LinearInterpolate(at(cell.row, cell.nextColumn), at(cell.nextRow, cell.nextColumn),
                                cell.rowFraction);
  return LinearInterpolate(d1, d2, cell.columnFraction);
}

}  // namespace

float MagneticVariationAtWeek(float lat, float lon, int16_t week) {
  GlobalGridCell cell = LocateGlobalGridCell(lat, lon);
  double declination = InterpolateAngles(kDeclinationGrid, kDeclinationUnit, cell);
  double yearlyChange = InterpolateAngles(kSecularVariationGrid, kSecularUnit, cell);
  // Week 1300 is 25 years after 1980, so 5 years of change are added; week 1040 gives zero years,
  // and earlier weeks give a negative count that extrapolates backwards.
  double years = week * kYearsPerWeek + kGpsEpochYear - kModelEpochYear;
  return static_cast<float>(yearlyChange * years + declination);
}

float MagneticVariation(float lat, float lon) {
  int16_t week = 0;
  int32_t seconds = 0;
  GetGpsTime(week, seconds);
  return MagneticVariationAtWeek(lat, lon, week);
}

}  // namespace ostrel
