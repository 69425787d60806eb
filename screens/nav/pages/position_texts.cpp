/*
 * Turns the current fix and the display settings into the short strings the position pages show.
 * Each filler fetches the fix itself and keeps nothing between calls, so the two can be called in
 * either order. Intermediate texts are composed in local buffers sized for the formatting helpers,
 * and CopyCut then shortens them to the page's buffer size.
 */
#include "screens/nav/pages/position_texts.h"

#include <cmath>
#include <cstring>

#include "comm/receiver/state/receiver_decode_state.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/datum_conversion.h"
#include "geodesy/datums/datum_table.h"
#include "geodesy/earth/geoid_height.h"
#include "frame/base/status_flags.h"
#include "navigation/format/grid_defaults.h"
#include "geodesy/grids/grid_format.h"
#include "navigation/fix/averaging_start_time.h"
#include "navigation/fix/position_fix.h"
#include "navigation/format/nav_field_format.h"
#include "navigation/format/unit_format_tables.h"
#include "frame/language/text_cut.h"

namespace ostrel {
namespace {

constexpr uint16_t kThreeLines = 3;
constexpr size_t kDatumNameBytes = 5;
constexpr size_t kDatumLineChars = 19;
// Both bits have to be set, so the test compares the masked flags with this value instead of with
// zero.
constexpr uint32_t kReceiverFixBits = kStatusReceiverPosition | kStatusReceiverFix;

void CopyMessage(char* text, TextId message) { CopyCut(text, kPositionTextBytes, GetUiMessage(message), kPositionTextBytes - 1); }

// The datum name takes a fixed five bytes, so the grid name starts at offset 5 + 2 = 7 whatever
// the datum. Of the 19 characters kept, 12 are left for the grid name; the rest is cut.
void FillDatumLine(int16_t datum, const char* gridName, char* line) {
  char name[kDatumNameBytes + 1] = "     ";
  GetDatumName(name, datum);
  name[kDatumNameBytes] = 0;
  char whole[kDatumNameBytes + 2 + kGridNameBytes + 1] = {};
  std::memcpy(whole, name, kDatumNameBytes);
  std::memcpy(whole + kDatumNameBytes, "  ", 2);
  CopyCut(whole + kDatumNameBytes + 2, kGridNameBytes + 1, gridName, kGridNameBytes);
  CopyCut(line, kPositionTextBytes, whole, kDatumLineChars);
}

}  // namespace

void FillPositionFormat(bool secondary, PositionFormatTexts& texts) {
  const int32_t grid = ReadSetting(secondary ? setting::SecondaryGridType : setting::PrimaryGridType);
  const int16_t datum = ReadSetting(secondary ? setting::SecondaryDatum : setting::PrimaryDatum);
  const int16_t slot = secondary ? kSecondaryFormatSelector : kPrimaryFormatSelector;
  GridDefaultRecord record{};
  GetGridDefaultPosition(grid, slot, record);
  // The name is used as a C string below, so its last byte is forced to zero.
  record.name[kGridNameBytes - 1] = 0;
  double latitude = record.position.latitude;
  double longitude = record.position.longitude;
  texts.height = record.position.height;
  PositionFix fix{};
  FixHeader header{};
  if (GetCurrentFix(fix, header) != 0) {
    latitude = fix.latitude;
    longitude = fix.longitude;
    // The conversion changes only the local copies. The fix keeps its own coordinates, which are
    // the ones passed to GeoidHeight below.
    ConvertDatum(kWgs84ToDatum, datum, secondary ? 0 : 1, latitude, longitude);
    // A fix without a height shows none (FormatElevation's dashes).
    texts.height = fix.noHeight != 0 ? NAN : fix.height - GeoidHeight(fix.latitude, fix.longitude);
  }
  char line1[kGridLineBytes] = {};
  char line2[kGridLineBytes] = {};
  uint16_t count = 0;
  FormatPositionInGrid(latitude, longitude, grid, slot, line1, line2, count);
  // With three lines only the copy of the grid lines is skipped; height and datum line are filled
  // all the same.
  if (count != kThreeLines) {
    CopyCut(texts.line1, kPositionTextBytes, line1, kPositionTextBytes - 1);
    CopyCut(texts.line2, kPositionTextBytes, line2, kPositionTextBytes - 1);
  }
  FillDatumLine(datum, record.name, texts.datum);
}

void FillTimeAndStatus(char* time, char* date, char* status) {
  char clock[kLocalTimeTextSize] = {};
  FormatLocalTimeNow(clock);
  CopyCut(time, kPositionTextBytes, clock, kPositionTextBytes - 1);
  // One buffer carries both texts: the time at its start, the date at kLocalTimeDateOffset.
  CopyCut(date, kPositionTextBytes, clock + kLocalTimeDateOffset, kPositionTextBytes - 1);
  const uint32_t flags = StatusFlags().load();
  PositionFix fix{};
  FixHeader header{};
  const bool haveFix = GetCurrentFix(fix, header) != 0;
  const bool receiverFix = haveFix && (flags & kReceiverFixBits) == kReceiverFixBits;
  if (flags & kStatusSimulation) {
    CopyMessage(status, text::kSimulate);
  } else if (GetAveragingStartTime() >= 0 && (flags & kStatusReceiverFix) != 0) {
    char label[kFieldTextSize] = {};
    char elapsed[kAveragingTimeSize] = {};
    FormatAveragingField(fix, label, elapsed);
    // Replaces the date copied above, so this must come after it.
    CopyCut(date, kPositionTextBytes, label, kPositionTextBytes - 1);
    CopyCut(status, kPositionTextBytes, elapsed, kPositionTextBytes - 1);
  } else if (receiverFix && fix.sbas != 0) {
    CopyMessage(status, text::kWaas);
  } else if (receiverFix && fix.differential != 0) {
    CopyMessage(status, text::kDgps);
  } else {
    char epe[kFieldTextSize] = {};
    FormatEpeField(epe, int(kPositionTextBytes));
    CopyCut(status, kPositionTextBytes, epe, kPositionTextBytes - 1);
  }
}

}  // namespace ostrel
