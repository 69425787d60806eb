// The layout of the settings block: every field with its offset, width, type
// and factory value, in block order, reserved ranges included. The block is
// saved whole in MEMORY.DAT, so this table is a file format: offsets, widths
// and reserved bytes stay exactly as they are.
//
// Code names a field through the typed constants of namespace ostrel::setting
// (setting::TrackMode, setting::BaseMapFile, ...). Each constant is looked up
// in the table when the program is compiled, so its width and type always
// match the table, and the table itself is checked to lie inside the block.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace ostrel {

// Bytes of fields in the block; the check word follows them.
constexpr uint16_t kSettingsFieldBytes = 1236;

// The fixed-width types imply a width, which SizeOf gives and TableIsSound compares with the row.
// kBytes, kText and kI32Array imply none: their width is the row's size alone. A new fixed-width
// type needs a case in SizeOf, or its width goes unchecked.
enum class SettingType : uint8_t { kBytes, kU8, kI16, kU16, kI32, kU32, kF32, kF64, kText, kI32Array };

// The factory value of a field, as the table gives it.
struct SettingFactory {
  // Selects which member below carries the value; the others stay at their defaults.
  // PutFactoryValue in settings_store.cpp switches on it to write the bytes, and FactoryFits to
  // check them, so a new kind has to be handled in both.
  enum class Kind : uint8_t { kZero, kInt, kReal, kText, kHex, kFill, kInts };
  Kind kind = Kind::kZero;
  // Signed and 64 bits wide so that one member can hold a negative value, such as the -1 of
  // ActiveRoute, as well as the full range of a u32 field.
  int64_t integer = 0;      // kInt; the fill byte of kFill
  double real = 0.0;        // kReal
  // A view, not a copy: the characters must outlive the table, which the string literals in the
  // rows do.
  std::string_view text;    // kText; kHex: bytes as "02 00 ..."
  // Six is the longest list in the table, RosePageFields with 24 bytes; a longer one needs this
  // array widened first.
  std::array<int32_t, 6> ints{};
  uint8_t intCount = 0;     // kInts
};

// One row of the table. The offset could be derived from the sizes before it, but it is written
// out and checked by TableIsSound, so that a wrong size shows up at the next row instead of
// silently shifting the rest of the file format.
struct SettingField {
  std::string_view name;  // empty for a reserved range
  uint16_t offset;
  uint16_t size;
  SettingType type;
  SettingFactory factory;
};

