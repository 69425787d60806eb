// Grid types, lat/lon notations and the contracts every grid follows: a
// converter writes a position as two short text lines, an entry builder writes
// the two starting texts of the masked edit fields with their masks, and a
// parser turns the two edited texts back into a position.
//
// Positions are radians on the datum of the position format; every projected
// grid computes on that datum's ellipsoid.
#pragma once
#include <cstddef>
#include <cstdint>

#include "geodesy/datums/datum_record.h"

namespace ostrel {

// Values stored in PrimaryGridType and SecondaryGridType. 3, 4, 7, 9 and 11
// are reserved and write nothing.
namespace grid_type {
constexpr int32_t kLatLon = 0;
constexpr int32_t kUtm = 1;
constexpr int32_t kFrench = 2;
constexpr int32_t kOsgb = 5;
constexpr int32_t kIrish = 6;
constexpr int32_t kSwiss = 8;
constexpr int32_t kUser = 10;
constexpr int32_t kSwedish = 12;
constexpr int32_t kFinnish = 13;
constexpr int32_t kGerman = 14;
constexpr int32_t kMgrs = 15;
constexpr int32_t kUsng = 16;
constexpr int32_t kLast = 16;
}  // namespace grid_type

// True for the twelve grid values that have a converter.
constexpr bool IsDefinedGridType(int32_t grid) {
  return grid >= 0 && grid <= grid_type::kLast && grid != 3 && grid != 4 &&
         grid != 7 && grid != 9 && grid != 11;
}

// LatLonNotation values.
namespace lat_lon_notation {
constexpr int32_t kMinutes3 = 0;        // dd°mm.mmm
constexpr int32_t kMinutes4 = 1;        // entry only: minutes with four decimals
constexpr int32_t kSeconds = 2;         // dd°mm'ss
constexpr int32_t kMinutes2 = 4;        // dd°mm.mm
constexpr int32_t kDegrees5 = 5;        // dd.ddddd°
constexpr int32_t kSeconds2 = 6;        // dd°mm'ss.ss
}  // namespace lat_lon_notation

// Every grid text line and every edit mask is a NUL-terminated single-byte
// string in a 20-byte buffer.
constexpr size_t kGridLineBytes = 20;
using GridLine = char[kGridLineBytes];

// The degree mark the program's fonts draw as a degree sign.
constexpr char kDegreeMark = 0x0C;

// The sub-settings of one position format, read by the caller from the
// settings block (format 1 or format 2) and passed to the grid code.
struct GridSettings {
  int32_t notation = 0;          // LatLonNotation
  int32_t frenchZone = 0;        // 0..3 = I..IV
  int32_t frenchPrecision = 0;   // 0, 1, 2 = 1, 10, 100 m
  int32_t osgbPrecision = 0;
  int32_t irishPrecision = 0;
  int32_t swissPrecision = 0;
  int32_t swedishPrecision = 0;
  int32_t finnishPrecision = 0;
  int32_t germanZone = 0;        // 0..4 = strips 2..6
  int32_t germanPrecision = 0;
  int32_t mgrsPrecision = 0;     // 0..4 = 1 .. 10000 m
  int32_t mgrsStyle = 0;         // MgrsStyle 0..2
  int16_t userGridIndex = 0;     // UserGridStore index: 0 format 1, 1 format 2
  int32_t utmHemisphere = 0;     // entry only: UtmHemisphere
};

// Converter: 1 when both lines were written, 0 when the position lies outside
// the grid or its numbers fall outside the grid's limits (nothing written).
using GridConverter = int (*)(double latitude, double longitude, char* line1,
                              char* line2, const DatumRecord& datum,
                              const GridSettings& settings);

// Entry builder: writes the two starting texts and their masks (each a
// GridLine). Builders never fail: outside the grid they write the grid's fixed
// start position. Latitude and longitude are in/out because the MGRS builder
// writes its start position back.
using GridEntryBuilder = void (*)(double& latitude, double& longitude,
                                  char* line1, char* line2, char* mask1,
                                  char* mask2, const DatumRecord& datum,
                                  const GridSettings& settings);

// Entry parser: 1 with the position written, 0 with nothing written.
using GridEntryParser = int (*)(double& latitude, double& longitude,
                                const char* line1, const char* line2,
                                const DatumRecord& datum,
                                const GridSettings& settings);

}  // namespace ostrel
