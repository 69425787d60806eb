// The grid formatting dispatcher: writes a position as two short text lines
// in the grid of position format 1 or 2, with that format's datum and
// sub-settings, and the latitude/longitude text of the five notations.
//
// Positions are radians on the format's datum (the caller converts from
// WGS 84 first). A position outside its grid shows "Invalid" and the grid's
// name; a reserved grid value writes nothing at all.
#pragma once
#include <cstdint>
#include <optional>

#include "frame/texts/text_id.h"
#include "geodesy/grids/grid_types.h"

namespace ostrel {

// Format selectors of FormatPositionInGrid and GetGridDefaultPosition: the
// callers pass 3 for format 1 and 4 for format 2; 6 also means format 2.
constexpr int16_t kPrimaryFormatSelector = 3;
constexpr int16_t kSecondaryFormatSelector = 4;
constexpr bool IsSecondaryFormatSelector(int32_t selector) {
  return selector == 4 || selector == 6;
}

// The datum record and sub-settings of format 1 (secondary false) or format
// 2, read from the settings block. The user datum is user datum 1 for format
// 1 and 2 for format 2; an index outside the table gives WGS 84.
void ReadFormatDatum(bool secondary, DatumRecord& datum);
GridSettings ReadFormatGridSettings(bool secondary);

// Writes the position in the grid; lineCount becomes 2 unless the grid is
// reserved or out of range, when nothing at all is written.
void FormatPositionInGrid(double latitude, double longitude, int32_t grid, int16_t selector,
                          char* line1, char* line2, uint16_t& lineCount);

// The converter of a grid (the lat/lon text for grid 0); null for a
// reserved or out-of-range value.
GridConverter FindGridConverter(int32_t grid);
// The UI message shown on line 2 when the converter fails; nothing when none.
std::optional<TextId> GridFailureNameMessage(int32_t grid);

// The digit groups of one angle in a notation, rounded half a step of the
// last shown digit away from zero before splitting, so that carries run
// into the higher groups (minutes and seconds never show 60).
struct AngleDigits {
  int32_t degrees = 0;
  int32_t minutes = 0;
  int32_t seconds = 0;
  int32_t decimals = 0;  // of the last group: minutes, seconds or degrees
  char hemisphere = 0;   // first letter of the N/S or E/W message
};
AngleDigits SplitAngleDigits(double angle, bool isLatitude, int32_t notation);

// One coordinate as text in a LatLonNotation (the buffer is cleared first),
// e.g. 45°00.000N and 007°00.000E in notation 0. Notation 1 shows minutes
// with four decimals; 3 and any unknown value show whole seconds like 2.
void FormatLatLonText(double angle, bool isLatitude, char* line, int32_t notation);

// The converter of grid 0: latitude on line 1, longitude on line 2, in
// settings.notation. Never fails.
int FormatLatLonGrid(double latitude, double longitude, char* line1, char* line2,
                     const DatumRecord& datum, const GridSettings& settings);

}  // namespace ostrel
