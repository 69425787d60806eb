// The three global grids of 19 rows by 36 columns (rows 90 N to 90 S every 10
// degrees of colatitude, columns 0 to 350 E every 10 degrees, the column
// after 35 being column 0 again), and the cell lookup that both models use.
#pragma once
#include <cstdint>

namespace ostrel {

constexpr int kGlobalGridRows = 19;
constexpr int kGlobalGridColumns = 36;

// Geoid undulation above WGS 84, metres.
extern const int8_t kGeoidGrid[kGlobalGridRows][kGlobalGridColumns];
// Magnetic declination at epoch 2000.0, milliradians, east positive.
extern const int16_t kDeclinationGrid[kGlobalGridRows][kGlobalGridColumns];
// Yearly change of the declination, 1e-5 radian per year.
extern const int16_t kSecularVariationGrid[kGlobalGridRows][kGlobalGridColumns];

// The cell of a position: corner rows row and nextRow (the same at the south
// pole), columns column and nextColumn, and the fractions within the cell.
// Latitudes beyond +-90 degrees are clamped to the poles.
struct GlobalGridCell {
  int row;
  int nextRow;
  int column;
  int nextColumn;
  double rowFraction;
  double columnFraction;
};
GlobalGridCell LocateGlobalGridCell(double lat, double lon);

// The value at fraction w of the way from p to q, for angles in radians:
// the short way round when p and q lie more than pi apart.
double LinearInterpolate(double p, double q, double w);

}  // namespace ostrel
