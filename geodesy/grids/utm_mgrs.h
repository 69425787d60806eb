// UTM and MGRS (USNG is written, entered and read exactly like MGRS) on the
// transverse Mercator projection of the position format's datum, from 80.5 S
// to 84.5 N; there is no polar grid, positions beyond are outside both.
//
// UTM text: "zz eeeeeeE" / "nnnnnnnN" (whole metres, rounded; the northing
// of a southern position carries the 10,000 km false northing). MGRS text:
// zone, band, column and row letters ("32VKM") / easting and northing digits
// within the 100 km square, 5 - precision digits each, truncated as the MGRS
// standard requires, so a reference always names the cell that holds the
// point. The datum's lettering mask and the style choose the row lettering.
#pragma once
#include <cstdint>

#include "geodesy/grids/grid_types.h"

namespace ostrel {

// Latitude bands of 8 degrees from 80 S (X covers 72 N to 84 N).
constexpr char kMgrsBandLetters[] = "CDEFGHJKLMNPQRSTUVWX";
// 100 km columns: set 0 (zone mod 3 = 0) S..Z, set 1 A..H, set 2 J..R.
constexpr char kMgrsColumnLetters[] = "STUVWXYZABCDEFGHJKLMNPQR";
// 100 km rows: the first 20 letters cycle every 2000 km; all 24 are letters
// on entry.
constexpr char kMgrsRowLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr int kMgrsRowCycle = 20;

// The latitude limits of both grids, radians (80.5 S and 84.5 N).
constexpr double kUtmGridSouthLimit = -1.4049900478554354;
constexpr double kUtmGridNorthLimit = 1.4748032179352084;

// UTM projection constants.
constexpr double kUtmScaleFactor = 0.9996;
constexpr double kUtmFalseEasting = 500000.0;
constexpr double kUtmFalseNorthing = 10000000.0;  // southern hemisphere

// MgrsStyle values 0..2; MGRS precision 0 (1 m) .. 4 (10 km), 5 - p digits.
constexpr int32_t kMgrsStyleCount = 3;
constexpr int32_t kMgrsMaxPrecision = 4;

// The row letter offset of a datum, style and zone: 0 / 5 (odd / even zone)
// when the datum's lettering bit for the style is set, else 10 / 15.
int MgrsRowOffset(const DatumRecord& datum, int32_t style, int zone);

// Converters (GridConverter): 1 when written, 0 outside the grid.
int FormatUtm(double latitude, double longitude, char* line1, char* line2,
              const DatumRecord& datum, const GridSettings& settings);
// Uses settings.mgrsPrecision and settings.mgrsStyle.
int FormatMgrs(double latitude, double longitude, char* line1, char* line2,
               const DatumRecord& datum, const GridSettings& settings);

// Entry (GridEntryBuilder / GridEntryParser). Outside the grid the builders
// show latitude 1e-8 rad, longitude 177 W; the MGRS builder also writes that
// position back. UTM entry reads settings.utmHemisphere.
void BuildUtmEntry(double& latitude, double& longitude, char* line1, char* line2, char* mask1,
                   char* mask2, const DatumRecord& datum, const GridSettings& settings);
int ParseUtmEntry(double& latitude, double& longitude, const char* line1, const char* line2,
                  const DatumRecord& datum, const GridSettings& settings);
void BuildMgrsEntry(double& latitude, double& longitude, char* line1, char* line2, char* mask1,
                    char* mask2, const DatumRecord& datum, const GridSettings& settings);
int ParseMgrsEntry(double& latitude, double& longitude, const char* line1, const char* line2,
                   const DatumRecord& datum, const GridSettings& settings);

}  // namespace ostrel
