// Positions in the masked entry fields of the waypoint, route and setup
// screens: the two starting texts and masks of a position in the grid of the
// edited position format, and the two edited texts read back. The edited
// format's zones, MGRS lettering style and user grid apply, its notation
// and precisions do not (see ReadEntryGridSettings). Latitude and longitude
// are radians on the edited format's datum (PrimaryDatum for format 1,
// SecondaryDatum for format 2); the screens convert to and from WGS 84 with
// ConvertDatum. GUI thread only.
#pragma once
#include <cstdint>

namespace ostrel {

// Position format 1 (PrimaryGridType, PrimaryDatum); any other value edits
// format 2 (SecondaryGridType, SecondaryDatum).
constexpr int32_t kEntryFormat1 = 1;
constexpr int32_t kEntryFormat2 = 2;

// Writes the two texts and masks (GridLine buffers) with the entry builder of
// the format's grid and sets the line count to 2. MGRS and USNG may replace a
// position outside their area by their start position, written back into
// latitude and longitude. A grid type without a builder leaves every output
// untouched.
void BuildGridEntryFields(double& latitude, double& longitude, char* text1, char* text2, char* mask1,
                          char* mask2, uint16_t& lineCount, int32_t format);

// 1 with the position written when both texts parse in the format's grid; 0
// with nothing written otherwise (also for a grid type without a parser).
int ParseGridEntryFields(double& latitude, double& longitude, const char* text1, const char* text2,
                         int32_t format);

}  // namespace ostrel
