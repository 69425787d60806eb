// The parsers of what the user types into masked entry fields: positions in
// every grid, lat/lon coordinates of the grid and origin entries, scales,
// signed distances, bearings, dates and times. The input: a byte choosing the
// parser, four bytes choosing the position format's settings, then up to two
// lines, each cut to the 19 characters an entry field holds.
#include <cstdint>
#include <cstring>
#include <string>

#include "frame/settings/settings_store.h"
#include "geodesy/entry/lat_lon_entry.h"
#include "geodesy/entry/position_entry.h"
#include "geodesy/entry/value_entry.h"
#include "geodesy/entry/value_entry_time.h"
#include "geodesy/grids/grid_types.h"
#include "tests/fuzz/support/fuzz_world.h"
#include "tests/support/maths_constants.h"

namespace {

// One entry field's text: the line cut to the field and terminated.
void FieldText(const std::string& line, ostrel::GridLine& text) {
  std::memset(text, 0, sizeof text);
  std::memcpy(text, line.data(), std::min(line.size(), sizeof text - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  fuzz::World();
  fuzz::InputCursor in(data, size);
  const uint8_t parser = in.Byte();
  const uint8_t grid = in.Byte(), notation = in.Byte(), precision = in.Byte(), zone = in.Byte();
  ResetSettingsToFactory();
  WriteSetting(setting::PrimaryGridType, int32_t(grid % 18));
  WriteSetting(setting::PrimaryLatLonFormat, int32_t(notation % 8));
  for (Setting<int32_t> p : {setting::PrimaryMgrsPrecision, setting::PrimaryOsgbPrecision,
                             setting::PrimaryIrishPrecision, setting::PrimarySwissPrecision,
                             setting::PrimaryFrenchPrecision, setting::PrimaryGermanPrecision,
                             setting::PrimaryFinnishPrecision, setting::PrimarySwedishPrecision})
    WriteSetting(p, int32_t(precision % 6));
  WriteSetting(setting::PrimaryMgrsStyle, int32_t(zone % 3));
  WriteSetting(setting::PrimaryFrenchZone, int32_t(zone % 4));
  WriteSetting(setting::PrimaryGermanZone, int32_t(zone % 5));
  WriteSetting(setting::UtmHemisphere, int32_t(zone >> 7));
  GridLine line1, line2;
  FieldText(in.Line(), line1);
  FieldText(in.Line(), line2);

  double latitude = 0, longitude = 0, value = 0;
  float bearing = 0, seconds = 0;
  uint16_t week = 0;
  uint32_t time = 0;
  switch (parser % 8) {
    case 0: ParseGridEntryFields(latitude, longitude, line1, line2, kEntryFormat1); break;
    case 1: ParseLatLonEntry(int16_t(zone & 1), value, line1, int32_t(notation % 8)); break;
    case 2: ParseLatLonGridEntry(int16_t(zone & 1), value, line1, int32_t(notation % 8)); break;
    case 3: ParseScaleEntry(value, line1); break;
    case 4: ParseSignedMetresEntry(value, line1, (zone & 1) ? ostrel::testing::kFoot : 1.0); break;
    case 5: ParseBearingEntry(float(int8_t(zone)), line1, bearing); break;
    case 6: ParseDateEntry(week, seconds, line1); break;
    default: ParseTimeEntry(line1, time); break;
  }
  return 0;
}