namespace setting_table {

// The empty name of the reserved rows. Many rows share it, so Find refuses to match an empty name,
// and these bytes get no constant.
constexpr std::string_view kReserved{};
// Leaves kind at kZero, for which PutFactoryValue writes nothing; the bytes are zero because
// BuildFactorySettings starts from a zeroed image.
constexpr SettingFactory Zero() { return {}; }
constexpr SettingFactory Int(int64_t v) { return {SettingFactory::Kind::kInt, v, 0.0, {}, {}, 0}; }
constexpr SettingFactory Real(double v) { return {SettingFactory::Kind::kReal, 0, v, {}, {}, 0}; }
// For kText rows. No terminator is counted or copied: FactoryFits demands at least one spare byte,
// and the zeroed image supplies it.
constexpr SettingFactory Text(std::string_view s) { return {SettingFactory::Kind::kText, 0, 0.0, s, {}, 0}; }
// Takes two digits for each byte, with exactly one separator between bytes and none at the ends,
// because PutFactoryValue indexes by position: byte i is at characters 3 * i and 3 * i + 1.
constexpr SettingFactory Hex(std::string_view s) { return {SettingFactory::Kind::kHex, 0, 0.0, s, {}, 0}; }
// The byte is kept in integer and repeated over the full width of the row, as for the 512 bytes of
// MapCategoryDisplayFlags.
constexpr SettingFactory Fill(uint8_t b) { return {SettingFactory::Kind::kFill, b, 0.0, {}, {}, 0}; }
constexpr SettingFactory Ints(std::initializer_list<int32_t> values) {
  SettingFactory f{SettingFactory::Kind::kInts, 0, 0.0, {}, {}, 0};
  // Fills ints from the front and counts as it goes: Ints({3,2}) gives 3, 2, 0, 0, 0, 0 and
  // intCount 2. In the constexpr table a seventh value would index past the array, which stops the
  // compilation.
  for (int32_t v : values) f.ints[f.intCount++] = v;
  return f;
}

// Offset, width, type and factory value of every field, in block order.
inline constexpr SettingField kSettingFields[] = {
    {kReserved, 0, 2, SettingType::kBytes, Hex("02 00")},
    {"DisplayContrast", 2, 2, SettingType::kI16, Int(5)},
    {"NavPageMask", 4, 2, SettingType::kU16, Int(0x01EF)},
    {kReserved, 6, 2, SettingType::kBytes, Zero()},
    {"NavPageIndex", 8, 4, SettingType::kI32, Int(0)},
    {kReserved, 12, 4, SettingType::kBytes, Zero()},
    {"PrimaryUsage", 16, 4, SettingType::kI32, Int(0)},
    {"PrimaryGridType", 20, 4, SettingType::kI32, Int(0)},
    {"SecondaryGridType", 24, 4, SettingType::kI32, Int(1)},
    {"PrimaryLatLonFormat", 28, 4, SettingType::kI32, Int(0)},
    {"SecondaryLatLonFormat", 32, 4, SettingType::kI32, Int(0)},
    {"SimulatorMode", 36, 4, SettingType::kI32, Int(0)},
    {"UserGridProjection", 40, 4, SettingType::kI32, Int(0)},
    {"PrimaryMgrsStyle", 44, 4, SettingType::kI32, Int(1)},
    {"PrimaryMgrsPrecision", 48, 4, SettingType::kI32, Int(0)},
    {"SecondaryMgrsStyle", 52, 4, SettingType::kI32, Int(1)},
    {"SecondaryMgrsPrecision", 56, 4, SettingType::kI32, Int(0)},
    {"BearingUnit", 60, 4, SettingType::kI32, Int(0)},
    {"NorthReference", 64, 4, SettingType::kI32, Int(0)},
    {"PrimaryDatum", 68, 2, SettingType::kI16, Int(0)},
    {"SecondaryDatum", 70, 2, SettingType::kI16, Int(1)},
    {"TimeFormat", 72, 4, SettingType::kI32, Int(1)},
    {"LocalTimeOffset", 76, 4, SettingType::kI32, Int(0)},
    {kReserved, 80, 4, SettingType::kBytes, Hex("03 00 00 00")},
    {"BeeperMode", 84, 4, SettingType::kI32, Int(3)},
    {kReserved, 88, 4, SettingType::kBytes, Zero()},
    {"InitAreaFlag", 92, 1, SettingType::kU8, Int(0)},
    {"StartedFlag", 93, 1, SettingType::kU8, Int(0)},
    {"ResetKeptByte", 94, 1, SettingType::kU8, Int(0)},
    {kReserved, 95, 1, SettingType::kBytes, Zero()},
    {"ElevationMode", 96, 4, SettingType::kI32, Int(0)},
    {"FixHistoryInterval", 100, 4, SettingType::kI32, Int(600)},
    {"DistanceUnits", 104, 4, SettingType::kI32, Int(1)},
    {"SpeedUnits", 108, 4, SettingType::kI32, Int(1)},
    {"ElevationUnits", 112, 4, SettingType::kI32, Int(1)},
    {"UnitsReserved1", 116, 4, SettingType::kI32, Int(0)},
    {"UnitsReserved2", 120, 4, SettingType::kI32, Int(0)},
    {"BatteryAlarmState", 124, 4, SettingType::kI32, Int(0)},
    {"PcLinkPortSettings", 128, 12, SettingType::kBytes, Hex("00 00 00 00 00 00 00 00 01 01 00 00")},
    {kReserved, 140, 24, SettingType::kBytes, Hex("00 00 00 00 43 4F 4D 31 3A 00 00 00 80 25 00 00 00 00 08 00 B6 7E B2 3D")},
    {"RoadViewScale", 164, 4, SettingType::kI32, Int(2)},
    {kReserved, 168, 8, SettingType::kBytes, Hex("02 00 00 00 01 00 00 00")},
    {"BacktrackActive", 176, 1, SettingType::kU8, Int(0)},
    {kReserved, 177, 1, SettingType::kBytes, Zero()},
    {"BacktrackLeg", 178, 2, SettingType::kI16, Int(0)},
    {"SavedTrackMode", 180, 4, SettingType::kI32, Int(1)},
    {"TrackMode", 184, 4, SettingType::kI32, Int(1)},
    {kReserved, 188, 4, SettingType::kBytes, Hex("00 00 16 44")},
    {"UtmHemisphere", 192, 4, SettingType::kI32, Int(0)},
    {"PrimaryOsgbPrecision", 196, 4, SettingType::kI32, Int(0)},
    {"SecondaryOsgbPrecision", 200, 4, SettingType::kI32, Int(0)},
    {"PrimaryIrishPrecision", 204, 4, SettingType::kI32, Int(0)},
    {"SecondaryIrishPrecision", 208, 4, SettingType::kI32, Int(0)},
    {"PrimarySwissPrecision", 212, 4, SettingType::kI32, Int(0)},
    {"SecondarySwissPrecision", 216, 4, SettingType::kI32, Int(0)},
    {"PrimaryFrenchZone", 220, 4, SettingType::kI32, Int(0)},
    {"PrimaryFrenchPrecision", 224, 4, SettingType::kI32, Int(0)},
    {"SecondaryFrenchZone", 228, 4, SettingType::kI32, Int(0)},
    {"SecondaryFrenchPrecision", 232, 4, SettingType::kI32, Int(0)},
    {"PrimaryGermanZone", 236, 4, SettingType::kI32, Int(0)},
    {"PrimaryGermanPrecision", 240, 4, SettingType::kI32, Int(0)},
    {"SecondaryGermanZone", 244, 4, SettingType::kI32, Int(0)},
    {"SecondaryGermanPrecision", 248, 4, SettingType::kI32, Int(0)},
    {"PrimaryFinnishPrecision", 252, 4, SettingType::kI32, Int(0)},
    {"SecondaryFinnishPrecision", 256, 4, SettingType::kI32, Int(0)},
    {"PrimarySwedishPrecision", 260, 4, SettingType::kI32, Int(0)},
    {"SecondarySwedishPrecision", 264, 4, SettingType::kI32, Int(0)},
    {"PcLinkInputFlag", 268, 1, SettingType::kU8, Int(1)},
    {"WaasEnabled", 269, 1, SettingType::kU8, Int(1)},
    {kReserved, 270, 2, SettingType::kBytes, Hex("01 00")},
    {"GpsFixAlarmOn", 272, 1, SettingType::kU8, Int(0)},
    {kReserved, 273, 3, SettingType::kBytes, Zero()},
    {"ArrivalAlarmState", 276, 4, SettingType::kF32, Real(0.0)},
    {"AnchorAlarmState", 280, 4, SettingType::kF32, Real(500.0)},
    {"AnchorPositionA", 284, 4, SettingType::kI32, Int(0)},
    {"AnchorPositionB", 288, 4, SettingType::kI32, Int(0)},
    {"XteAlarmState", 292, 4, SettingType::kF32, Real(500.0)},
    {"PdopAlarmLimit", 296, 4, SettingType::kF32, Real(0.0)},
    {"AnchorAlarmDistance", 300, 4, SettingType::kI32, Int(0)},
    {"ArrivalAlarmDistance", 304, 4, SettingType::kI32, Int(0)},
    {"XteAlarmDistance", 308, 4, SettingType::kI32, Int(0)},
    {"NavigationMode", 312, 4, SettingType::kU32, Int(2)},
    {"ActiveRoute", 316, 2, SettingType::kI16, Int(-1)},
    {kReserved, 318, 2, SettingType::kBytes, Zero()},
    {"FindByMode", 320, 4, SettingType::kI32, Int(0)},
    {"MapOrientation", 324, 4, SettingType::kI32, Int(2)},
    {"MapDetail", 328, 4, SettingType::kI32, Int(2)},
    {kReserved, 332, 1, SettingType::kBytes, Zero()},
    {"ShowMapInfo", 333, 1, SettingType::kU8, Int(1)},
    {kReserved, 334, 2, SettingType::kBytes, Zero()},
    {"MapStatusOption", 336, 4, SettingType::kI32, Int(0)},
    {"ShowTrackLines", 340, 4, SettingType::kI32, Int(1)},
    {"MapStatusParam", 344, 2, SettingType::kI16, Int(5)},
    {"MapZoomLevel", 346, 2, SettingType::kI16, Int(13)},
    {"ShowTopoLines", 348, 4, SettingType::kI32, Int(1)},
    {"MapCategoryDisplayFlags", 352, 512, SettingType::kBytes, Fill(0xFF)},
    {kReserved, 864, 8, SettingType::kBytes, Hex("00 00 C0 41 00 00 00 00")},
    {"PositionPageFields", 872, 8, SettingType::kI32Array, Ints({3,2})},
    {"MapPageFields", 880, 8, SettingType::kI32Array, Ints({3,2})},
    {"CompassCardPageFields", 888, 16, SettingType::kI32Array, Ints({0,3,1,2})},
    {"LargeDataPageFields", 904, 16, SettingType::kI32Array, Ints({0,3,2,1})},
    {"RoadViewPageFields", 920, 16, SettingType::kI32Array, Ints({0,3,1,2})},
    {"RosePageFields", 936, 24, SettingType::kI32Array, Ints({2,5,3,1,9,0})},
    {"SpeedometerPageFields", 960, 16, SettingType::kI32Array, Ints({3,8,1,7})},
    {kReserved, 976, 24, SettingType::kBytes, Hex("40 06 00 00 00 00 00 00 0A D7 23 3D 0A D7 23 3D 64 00 64 00 00 00 01 00")},
    {"MapDataStripShown", 1000, 4, SettingType::kI32, Int(1)},
    {"ShowPositionTips", 1004, 1, SettingType::kU8, Int(1)},
    {kReserved, 1005, 7, SettingType::kBytes, Hex("01 00 00 00 00 00 00")},
    {"MapPageExtra", 1012, 4, SettingType::kI32, Int(0)},
    {"UiLanguage", 1016, 4, SettingType::kI32, Int(0)},
    {"LanguageChosen", 1020, 1, SettingType::kU8, Int(0)},
    {"SearchScreenFlag", 1021, 1, SettingType::kU8, Int(1)},
    {kReserved, 1022, 2, SettingType::kBytes, Zero()},
    {"MapDisplayOption", 1024, 4, SettingType::kI32, Int(0)},
    {"DetailMapChoice", 1028, 4, SettingType::kI32, Int(0)},
    {"StartupMode", 1032, 4, SettingType::kI32, Int(0)},
    {"DetailMapFile", 1036, 14, SettingType::kText, Text("detail00.imi")},
    {kReserved, 1050, 10, SettingType::kBytes, Hex("00 00 01 00 00 00 01 00 00 00")},
    {"BaseMapChoice", 1060, 4, SettingType::kI32, Int(5)},
    {"BaseMapFile", 1064, 14, SettingType::kText, Text("basemap.vkx")},
    {"WaypointIconSetFile", 1078, 14, SettingType::kText, Text("waypoint.ics")},
    {kReserved, 1092, 8, SettingType::kBytes, Hex("01 00 00 00 01 00 00 00")},
    {"SurveyRecordInterval", 1100, 1, SettingType::kU8, Int(10)},
    {kReserved, 1101, 11, SettingType::kBytes, Hex("1E FF 00 00 00 00 00 33 C4 31 3E")},
    {"RawDataSiteName", 1112, 6, SettingType::kText, Text("1234")},
    {kReserved, 1118, 2, SettingType::kBytes, Zero()},
    {"SurveySiteId", 1120, 6, SettingType::kText, Text("0001")},
    {"SurveySiteDescription", 1126, 22, SettingType::kText, Text("")},
    {"AntennaHeightUnit", 1148, 2, SettingType::kI16, Int(1)},
    {kReserved, 1150, 2, SettingType::kBytes, Zero()},
    {"AntennaHeight", 1152, 8, SettingType::kF64, Real(0.0)},
    {"AntennaHeightType", 1160, 2, SettingType::kI16, Int(1)},
    {"RawFileYear", 1162, 2, SettingType::kI16, Int(0)},
    {"RawFileDay", 1164, 2, SettingType::kI16, Int(0)},
    {"RawFileSession", 1166, 6, SettingType::kText, Text("")},
    {"SurveyModeSetting", 1172, 2, SettingType::kI16, Int(20)},
    {"SurveyControlSetting", 1174, 2, SettingType::kI16, Int(0)},
    {"SurveyTimeSetting", 1176, 2, SettingType::kI16, Int(15)},
    {"SurveyTimeLimit", 1178, 2, SettingType::kI16, Int(300)},
    {kReserved, 1180, 2, SettingType::kBytes, Hex("5A 00")},
    {"ShowWaypointNames", 1182, 1, SettingType::kU8, Int(1)},
    {"ShowWaypointIcons", 1183, 1, SettingType::kU8, Int(0)},
    {"DataStorage", 1184, 4, SettingType::kI32, Int(0)},
    {"AreaUnits", 1188, 4, SettingType::kI32, Int(1)},
    {"PendingJobFile", 1192, 14, SettingType::kText, Text("")},
    {"LogIntervalType", 1206, 1, SettingType::kU8, Int(0)},
    {kReserved, 1207, 1, SettingType::kBytes, Zero()},
    {"LogTimeInterval", 1208, 2, SettingType::kI16, Int(5)},
    {"LogDistanceInterval", 1210, 2, SettingType::kI16, Int(10)},
    {"AreaUnit", 1212, 4, SettingType::kI32, Int(1)},
    {"RasterMapFile", 1216, 14, SettingType::kText, Text("")},
    {kReserved, 1230, 2, SettingType::kBytes, Zero()},
    {"RasterMapStorage", 1232, 4, SettingType::kI32, Int(0)},
};

// Each byte takes three characters except the last, which has no separator after it; adding 1
// makes up for that. "02 00" has 5 characters, (5 + 1) / 3 = 2 bytes, and a string of no
// characters gives 1 / 3 = 0.
constexpr size_t HexByteCount(std::string_view hex) { return (hex.size() + 1) / 3; }

// Width in bytes that a type fixes, with 0 as the answer for types that take the width of the row.
// TableIsSound reads that 0 as nothing to compare.
constexpr size_t SizeOf(SettingType type) {
  switch (type) {
    case SettingType::kU8: return 1;
    case SettingType::kI16: case SettingType::kU16: return 2;
    case SettingType::kI32: case SettingType::kU32: case SettingType::kF32: return 4;
    case SettingType::kF64: return 8;
    default: return 0;  // any width
  }
}

// Checks a factory value against the width and type of its row, so that PutFactoryValue can write
// without bounds checks of its own.
constexpr bool FactoryFits(const SettingField& f) {
  switch (f.factory.kind) {
    // The count must be equal, not just small enough: PutFactoryValue reads f.size bytes from the
    // string and would run past the end of a shorter one.
    case SettingFactory::Kind::kHex: return HexByteCount(f.factory.text) == f.size;
    // Strictly less, which leaves room for the terminating NUL: a 14-byte field takes at most 13
    // characters, so "detail00.imi" with its 12 passes.
    case SettingFactory::Kind::kText: return f.type == SettingType::kText && f.factory.text.size() < f.size;
    case SettingFactory::Kind::kInts: return f.type == SettingType::kI32Array && f.factory.intCount * 4u == f.size;
    // PutFactoryValue picks float or double by the type of the field, so a real number on any
    // other type would have no matching encoding.
    case SettingFactory::Kind::kReal: return f.type == SettingType::kF32 || f.type == SettingType::kF64;
    // kZero and kFill suit any width. For kInt the value is not compared with the width;
    // PutInteger keeps the low f.size bytes, so a row's number has to fit its field.
    default: return true;
  }
}

// Every field lies inside the block, the fields follow each other without gap
// or overlap from offset 0 to the check word, each has the width of its type,
// and each factory value fits its field.
consteval bool TableIsSound() {
  uint32_t next = 0;
  for (const SettingField& f : kSettingFields) {
    // One comparison with next finds both gaps and overlaps. The sum is computed in int, so two
    // 16-bit numbers cannot wrap round and slip under the limit. A row of size 0 would leave next
    // unchanged and share its offset with the row after it, so it is refused.
    if (f.offset != next || f.size == 0 || f.offset + f.size > kSettingsFieldBytes) return false;
    if (SizeOf(f.type) != 0 && SizeOf(f.type) != f.size) return false;
    if (!FactoryFits(f)) return false;
    // The first row covers bytes 0 and 1, so next becomes 2, which is the offset of
    // DisplayContrast.
    next = f.offset + f.size;
  }
  // The last row, RasterMapStorage, ends at 1232 + 4 = 1236. A table that stopped short would
  // leave bytes before the check word that no row describes.
  return next == kSettingsFieldBytes;
}
// A break in the table stops the build here, before a program with the wrong layout can write a
// file. Splitting a reserved range into named fields passes only if the pieces add up to the old
// width.
static_assert(TableIsSound(), "settings field table out of bounds or inconsistent");

}  // namespace setting_table

