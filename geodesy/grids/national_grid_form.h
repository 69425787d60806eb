// The shape every national grid shares: a position becomes grid easting and
// northing E, N (metres, with the grid's rounding constant added), which must
// lie within the grid's limits and are then written, truncated to whole
// metres, at the precision setting. A position is shown only where the grid
// leads back to it: far from its country a projection folds (the Swiss grid
// maps the antipodes onto Switzerland, the transverse Mercator series turn
// meaningless at large distances from the meridian) and the numbers would
// name another place. The entry builder falls back to a fixed start position
// and then to the grid's lower limits, so it always writes a text the parser
// can read. Each grid supplies one NationalGridForm.
#pragma once
#include <cstdint>

#include "geodesy/grids/grid_types.h"
#include "geodesy/grids/national_grid_text.h"
#include "geodesy/projections/projection_types.h"

namespace ostrel {

// Inclusive limits of E and N; false for NaN.
struct GridRange {
  double eastMin, eastMax, northMin, northMax;
  bool Contains(double east, double north) const;
};

struct NationalGridForm {
  GridRange range;
  int32_t GridSettings::*precision;
  double rounding;  // added to the grid values before they are truncated
  // E and N of a position, the rounding included; false when the position
  // fails the grid's pre-conditions or a zone setting is out of range.
  bool (*project)(double lat, double lon, const DatumRecord& datum,
                  const GridSettings& settings, double& east, double& north);
  // The position (p.lat, p.lon) of grid values east, north (no rounding);
  // false when a zone setting is out of range.
  bool (*locate)(double east, double north, const DatumRecord& datum,
                 const GridSettings& settings, ProjectedPoint& p);
  // Both lines for whole-metre E and N at precision step p.
  void (*write)(int32_t east, int32_t north, int p, const GridSettings& settings, char* line1,
                char* line2);
  // The entry builder's start position when the given one is outside.
  void (*start)(const GridSettings& settings, double& lat, double& lon);
  const char* masks1[kGridPrecisionSteps];
  const char* masks2[kGridPrecisionSteps];
};

int PrecisionStepOf(const NationalGridForm& form, const GridSettings& settings);

int FormatNationalGrid(const NationalGridForm& form, double lat, double lon, char* line1,
                       char* line2, const DatumRecord& datum, const GridSettings& settings);

void BuildNationalGridEntry(const NationalGridForm& form, double lat, double lon, char* line1,
                            char* line2, char* mask1, char* mask2, const DatumRecord& datum,
                            const GridSettings& settings);

// Where the digits stand in grids whose lines hold plain numbers: easting
// digits from eastStart of line 1, northing digits from the start of line 2,
// widths at precision 0 (one digit less per step).
struct NumberLayout {
  int eastStart;
  int eastWidth;
  int northWidth;
};

// Whether both lines fit the masks of the precision setting: one character
// per mask letter, digits (after the blanks the edit field leaves for leading
// zeros) under 'n', capitals under 'a'.
bool LinesFitMasks(const NationalGridForm& form, const GridSettings& settings,
                   const char* line1, const char* line2);

// E and N (metres) of the two lines; false when they do not fit the masks or
// the values are outside the form's range.
bool ReadGridNumbers(const NationalGridForm& form, const NumberLayout& layout,
                     const GridSettings& settings, const char* line1, const char* line2,
                     double& east, double& north);

// Writes p.lat, p.lon (longitude folded into -pi..pi) when they are a
// position on the earth; 0 and nothing written otherwise.
int AcceptPosition(const ProjectedPoint& p, double& latitude, double& longitude);

// Whether two positions lie within a metre of each other (false for NaN):
// the test that a grid's numbers lead back to the position they were made of.
bool SamePlace(double lat1, double lon1, double lat2, double lon2);

// The parser of the grids whose lines hold plain numbers: reads E and N by
// the layout and writes their position; 0 and nothing written otherwise.
int ParseNumberGridEntry(const NationalGridForm& form, const NumberLayout& layout,
                         const char* line1, const char* line2, const DatumRecord& datum,
                         const GridSettings& settings, double& latitude, double& longitude);

// The parsers' last step: the position of grid values east, north.
int LocateGridValues(const NationalGridForm& form, double east, double north,
                     const DatumRecord& datum, const GridSettings& settings, double& latitude,
                     double& longitude);

}  // namespace ostrel
