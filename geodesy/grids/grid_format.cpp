/*
 * Turns a position into two text lines by looking up the grid's converter in a table and calling
 * it with the datum and sub-settings of the chosen format. The same table names the message that
 * replaces the second line when a converter refuses the position. Latitude/longitude text is made
 * here as well: an angle is first split into whole-number groups, then those groups are written
 * out, both steps following the same notation rule.
 */
#include "geodesy/grids/grid_format.h"

#include <cmath>
#include <cstring>

#include "frame/settings/settings_store.h"
#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/datum_table.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/grids/national_grids.h"
#include "geodesy/grids/user_grid_format.h"
#include "geodesy/grids/utm_mgrs.h"
#include "frame/base/unit_format_number.h"
#include "geodesy/grids/national_grid_text.h"

namespace ostrel {
namespace {

struct GridEntry {
  int32_t grid;
  GridConverter convert;
  std::optional<TextId> failureName;  // UI message of line 2 when the converter fails
};

// Entries are found by their grid value, so their order is free. MGRS and USNG share a converter
// and differ here only in the failure name. The lat/lon entry has no name because its converter
// returns 1 for every position.
constexpr GridEntry kGridTable[] = {
    {grid_type::kLatLon, FormatLatLonGrid, std::nullopt},
    {grid_type::kUtm, FormatUtm, text::kUtm},
    {grid_type::kFrench, FormatFrenchGrid, text::kFrenchGrid},
    {grid_type::kOsgb, FormatOsgbGrid, text::kOsgbGrid},
    {grid_type::kIrish, FormatIrishGrid, text::kIrishGrid},
    {grid_type::kSwiss, FormatSwissGrid, text::kSwissGrid},
    {grid_type::kUser, FormatUserGrid, text::kGridUserGrid},
    {grid_type::kSwedish, FormatSwedishGrid, text::kSwedishGrid},
    {grid_type::kFinnish, FormatFinnishGrid, text::kFinnishGrid},
    {grid_type::kGerman, FormatGermanGrid, text::kGermanGrid},
    {grid_type::kMgrs, FormatMgrs, text::kMgrs},
    {grid_type::kUsng, FormatMgrs, text::kUsng},
};

// Null is the single sign of a grid value without a table entry; the public functions below turn
// it into a null converter, no message, or an early return.
const GridEntry* FindGrid(int32_t grid) {
  for (const GridEntry& entry : kGridTable)
    if (entry.grid == grid) return &entry;
  return nullptr;
}

// The settings of one position format.
struct FormatSettingFields {
  Setting<int16_t> datum;
  // The two tables below fill these members by position. Neighbours share one type, so a member
  // moved here without moving its entry in both tables would still compile and read the wrong
  // setting.
  Setting<int32_t> notation, frenchZone, frenchPrecision, osgbPrecision, irishPrecision,
      swissPrecision, swedishPrecision, finnishPrecision, germanZone, germanPrecision,
      mgrsPrecision, mgrsStyle;
};

constexpr FormatSettingFields kPrimaryFields = {
    setting::PrimaryDatum,           setting::PrimaryLatLonFormat,
    setting::PrimaryFrenchZone,      setting::PrimaryFrenchPrecision,
    setting::PrimaryOsgbPrecision,   setting::PrimaryIrishPrecision,
    setting::PrimarySwissPrecision,  setting::PrimarySwedishPrecision,
    setting::PrimaryFinnishPrecision, setting::PrimaryGermanZone,
    setting::PrimaryGermanPrecision, setting::PrimaryMgrsPrecision,
    setting::PrimaryMgrsStyle};

constexpr FormatSettingFields kSecondaryFields = {
    setting::SecondaryDatum,           setting::SecondaryLatLonFormat,
    setting::SecondaryFrenchZone,      setting::SecondaryFrenchPrecision,
    setting::SecondaryOsgbPrecision,   setting::SecondaryIrishPrecision,
    setting::SecondarySwissPrecision,  setting::SecondarySwedishPrecision,
    setting::SecondaryFinnishPrecision, setting::SecondaryGermanZone,
    setting::SecondaryGermanPrecision, setting::SecondaryMgrsPrecision,
    setting::SecondaryMgrsStyle};

// A UI message copied into a grid line, cut to fit.
// Nothing copies an empty line.
void CopyMessage(char* line, std::optional<TextId> message) {
  // strncpy fills the rest of the line with zeros but adds no terminator when the message has 19
  // bytes or more, hence the explicit NUL in the last byte.
  std::strncpy(line, message ? GetUiMessage(*message) : "", kGridLineBytes - 1);
  line[kGridLineBytes - 1] = '\0';
}

// An empty message would yield a NUL, and the coordinate text would then end without its
// hemisphere letter. The English message stands in for it.
char FirstLetterOrEnglish(TextId message) {
  const char letter = GetUiMessage(message)[0];
  return letter != '\0' ? letter : EnglishUiMessage(message)[0];
}

// How a notation splits its angle: the rounding step (half of the last shown
// digit) and the groups.
enum class AngleLayout { kDecimalMinutes, kDecimalDegrees, kSeconds, kDecimalSeconds };

struct NotationRule {
  int32_t notation;
  AngleLayout layout;
  int decimals;          // of the last group
  double roundDegrees;   // rounding step in degrees
};

// Each step is half a unit of the last shown digit, brought to degrees: three decimals of a minute
// give 0.0005 minutes, divided by 60.
constexpr NotationRule kNotationRules[] = {
    {lat_lon_notation::kMinutes3, AngleLayout::kDecimalMinutes, 3, 0.0005 / 60.0},
    {lat_lon_notation::kMinutes4, AngleLayout::kDecimalMinutes, 4, 0.00005 / 60.0},
    {lat_lon_notation::kMinutes2, AngleLayout::kDecimalMinutes, 2, 0.005 / 60.0},
    {lat_lon_notation::kDegrees5, AngleLayout::kDecimalDegrees, 5, 0.000005},
    {lat_lon_notation::kSeconds2, AngleLayout::kDecimalSeconds, 2, 0.005 / kArcSecondsPerDegree},
};
// Whole seconds: notation 2, and 3 or any unknown value.
constexpr NotationRule kSecondsRule = {lat_lon_notation::kSeconds, AngleLayout::kSeconds, 0,
                                       0.5 / kArcSecondsPerDegree};

const NotationRule& RuleOf(int32_t notation) {
  for (const NotationRule& rule : kNotationRules)
    if (rule.notation == notation) return rule;
  return kSecondsRule;
}

// Angles of 1000 degrees and more do not fit the three degree digits.
constexpr double kLargestDegrees = 999.999999;

// Appends characters to a line.
struct LineWriter {
  // The writer checks no bounds and writes no terminator, so the caller must supply a cleared
  // buffer that is long enough. Digits counts on exactly width characters being filled, since it
  // moves on by that many.
  char* out;
  void Put(char c) { *out++ = c; }
  void Digits(int32_t value, int width) {
    FormatFixedInteger(value, width, out);
    out += width;
  }
};

}  // namespace

void ReadFormatDatum(bool secondary, DatumRecord& datum) {
  const FormatSettingFields& fields = secondary ? kSecondaryFields : kPrimaryFields;
  GetDatum(datum, secondary ? 0 : 1, ReadSetting(fields.datum));
}

GridSettings ReadFormatGridSettings(bool secondary) {
  // Both formats pass through the same reads and differ only in the table chosen here, so a new
  // sub-setting needs a member, an entry in both tables and a line below.
  const FormatSettingFields& f = secondary ? kSecondaryFields : kPrimaryFields;
  GridSettings s;
  s.notation = ReadSetting(f.notation);
  s.frenchZone = ReadSetting(f.frenchZone);
  s.frenchPrecision = ReadSetting(f.frenchPrecision);
  s.osgbPrecision = ReadSetting(f.osgbPrecision);
  s.irishPrecision = ReadSetting(f.irishPrecision);
  s.swissPrecision = ReadSetting(f.swissPrecision);
  s.swedishPrecision = ReadSetting(f.swedishPrecision);
  s.finnishPrecision = ReadSetting(f.finnishPrecision);
  s.germanZone = ReadSetting(f.germanZone);
  s.germanPrecision = ReadSetting(f.germanPrecision);
  s.mgrsPrecision = ReadSetting(f.mgrsPrecision);
  s.mgrsStyle = ReadSetting(f.mgrsStyle);
  // This index follows from the format itself and is not a stored setting. The hemisphere on the
  // next line is one setting that both formats share.
  s.userGridIndex = secondary ? 1 : 0;
  s.utmHemisphere = ReadSetting(setting::UtmHemisphere);
  return s;
}

GridConverter FindGridConverter(int32_t grid) {
  const GridEntry* entry = FindGrid(grid);
  return entry != nullptr ? entry->convert : nullptr;
}

std::optional<TextId> GridFailureNameMessage(int32_t grid) {
  const GridEntry* entry = FindGrid(grid);
  return entry != nullptr ? entry->failureName : std::nullopt;
}

void FormatPositionInGrid(double latitude, double longitude, int32_t grid, int16_t selector,
                          char* line1, char* line2, uint16_t& lineCount) {
  const GridEntry* entry = FindGrid(grid);
  // Leaving here keeps both lines and lineCount as the caller had them, so the caller must set
  // lineCount beforehand to notice that nothing was written.
  if (entry == nullptr) return;
  const bool secondary = IsSecondaryFormatSelector(selector);
  DatumRecord datum;
  ReadFormatDatum(secondary, datum);
  const GridSettings settings = ReadFormatGridSettings(secondary);
  // A converter that returns 0 has written nothing, so both lines are filled here. The count still
  // becomes 2, because the failure text takes up both lines too.
  if (!entry->convert(latitude, longitude, line1, line2, datum, settings)) {
    CopyMessage(line1, text::kInvalid);
    CopyMessage(line2, entry->failureName);
  }
  lineCount = 2;
}

AngleDigits SplitAngleDigits(double angle, bool isLatitude, int32_t notation) {
  const NotationRule& rule = RuleOf(notation);
  // Converting a NaN or an infinity to an integer is undefined, so such an angle is shown as zero,
  // with the north or east letter.
  if (!std::isfinite(angle)) angle = 0.0;
  const double step = rule.roundDegrees * kDegToRad;
  // Rounding happens once, before the split, and every later conversion truncates. In notation 0,
  // 45 degrees 59.9996 minutes becomes 46 degrees 0.0001 minutes and shows 46 and 00.000. Rounding
  // the last group by itself would give 60.000 minutes instead.
  const double a = angle >= 0.0 ? angle + step : angle - step;
  const double d = std::fmin(std::fabs(a) * kRadToDeg, kLargestDegrees);
  AngleDigits digits;
  digits.degrees = static_cast<int32_t>(d);
  const double f = d - digits.degrees;
  // Groups that a layout does not use keep their zero from AngleDigits.
  if (rule.layout == AngleLayout::kDecimalDegrees) {
    digits.decimals = static_cast<int32_t>(f * PowerOfTen(rule.decimals));
  } else {
    const double m = f * 60.0;
    digits.minutes = static_cast<int32_t>(m);
    const double q = m - digits.minutes;
    if (rule.layout == AngleLayout::kDecimalMinutes) {
      digits.decimals = static_cast<int32_t>(q * PowerOfTen(rule.decimals));
    } else {
      // Example for notation 2: 12.5125 degrees plus half a second leaves 30.7583 minutes, so 30
      // minutes and 45.5 seconds, which truncates to 45.
      const double s = q * 60.0;
      digits.seconds = static_cast<int32_t>(s);
      if (rule.layout == AngleLayout::kDecimalSeconds)
        digits.decimals = static_cast<int32_t>((s - digits.seconds) * PowerOfTen(rule.decimals));
    }
  }
  // The letter follows the sign of the angle and not the digits: an angle a hair below zero shows
  // all zeros with S or W.
  if (isLatitude)
    digits.hemisphere = FirstLetterOrEnglish(a >= 0.0 ? text::kNorthShort : text::kSouthShort);
  else
    digits.hemisphere = FirstLetterOrEnglish(a > 0.0 ? text::kEastShort : text::kWestShort);
  return digits;
}

void FormatLatLonText(double angle, bool isLatitude, char* line, int32_t notation) {
  // Clearing the line supplies the terminator, as nothing below writes one. The longest text, a
  // longitude with hundredths of seconds, takes 13 of the 20 bytes.
  std::memset(line, 0, kGridLineBytes);
  const NotationRule& rule = RuleOf(notation);
  const AngleDigits digits = SplitAngleDigits(angle, isLatitude, notation);
  // Exactly three digits and no terminator, so this array must not be used as a string.
  char degrees[3];
  FormatFixedInteger(digits.degrees, 3, degrees);
  LineWriter w{line};
  // A latitude keeps the last two of the three degree digits.
  for (int i = isLatitude ? 1 : 0; i < 3; ++i) w.Put(degrees[i]);
  // Decimal degrees carry the degree mark after the fraction, the other layouts directly after the
  // whole degrees.
  if (rule.layout == AngleLayout::kDecimalDegrees) {
    w.Put('.');
    w.Digits(digits.decimals, rule.decimals);
    w.Put(kDegreeMark);
  } else {
    w.Put(kDegreeMark);
    w.Digits(digits.minutes, 2);
    if (rule.layout == AngleLayout::kDecimalMinutes) {
      w.Put('.');
      w.Digits(digits.decimals, rule.decimals);
    } else {
      w.Put('\'');
      w.Digits(digits.seconds, 2);
      if (rule.layout == AngleLayout::kDecimalSeconds) {
        w.Put('.');
        w.Digits(digits.decimals, rule.decimals);
      }
    }
  }
  w.Put(digits.hemisphere);
}

int FormatLatLonGrid(double latitude, double longitude, char* line1, char* line2,
                     const DatumRecord&, const GridSettings& settings) {
  // The datum goes unused because the angles are already on it and need no projection.
  FormatLatLonText(latitude, true, line1, settings.notation);
  FormatLatLonText(longitude, false, line2, settings.notation);
  return 1;
}

}  // namespace ostrel
