/*
 * Carries out the steps that national grids have in common, with each grid's own projection,
 * limits, masks and writer supplied through a NationalGridForm. For display, a position is
 * projected, checked against the limits, projected back and compared, and only then written. Entry
 * building reuses that path with fallbacks. Parsing runs the other way: masks, digits, limits,
 * inverse projection, and a last check of the resulting position. Output coordinates are assigned
 * only after every check has passed.
 */
#include "geodesy/grids/national_grid_form.h"

#include <cmath>

#include "geodesy/digits/digit_readers.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/grids/grid_entry_text.h"
#include "geodesy/grids/national_grid_text.h"
#include "geodesy/projections/projection_support.h"

namespace ostrel {
namespace {

constexpr double kSamePlaceMetres = 1.0;

// The values arrive with the rounding constant included, while locate expects plain grid values,
// so it is taken off first. The comparison uses the untruncated values, so the precision setting
// has no influence on it.
bool LeadsBack(const NationalGridForm& form, double east, double north, double lat, double lon,
               const DatumRecord& datum, const GridSettings& settings) {
  ProjectedPoint p{};
  if (!form.locate(east - form.rounding, north - form.rounding, datum, settings, p)) return false;
  return SamePlace(p.lat, p.lon, lat, lon);
}

}  // namespace

bool GridRange::Contains(double east, double north) const {
  return east >= eastMin && east <= eastMax && north >= northMin && north <= northMax;
}

// The form holds a pointer to the member of GridSettings that is its precision. The resulting step
// serves both as mask index and as the number of digits dropped.
int PrecisionStepOf(const NationalGridForm& form, const GridSettings& settings) {
  return GridPrecisionStep(settings.*form.precision);
}

int FormatNationalGrid(const NationalGridForm& form, double lat, double lon, char* line1,
                       char* line2, const DatumRecord& datum, const GridSettings& settings) {
  double east = 0.0, north = 0.0;
  if (!form.project(lat, lon, datum, settings, east, north)) return 0;
  // This must precede the casts below: it also stops NaN and values too large for an int32_t.
  if (!form.range.Contains(east, north)) return 0;
  if (!LeadsBack(form, east, north, lat, lon, datum, settings)) return 0;
  form.write(static_cast<int32_t>(east), static_cast<int32_t>(north),
             PrecisionStepOf(form, settings), settings, line1, line2);
  return 1;
}

void BuildNationalGridEntry(const NationalGridForm& form, double lat, double lon, char* line1,
                            char* line2, char* mask1, char* mask2, const DatumRecord& datum,
                            const GridSettings& settings) {
  const int p = PrecisionStepOf(form, settings);
  if (!FormatNationalGrid(form, lat, lon, line1, line2, datum, settings)) {
    double startLat = 0.0, startLon = 0.0;
    form.start(settings, startLat, startLon);
    if (!FormatNationalGrid(form, startLat, startLon, line1, line2, datum, settings)) {
      // The last resort writes the lower limits without projecting, so it works even when project
      // refuses, for instance over a zone setting out of range.
      form.write(static_cast<int32_t>(form.range.eastMin),
                 static_cast<int32_t>(form.range.northMin), p, settings, line1, line2);
    }
  }
  // The masks depend on the precision step alone and so fit whichever of the three texts was
  // written.
  CopyMask(mask1, form.masks1[p]);
  CopyMask(mask2, form.masks2[p]);
}

bool LinesFitMasks(const NationalGridForm& form, const GridSettings& settings,
                   const char* line1, const char* line2) {
  const int p = PrecisionStepOf(form, settings);
  return TextFitsMask(line1, form.masks1[p]) && TextFitsMask(line2, form.masks2[p]);
}

bool ReadGridNumbers(const NationalGridForm& form, const NumberLayout& layout,
                     const GridSettings& settings, const char* line1, const char* line2,
                     double& east, double& north) {
  if (!LinesFitMasks(form, settings, line1, line2)) return false;
  const int p = PrecisionStepOf(form, settings);
  // Dropped digits come back as zeros: with six digits at step 1, the text 60012 is read with
  // width 5 and becomes 600120 metres.
  const double scale = PowerOfTen(p);
  const double e = ParseDecimalDigits(line1 + layout.eastStart, layout.eastWidth - p) * scale;
  const double n = ParseDecimalDigits(line2, layout.northWidth - p) * scale;
  if (!form.range.Contains(e, n)) return false;
  east = e;
  north = n;
  return true;
}

int ParseNumberGridEntry(const NationalGridForm& form, const NumberLayout& layout,
                         const char* line1, const char* line2, const DatumRecord& datum,
                         const GridSettings& settings, double& latitude, double& longitude) {
  double east = 0.0, north = 0.0;
  if (!ReadGridNumbers(form, layout, settings, line1, line2, east, north)) return 0;
  return LocateGridValues(form, east, north, datum, settings, latitude, longitude);
}

int AcceptPosition(const ProjectedPoint& p, double& latitude, double& longitude) {
  // A NaN would slip through the comparisons below, since each of them is false for it.
  if (!std::isfinite(p.lat) || !std::isfinite(p.lon)) return 0;
  if (std::fabs(p.lat) > kHalfPi) return 0;
  const double lon = WrapAngle(p.lon);
  if (std::fabs(lon) > kPi) return 0;
  latitude = p.lat;
  longitude = lon;
  return 1;
}

bool SamePlace(double lat1, double lon1, double lat2, double lon2) {
  // Wrapping the difference makes points on either side of the 180 degree meridian neighbours, and
  // the cosine shrinks the east distance with latitude: at 60 degrees it counts half.
  const double dNorth = (lat1 - lat2) * kEarthMeanRadius;
  const double dEast = WrapAngle(lon1 - lon2) * kEarthMeanRadius * std::cos(lat2);
  return std::hypot(dNorth, dEast) <= kSamePlaceMetres;
}

int LocateGridValues(const NationalGridForm& form, double east, double north,
                     const DatumRecord& datum, const GridSettings& settings, double& latitude,
                     double& longitude) {
  ProjectedPoint p{};
  if (!form.locate(east, north, datum, settings, p)) return 0;
  return AcceptPosition(p, latitude, longitude);
}

}  // namespace ostrel