using setting_table::kSettingFields;

// A field holding one value of type T (std::array<uint8_t, N> for raw bytes,
// std::array<int32_t, N> for lists of data-field kinds).
template <typename T>
struct Setting {
  // T exists in the type alone and takes no storage; the object is just the offset. The width is
  // sizeof(T), which Named has compared with the row.
  uint16_t offset;
};

// A char[n] field: a NUL-terminated name of at most n - 1 characters.
struct TextSetting {
  uint16_t offset;
  // Width of the whole field, the NUL included. ReadSettingText and WriteSettingText need it at
  // run time, since no type T carries it.
  uint16_t size;
};

namespace setting_table {

// Maps a C++ type to the table's type. It is left without a definition, so that Named with a type
// not listed below, such as bool, fails to compile instead of giving access to a field in a wrong
// form.
template <typename T> struct TypeOf;
template <> struct TypeOf<uint8_t> { static constexpr SettingType value = SettingType::kU8; };
template <> struct TypeOf<int16_t> { static constexpr SettingType value = SettingType::kI16; };
template <> struct TypeOf<uint16_t> { static constexpr SettingType value = SettingType::kU16; };
template <> struct TypeOf<int32_t> { static constexpr SettingType value = SettingType::kI32; };
template <> struct TypeOf<uint32_t> { static constexpr SettingType value = SettingType::kU32; };
template <> struct TypeOf<float> { static constexpr SettingType value = SettingType::kF32; };
template <> struct TypeOf<double> { static constexpr SettingType value = SettingType::kF64; };
// Matches for any N; the length is checked by the sizeof comparison in Named.
template <size_t N> struct TypeOf<std::array<uint8_t, N>> { static constexpr SettingType value = SettingType::kBytes; };
template <size_t N> struct TypeOf<std::array<int32_t, N>> { static constexpr SettingType value = SettingType::kI32Array; };

// constexpr rather than consteval: it is only called from the consteval
// lookups below, and some compilers refuse a consteval call whose argument is
// the caller's own parameter.
constexpr const SettingField& Find(std::string_view name) {
  // Goes through the rows in order and returns the first match, so names have to be unique: a
  // second row of the same name would never be reached. TableIsSound does not compare names.
  for (const SettingField& f : kSettingFields)
    if (!name.empty() && f.name == name) return f;
  // A throw that is reached during compilation is not a constant expression, so a misspelt name
  // becomes a build error. Nothing is thrown at run time as long as the callers are the consteval
  // lookups.
  throw "no settings field of that name";
}

// Turns a name into a typed offset at compile time. For int32_t and "TrackMode" it finds the row
// at 184, sees kI32 and 4 bytes, and gives a Setting with offset 184; no string search is left for
// run time.
template <typename T>
consteval Setting<T> Named(std::string_view name) {
  const SettingField& f = Find(name);
  // Both tests are needed. An int32_t and a float are both 4 bytes wide, and only the type tells
  // them apart; byte arrays of all lengths share kBytes, and only the size tells those apart.
  if (f.type != TypeOf<T>::value || f.size != sizeof(T)) throw "settings field type or width mismatch";
  return Setting<T>{f.offset};
}

// The text counterpart of Named. There is no T whose size could be compared, so the width is taken
// from the row and handed on in the result.
consteval TextSetting NamedText(std::string_view name) {
  const SettingField& f = Find(name);
  if (f.type != SettingType::kText) throw "settings field is not a text";
  return TextSetting{f.offset, f.size};
}

}  // namespace setting_table

