// The running length and area of a line or area being logged, on a sphere
// of radius 6371000 m. Each added fix extends the open line by the segment
// from the previous fix; the area is the trapezoid sum of longitude steps
// times mean latitudes, closed back to the first fix and scaled by the
// cosine of the middle latitude of the ring, so it is a planar approximation
// good for fields and parcels of a few kilometres. Signed: a ring walked
// counter-clockwise (north up) gives a negative area; screens show absolute
// values.
#pragma once
#include <cstdint>

#include "navigation/fix/position_fix.h"

namespace ostrel {

struct MeasureAccumulator {
  uint8_t started = 0;
  double area = 0.0;         // square metres, ring closed back to the first point
  double perimeter = 0.0;    // metres, with the closing side
  double closingSide = 0.0;  // metres
  double areaSum = 0.0;      // radian units, open ring
  double length = 0.0;       // metres, open line
  double minLatitude = 0.0;  // radians
  double maxLatitude = 0.0;  // radians
  PositionFix lastFix{};
  PositionFix firstFix{};

  // The first fix of the line.
  void Start(const PositionFix& fix);
  // The next fix (nothing before Start): length, area, closing side and
  // perimeter as if the ring closed back to the first fix now.
  void Add(const PositionFix& fix);
  // Closes the ring with the first fix and ends the accumulation.
  void Close();
};

// A longitude difference brought into (-pi, pi].
double WrapLongitudeStep(double radians);

}  // namespace ostrel