namespace setting {
using setting_table::Named;
using setting_table::NamedText;

// Where a line uses Named or NamedText, the name appears twice, as the constant and as the string
// for the lookup. The compiler checks that the string exists and the type matches, not that the
// two spellings agree, so compare them when adding a line.
inline constexpr Setting<int16_t> DisplayContrast = Named<int16_t>("DisplayContrast");
// The factory value 0x01EF has bits 0 to 3 and 5 to 8 set and bit 4 clear; in the block it is
// stored as EF 01.
inline constexpr Setting<uint16_t> NavPageMask = Named<uint16_t>("NavPageMask");
inline constexpr Setting<int32_t> NavPageIndex = Named<int32_t>("NavPageIndex");
inline constexpr Setting<int32_t> PrimaryUsage = Named<int32_t>("PrimaryUsage");
inline constexpr Setting<int32_t> PrimaryGridType = Named<int32_t>("PrimaryGridType");
inline constexpr Setting<int32_t> SecondaryGridType = Named<int32_t>("SecondaryGridType");
inline constexpr Setting<int32_t> PrimaryLatLonFormat = Named<int32_t>("PrimaryLatLonFormat");
inline constexpr Setting<int32_t> SecondaryLatLonFormat = Named<int32_t>("SecondaryLatLonFormat");
inline constexpr Setting<int32_t> SimulatorMode = Named<int32_t>("SimulatorMode");
inline constexpr Setting<int32_t> UserGridProjection = Named<int32_t>("UserGridProjection");
inline constexpr Setting<int32_t> PrimaryMgrsStyle = Named<int32_t>("PrimaryMgrsStyle");
inline constexpr Setting<int32_t> PrimaryMgrsPrecision = Named<int32_t>("PrimaryMgrsPrecision");
inline constexpr Setting<int32_t> SecondaryMgrsStyle = Named<int32_t>("SecondaryMgrsStyle");
inline constexpr Setting<int32_t> SecondaryMgrsPrecision = Named<int32_t>("SecondaryMgrsPrecision");
inline constexpr Setting<int32_t> BearingUnit = Named<int32_t>("BearingUnit");
inline constexpr Setting<int32_t> NorthReference = Named<int32_t>("NorthReference");
inline constexpr Setting<int16_t> PrimaryDatum = Named<int16_t>("PrimaryDatum");
inline constexpr Setting<int16_t> SecondaryDatum = Named<int16_t>("SecondaryDatum");
inline constexpr Setting<int32_t> TimeFormat = Named<int32_t>("TimeFormat");
inline constexpr Setting<int32_t> LocalTimeOffset = Named<int32_t>("LocalTimeOffset");
inline constexpr Setting<int32_t> BeeperMode = Named<int32_t>("BeeperMode");
// One of three single-byte fields in a row, at 92, 93 and 94. Written with a 4-byte type it would
// overwrite both neighbours and the reserved byte at 95, which the uint8_t here prevents.
inline constexpr Setting<uint8_t> InitAreaFlag = Named<uint8_t>("InitAreaFlag");
inline constexpr Setting<uint8_t> StartedFlag = Named<uint8_t>("StartedFlag");
inline constexpr Setting<uint8_t> ResetKeptByte = Named<uint8_t>("ResetKeptByte");
inline constexpr Setting<int32_t> ElevationMode = Named<int32_t>("ElevationMode");
inline constexpr Setting<int32_t> FixHistoryInterval = Named<int32_t>("FixHistoryInterval");
inline constexpr Setting<int32_t> DistanceUnits = Named<int32_t>("DistanceUnits");
inline constexpr Setting<int32_t> SpeedUnits = Named<int32_t>("SpeedUnits");
inline constexpr Setting<int32_t> ElevationUnits = Named<int32_t>("ElevationUnits");
// Unlike the kReserved ranges, this row and the next have a name in the table, so Find reaches
// them and code can read and write them.
inline constexpr Setting<int32_t> UnitsReserved1 = Named<int32_t>("UnitsReserved1");
inline constexpr Setting<int32_t> UnitsReserved2 = Named<int32_t>("UnitsReserved2");
inline constexpr Setting<int32_t> BatteryAlarmState = Named<int32_t>("BatteryAlarmState");
// Raw bytes, which the table does not divide into numbers. The factory value is zero except for
// bytes 8 and 9, at block offsets 136 and 137, which are 01.
inline constexpr Setting<std::array<uint8_t, 12>> PcLinkPortSettings = Named<std::array<uint8_t, 12>>("PcLinkPortSettings");
inline constexpr Setting<int32_t> RoadViewScale = Named<int32_t>("RoadViewScale");
inline constexpr Setting<uint8_t> BacktrackActive = Named<uint8_t>("BacktrackActive");
inline constexpr Setting<int16_t> BacktrackLeg = Named<int16_t>("BacktrackLeg");
inline constexpr Setting<int32_t> SavedTrackMode = Named<int32_t>("SavedTrackMode");
inline constexpr Setting<int32_t> TrackMode = Named<int32_t>("TrackMode");
inline constexpr Setting<int32_t> UtmHemisphere = Named<int32_t>("UtmHemisphere");
inline constexpr Setting<int32_t> PrimaryOsgbPrecision = Named<int32_t>("PrimaryOsgbPrecision");
inline constexpr Setting<int32_t> SecondaryOsgbPrecision = Named<int32_t>("SecondaryOsgbPrecision");
inline constexpr Setting<int32_t> PrimaryIrishPrecision = Named<int32_t>("PrimaryIrishPrecision");
inline constexpr Setting<int32_t> SecondaryIrishPrecision = Named<int32_t>("SecondaryIrishPrecision");
inline constexpr Setting<int32_t> PrimarySwissPrecision = Named<int32_t>("PrimarySwissPrecision");
inline constexpr Setting<int32_t> SecondarySwissPrecision = Named<int32_t>("SecondarySwissPrecision");
inline constexpr Setting<int32_t> PrimaryFrenchZone = Named<int32_t>("PrimaryFrenchZone");
inline constexpr Setting<int32_t> PrimaryFrenchPrecision = Named<int32_t>("PrimaryFrenchPrecision");
inline constexpr Setting<int32_t> SecondaryFrenchZone = Named<int32_t>("SecondaryFrenchZone");
inline constexpr Setting<int32_t> SecondaryFrenchPrecision = Named<int32_t>("SecondaryFrenchPrecision");
inline constexpr Setting<int32_t> PrimaryGermanZone = Named<int32_t>("PrimaryGermanZone");
inline constexpr Setting<int32_t> PrimaryGermanPrecision = Named<int32_t>("PrimaryGermanPrecision");
inline constexpr Setting<int32_t> SecondaryGermanZone = Named<int32_t>("SecondaryGermanZone");
inline constexpr Setting<int32_t> SecondaryGermanPrecision = Named<int32_t>("SecondaryGermanPrecision");
inline constexpr Setting<int32_t> PrimaryFinnishPrecision = Named<int32_t>("PrimaryFinnishPrecision");
inline constexpr Setting<int32_t> SecondaryFinnishPrecision = Named<int32_t>("SecondaryFinnishPrecision");
inline constexpr Setting<int32_t> PrimarySwedishPrecision = Named<int32_t>("PrimarySwedishPrecision");
inline constexpr Setting<int32_t> SecondarySwedishPrecision = Named<int32_t>("SecondarySwedishPrecision");
inline constexpr Setting<uint8_t> PcLinkInputFlag = Named<uint8_t>("PcLinkInputFlag");
inline constexpr Setting<uint8_t> WaasEnabled = Named<uint8_t>("WaasEnabled");
inline constexpr Setting<uint8_t> GpsFixAlarmOn = Named<uint8_t>("GpsFixAlarmOn");
inline constexpr Setting<float> ArrivalAlarmState = Named<float>("ArrivalAlarmState");
inline constexpr Setting<float> AnchorAlarmState = Named<float>("AnchorAlarmState");
inline constexpr Setting<int32_t> AnchorPositionA = Named<int32_t>("AnchorPositionA");
inline constexpr Setting<int32_t> AnchorPositionB = Named<int32_t>("AnchorPositionB");
// The anchor's latitude and longitude (f32 radians, WGS 84) in the two words
// above: the file keeps its 4-byte fields, read and written as floats.
inline constexpr Setting<float> AnchorLatitude{AnchorPositionA.offset};
// Built from the offset directly, since Named with float would refuse the kI32 row. The factory
// integer 0 also reads as 0.0f, because its four bytes are zero.
inline constexpr Setting<float> AnchorLongitude{AnchorPositionB.offset};
inline constexpr Setting<float> XteAlarmState = Named<float>("XteAlarmState");
inline constexpr Setting<float> PdopAlarmLimit = Named<float>("PdopAlarmLimit");
inline constexpr Setting<int32_t> AnchorAlarmDistance = Named<int32_t>("AnchorAlarmDistance");
inline constexpr Setting<int32_t> ArrivalAlarmDistance = Named<int32_t>("ArrivalAlarmDistance");
inline constexpr Setting<int32_t> XteAlarmDistance = Named<int32_t>("XteAlarmDistance");
inline constexpr Setting<uint32_t> NavigationMode = Named<uint32_t>("NavigationMode");
// The signed type matters: the factory value -1 is stored as FF FF, which a uint16_t would read as
// 65535.
inline constexpr Setting<int16_t> ActiveRoute = Named<int16_t>("ActiveRoute");
inline constexpr Setting<int32_t> FindByMode = Named<int32_t>("FindByMode");
inline constexpr Setting<int32_t> MapOrientation = Named<int32_t>("MapOrientation");
inline constexpr Setting<int32_t> MapDetail = Named<int32_t>("MapDetail");
inline constexpr Setting<uint8_t> ShowMapInfo = Named<uint8_t>("ShowMapInfo");
inline constexpr Setting<int32_t> MapStatusOption = Named<int32_t>("MapStatusOption");
inline constexpr Setting<int32_t> ShowTrackLines = Named<int32_t>("ShowTrackLines");
inline constexpr Setting<int16_t> MapStatusParam = Named<int16_t>("MapStatusParam");
inline constexpr Setting<int16_t> MapZoomLevel = Named<int16_t>("MapZoomLevel");
inline constexpr Setting<int32_t> ShowTopoLines = Named<int32_t>("ShowTopoLines");
// The widest field, bytes 352 to 863. Its factory value sets every bit, where a Zero() row would
// clear them all.
inline constexpr Setting<std::array<uint8_t, 512>> MapCategoryDisplayFlags = Named<std::array<uint8_t, 512>>("MapCategoryDisplayFlags");
// Two values of 4 bytes each. The count is part of the type and of the file format: a list with
// one more entry would be 4 bytes wider and move every field behind it.
inline constexpr Setting<std::array<int32_t, 2>> PositionPageFields = Named<std::array<int32_t, 2>>("PositionPageFields");
inline constexpr Setting<std::array<int32_t, 2>> MapPageFields = Named<std::array<int32_t, 2>>("MapPageFields");
inline constexpr Setting<std::array<int32_t, 4>> CompassCardPageFields = Named<std::array<int32_t, 4>>("CompassCardPageFields");
inline constexpr Setting<std::array<int32_t, 4>> LargeDataPageFields = Named<std::array<int32_t, 4>>("LargeDataPageFields");
inline constexpr Setting<std::array<int32_t, 4>> RoadViewPageFields = Named<std::array<int32_t, 4>>("RoadViewPageFields");
inline constexpr Setting<std::array<int32_t, 6>> RosePageFields = Named<std::array<int32_t, 6>>("RosePageFields");
inline constexpr Setting<std::array<int32_t, 4>> SpeedometerPageFields = Named<std::array<int32_t, 4>>("SpeedometerPageFields");
inline constexpr Setting<int32_t> MapDataStripShown = Named<int32_t>("MapDataStripShown");
inline constexpr Setting<uint8_t> ShowPositionTips = Named<uint8_t>("ShowPositionTips");
inline constexpr Setting<int32_t> MapPageExtra = Named<int32_t>("MapPageExtra");
inline constexpr Setting<int32_t> UiLanguage = Named<int32_t>("UiLanguage");
inline constexpr Setting<uint8_t> LanguageChosen = Named<uint8_t>("LanguageChosen");
inline constexpr Setting<uint8_t> SearchScreenFlag = Named<uint8_t>("SearchScreenFlag");
inline constexpr Setting<int32_t> MapDisplayOption = Named<int32_t>("MapDisplayOption");
inline constexpr Setting<int32_t> DetailMapChoice = Named<int32_t>("DetailMapChoice");
inline constexpr Setting<int32_t> StartupMode = Named<int32_t>("StartupMode");
// The field has 14 bytes, so WriteSettingText stores up to 13 characters of a name and cuts off
// the rest.
inline constexpr TextSetting DetailMapFile = NamedText("DetailMapFile");
inline constexpr Setting<int32_t> BaseMapChoice = Named<int32_t>("BaseMapChoice");
inline constexpr TextSetting BaseMapFile = NamedText("BaseMapFile");
inline constexpr TextSetting WaypointIconSetFile = NamedText("WaypointIconSetFile");
inline constexpr Setting<uint8_t> SurveyRecordInterval = Named<uint8_t>("SurveyRecordInterval");
inline constexpr TextSetting RawDataSiteName = NamedText("RawDataSiteName");
inline constexpr TextSetting SurveySiteId = NamedText("SurveySiteId");
inline constexpr TextSetting SurveySiteDescription = NamedText("SurveySiteDescription");
inline constexpr Setting<int16_t> AntennaHeightUnit = Named<int16_t>("AntennaHeightUnit");
inline constexpr Setting<double> AntennaHeight = Named<double>("AntennaHeight");
inline constexpr Setting<int16_t> AntennaHeightType = Named<int16_t>("AntennaHeightType");
inline constexpr Setting<int16_t> RawFileYear = Named<int16_t>("RawFileYear");
inline constexpr Setting<int16_t> RawFileDay = Named<int16_t>("RawFileDay");
inline constexpr TextSetting RawFileSession = NamedText("RawFileSession");
inline constexpr Setting<int16_t> SurveyModeSetting = Named<int16_t>("SurveyModeSetting");
inline constexpr Setting<int16_t> SurveyControlSetting = Named<int16_t>("SurveyControlSetting");
inline constexpr Setting<int16_t> SurveyTimeSetting = Named<int16_t>("SurveyTimeSetting");
// The factory value 300 does not fit one byte; as 0x012C it is stored as 2C 01.
inline constexpr Setting<int16_t> SurveyTimeLimit = Named<int16_t>("SurveyTimeLimit");
inline constexpr Setting<uint8_t> ShowWaypointNames = Named<uint8_t>("ShowWaypointNames");
inline constexpr Setting<uint8_t> ShowWaypointIcons = Named<uint8_t>("ShowWaypointIcons");
inline constexpr Setting<int32_t> DataStorage = Named<int32_t>("DataStorage");
// Not the same field as AreaUnit below: this one is at 1188, that one at 1212. Both are int32_t
// with factory value 1, so using one for the other compiles without complaint.
inline constexpr Setting<int32_t> AreaUnits = Named<int32_t>("AreaUnits");
inline constexpr TextSetting PendingJobFile = NamedText("PendingJobFile");
inline constexpr Setting<uint8_t> LogIntervalType = Named<uint8_t>("LogIntervalType");
inline constexpr Setting<int16_t> LogTimeInterval = Named<int16_t>("LogTimeInterval");
inline constexpr Setting<int16_t> LogDistanceInterval = Named<int16_t>("LogDistanceInterval");
inline constexpr Setting<int32_t> AreaUnit = Named<int32_t>("AreaUnit");
inline constexpr TextSetting RasterMapFile = NamedText("RasterMapFile");
// Ends at 1236, where the check word follows. A field added after it would need a larger
// kSettingsFieldBytes, which moves the check word and changes the size of the block in the file.
inline constexpr Setting<int32_t> RasterMapStorage = Named<int32_t>("RasterMapStorage");

}  // namespace setting
}  // namespace ostrel
