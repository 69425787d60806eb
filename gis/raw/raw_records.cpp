/*
 * Builds the binary records of a raw-data file in buffers the caller supplies; nothing here writes
 * to disk. BuildVfilEpoch lets PackEpochBits string an epoch's fields together bit by bit, then
 * pads and sums them and puts the header in front. An ephemeris goes from store record to plain
 * fields, then to the receiver's byte layout, whose first 128 bytes fit an EFIL record. A site
 * comment is formatted as text first and then wrapped in a DRC record. Builders that can refuse
 * their input return 0 as the length.
 */
#include "gis/raw/raw_records.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/base/byte_order.h"
#include "frame/settings/settings_store.h"

namespace ostrel {
namespace {

constexpr uint8_t kVfilHeaderFormat = 3;
constexpr char kReceiverModel[] = "KELVRAN3";
constexpr char kUnknownText[] = "UNKNOWN";
constexpr char kVersionLabel[] = "Version:";
constexpr size_t kMostVersionChars = 9;
constexpr size_t kMostSiteChars = 20;
// A power of two well inside the int64_t range, so it is exact as a double and the cast after
// clamping stays defined. INT64_MAX itself would round up to 2^63 as a double, which no longer
// fits.
constexpr double kLargestRounded = 4.611686018427388e18;  // 2^62
// 1 / pi, since pi radians make one semicircle.
constexpr double kRadiansToSemicircles = 0.3183098861837907;
constexpr double kDopplerScale = 0.1;
// The phase fraction is counted in 1/2000 of a cycle; even a fraction that rounds up to 2000 fits
// the 11 bits of kFractionBits, which hold up to 2047.
constexpr double kPhaseFractionScale = 2000.0;
constexpr double kCentimetres = 100.0;
constexpr double kSmoothingScale = 100.0;
constexpr double kAntennaOffset = 0.096;  // metres: slant heights above it
constexpr int16_t kSlantHeight = 1;
constexpr int16_t kVerticalHeight = 2;

// Ephemeris store record offsets (the receiver decoder's layout).
enum RecordOffset : size_t {
  // Entries up to kI0 are read as 8-byte doubles, those from kDeltaN on as 4-byte floats, so each
  // offset has to go with the matching F64At or F32At.
  kAxis = 0, kEccentricity = 8, kM0 = 72, kOmega0 = 80, kSinOmega = 88, kCosOmega = 96, kI0 = 104,
  kDeltaN = 112, kOmegaDot = 116, kGroupDelay = 120, kIDot = 128, kCrs = 132, kCrc = 136, kCus = 140,
  kCuc = 144, kCis = 148, kCic = 152, kAf0 = 156, kAf1 = 160, kAf2 = 164, kClockTime = 168,
};

// Packing plan of one satellite's measurement group and of the epoch.
enum EpochWidth : int {
  // The second to fourth rows add up to the 185 bits of a satellite, the other rows to the 286
  // fixed bits. A changed width therefore also changes kEpochSatelliteBits or kEpochFixedBits and
  // the payload size that follows from them.
  kKindBits = 16, kFormatBits = 4, kCountBits = 6,
  kPrnBits = 5, kChannelBits = 6, kWarningBits = 8, kWordBits = 32, kDopplerBits = 25, kSignalBits = 8,
  kSignBits = 1, kWholeCycleBits = 28, kFractionBits = 11, kSpareBits = 7, kSmoothingBits = 14,
  kSmoothingCountBits = 8,
  kMillisecondBits = 30, kWeekBits = 11, kSiteBits = 32, kPositionBits = 31, kVelocityBits = 21,
  kClockBits = 22, kPdopBits = 9, kCheckBits = 16,
};

// Keeps the two's complement pattern, so a negative value survives the cut to a narrower field: -7
// in 6 bits becomes 57, which a reader sign-extends back to -7.
uint32_t LowBits(int64_t value) { return static_cast<uint32_t>(static_cast<uint64_t>(value)); }

// NaN is caught first because clamp would hand it on, and casting NaN to an integer is undefined.
int64_t TruncateSaturated(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int64_t>(std::clamp(value, -kLargestRounded, kLargestRounded));
}

int32_t ToInt32(double value) {
  return static_cast<int32_t>(std::clamp<int64_t>(RoundHalfAway(value), INT32_MIN, INT32_MAX));
}

float F32At(const EphemerisRecord& record, size_t offset) { return LoadF32Le(record.data + offset); }
double F64At(const EphemerisRecord& record, size_t offset) { return LoadF64Le(record.data + offset); }

// Zeroes the whole field, then copies at most the smallest of the text, the given limit and the
// field. A terminating NUL remains only if the copied text is shorter than the field.
void CopyText(char* field, size_t fieldSize, std::string_view text, size_t most) {
  std::memset(field, 0, fieldSize);
  std::memcpy(field, text.data(), std::min({text.size(), most, fieldSize}));
}

// Appends one satellite's 185 bits. The order of the calls is the file layout, so moving one
// shifts the fields after it.
void PackSatellite(uint8_t* b, uint32_t& at, const ReceiverMeasurementEpoch& e, int i) {
  AppendBits(b, at, e.satellite[i], kPrnBits);
  AppendBits(b, at, LowBits(static_cast<int8_t>(e.channel[i])), kChannelBits);
  AppendBits(b, at, e.status[i], kWarningBits);
  // The code value is stored as the raw 64 bits of its double, upper half first, so it loses no
  // precision.
  const uint64_t range = std::bit_cast<uint64_t>(e.code[i]);
  AppendBits(b, at, static_cast<uint32_t>(range >> 32), kWordBits);
  AppendBits(b, at, static_cast<uint32_t>(range), kWordBits);
  // Truncated toward zero, unlike the rounded fields below: 129 * 0.1 gives 12.
  AppendBits(b, at, LowBits(TruncateSaturated(e.range[i] * kDopplerScale)), kDopplerBits);
  AppendBits(b, at, e.signal[i], kSignalBits);
  // The phase is stored as sign and magnitude. For -12.25 the sign bit is 1, the whole cycles are
  // 12 and the fraction is 0.25 * 2000 = 500.
  const double phase = e.carrier[i];
  double whole = 0.0;
  const double fraction = SplitWholeAndFraction(std::fabs(phase), whole);
  AppendBits(b, at, phase < 0.0 ? 1 : 0, kSignBits);
  AppendBits(b, at, LowBits(RoundHalfAway(whole)), kWholeCycleBits);
  AppendBits(b, at, LowBits(RoundHalfAway(fraction * kPhaseFractionScale)), kFractionBits);
  AppendBits(b, at, 0, kSpareBits);
  AppendBits(b, at, LowBits(RoundHalfAway(double(e.doppler[i]) * kSmoothingScale)), kSmoothingBits);
  AppendBits(b, at, e.dopplerHigh[i], kSmoothingCountBits);
}

float PositionValue(const EpochPositionCopy& p, size_t i) { return std::bit_cast<float>(p.values[i]); }

}  // namespace

// ---- record headers --------------------------------------------------------

uint16_t RawHeaderChecksum(const uint8_t* sixBytes) {
  // The bytes count as signed, so one of 0x80 or more lowers the sum. For "VFIL" with length 90
  // the sum is 86 + 70 + 73 + 76 + 90 + 0 = 395, and 0xCACA - 395 gives 0xC93F.
  int sum = 0;
  for (int i = 0; i < 6; ++i) sum += static_cast<int8_t>(sixBytes[i]);
  return static_cast<uint16_t>(kRawHeaderCheckBase - sum);
}

void BuildRawRecordHeader(const char* tag, uint16_t length, RawRecordHeader& out) {
  // Takes exactly four characters and no terminator. Tag and length must be in place before the
  // check, which is computed from these stored bytes.
  std::memcpy(out.tag, tag, sizeof out.tag);
  StoreU16Le(out.length, length);
  StoreU16Le(out.check, RawHeaderChecksum(reinterpret_cast<const uint8_t*>(&out)));
}

size_t BuildVfilHeader(uint32_t week, std::string_view version, std::string_view site, VfilHeaderRecord& out) {
  std::memset(&out, 0, sizeof out);
  BuildRawRecordHeader("VFIL", kVfilHeaderPayloadBytes, out.header);
  CopyText(out.versionLabel, sizeof out.versionLabel, kVersionLabel, sizeof out.versionLabel);
  out.format = kVfilHeaderFormat;
  CopyText(out.receiverModel, sizeof out.receiverModel, kReceiverModel, sizeof out.receiverModel);
  CopyText(out.unknownText, sizeof out.unknownText, kUnknownText, sizeof out.unknownText);
  // Nine characters in a zeroed field of ten leave a NUL at the end, however long the version is.
  CopyText(out.programVersion, sizeof out.programVersion, version, kMostVersionChars);
  StoreU16Le(out.one, 1);
  StoreU32Le(out.week, week);
  out.siteFlag = 1;
  CopyText(out.site, sizeof out.site, site, kMostSiteChars);
  return sizeof out;
}

// ---- bit strings -----------------------------------------------------------

void PutBits(uint8_t* buffer, uint32_t offset, int width, uint32_t value) {
  // Any other width leaves the buffer as it is; width 0 would otherwise still read and rewrite a
  // byte.
  if (width <= 0 || width > 32) return;
  uint8_t* p = buffer + offset / 8;
  const int first = static_cast<int>(offset % 8);
  const int bytes = (first + width + 7) / 8;  // 1..5
  uint64_t window = 0;
  for (int i = 0; i < bytes; ++i) window = window << 8 | p[i];
  const int shift = bytes * 8 - first - width;
  const uint64_t mask = ((uint64_t{1} << width) - 1) << shift;
  window = (window & ~mask) | ((uint64_t{value} << shift) & mask);
  for (int i = bytes - 1; i >= 0; --i, window >>= 8) p[i] = static_cast<uint8_t>(window);
}

void AppendBits(uint8_t* buffer, uint32_t& offset, uint32_t value, int width) {
  PutBits(buffer, offset, width, value);
  offset += static_cast<uint32_t>(std::max(width, 0));
}

// An odd last byte is left out of the sum, so callers pass even lengths. The sum wraps: 0xFFFF +
// 0x0002 gives 0x0001.
uint16_t WordSum16(const uint8_t* buffer, size_t start, size_t length) {
  uint16_t sum = 0;
  for (size_t i = 0; i + 2 <= length; i += 2) sum = uint16_t(sum + LoadU16Be(buffer + start + i));
  return sum;
}

// The fraction takes the sign of x, so -12.25 splits into -12 and -0.25; PackSatellite passes the
// absolute value to keep both parts non-negative.
double SplitWholeAndFraction(double x, double& whole) {
  const double fraction = std::fmod(x, 1.0);
  whole = x - fraction;
  return fraction;
}

void AppendBytes(uint8_t* buffer, size_t& offset, const void* bytes, size_t n, bool reversed) {
  const auto* from = static_cast<const uint8_t*>(bytes);
  if (reversed) {
    std::reverse_copy(from, from + n, buffer + offset);
  } else {
    std::memcpy(buffer + offset, from, n);
  }
  offset += n;
}

int64_t RoundHalfAway(double value) {
  if (std::isnan(value)) return 0;
  // Half a unit is added away from zero before the truncation: 2.5 becomes 3.0 and -2.5 becomes
  // -3.0.
  return TruncateSaturated(value >= 0.0 ? value + 0.5 : value - 0.5);
}

uint32_t PackEpochBits(uint8_t* buffer, const ReceiverMeasurementEpoch& epoch) {
  // BuildVfilEpoch refuses a count out of range, whereas a direct call has it clamped, which
  // bounds both the array reads and the bits written.
  const int count = std::clamp<int>(epoch.count, 0, kEpochMeasurements);
  uint32_t at = 0;
  AppendBits(buffer, at, kRawEpochKind, kKindBits);
  AppendBits(buffer, at, kRawEpochFormat, kFormatBits);
  AppendBits(buffer, at, static_cast<uint32_t>(count), kCountBits);
  for (int i = 0; i < count; ++i) PackSatellite(buffer, at, epoch, i);
  const EpochPositionCopy& p = epoch.position;
  AppendBits(buffer, at, p.milliseconds, kMillisecondBits);
  AppendBits(buffer, at, LowBits(epoch.week), kWeekBits);
  // The site characters in the order the position message sends them.
  AppendBits(buffer, at, LoadU32Be(reinterpret_cast<const uint8_t*>(p.tag)), kSiteBits);
  // In hundredths, 31 signed bits reach about 10,737,418 units either way; a larger value would
  // lose its upper bits.
  for (double axis : {p.x, p.y, p.z}) AppendBits(buffer, at, LowBits(RoundHalfAway(axis * kCentimetres)), kPositionBits);
  // Values 1 to 3 go out first and value 0 follows in its own field, so the file order differs
  // from the array order.
  for (size_t i = 1; i <= 3; ++i) {
    AppendBits(buffer, at, LowBits(RoundHalfAway(double(PositionValue(p, i)) * kCentimetres)), kVelocityBits);
  }
  AppendBits(buffer, at, LowBits(RoundHalfAway(PositionValue(p, 0))), kClockBits);
  AppendBits(buffer, at, p.positionValue, kPdopBits);
  return at;
}

size_t BuildVfilEpoch(const ReceiverMeasurementEpoch& epoch, uint8_t* out) {
  if (epoch.count < 1 || epoch.count > kEpochMeasurements) return 0;
  uint8_t* payload = out + kRawRecordHeaderBytes;
  // PutBits keeps bits outside its field, so the padding bits are zero only because of this.
  std::memset(payload, 0, kMostEpochPayloadBytes);
  const uint32_t bits = PackEpochBits(payload, epoch);
  // One satellite gives 286 + 185 = 471 bits, padded to 480. The sum then sits at byte 60 and the
  // payload is 62 bytes long.
  const uint32_t padded = (bits + 15) / 16 * 16;
  // The sum skips the first two bytes, which hold the 16-bit record kind, and covers the padding.
  PutBits(payload, padded, kCheckBits, WordSum16(payload, 2, padded / 8 - 2));
  const size_t length = padded / 8 + 2;
  // The header comes last because its length is known only after packing.
  BuildRawRecordHeader("VFIL", static_cast<uint16_t>(length), *reinterpret_cast<RawRecordHeader*>(out));
  return kRawRecordHeaderBytes + length;
}

// ---- ephemerides -----------------------------------------------------------

EphemerisBlockFields EphemerisFieldsFromRecord(const EphemerisRecord& record, int prn) {
  EphemerisBlockFields f;
  f.week = record.week;
  f.subframeTime = LoadI32Le(record.decoderData);
  f.groupDelay = F32At(record, kGroupDelay);
  f.clockIssue = record.issue;
  f.clockTime = ToInt32(F32At(record, kClockTime));
  f.af2 = F32At(record, kAf2);
  f.af1 = F32At(record, kAf1);
  f.af0 = F32At(record, kAf0);
  f.ephemerisIssue = record.issue;
  f.deltaN = F32At(record, kDeltaN);
  f.m0 = F64At(record, kM0);
  f.eccentricity = F64At(record, kEccentricity);
  // The store keeps the axis itself, the block its square root.
  f.rootA = std::sqrt(F64At(record, kAxis));
  f.ephemerisTime = ToInt32(record.referenceTime);
  f.cic = F32At(record, kCic);
  f.crc = F32At(record, kCrc);
  f.cis = F32At(record, kCis);
  f.crs = F32At(record, kCrs);
  f.cuc = F32At(record, kCuc);
  f.cus = F32At(record, kCus);
  f.omega0 = F64At(record, kOmega0);
  // The store has only the sine and cosine of this angle; atan2 recovers it in the right quadrant.
  // Sine 1 and cosine 0 give pi / 2, stored as 0.5 semicircles.
  f.omega = std::atan2(F64At(record, kSinOmega), F64At(record, kCosOmega)) * kRadiansToSemicircles;
  f.i0 = F64At(record, kI0);
  f.omegaDot = F32At(record, kOmegaDot);
  f.iDot = F32At(record, kIDot);
  f.health = static_cast<int16_t>(record.health & 0xFF);
  f.satellite = prn;
  return f;
}

void EncodeEphemerisBlock(const EphemerisBlockFields& f, EphemerisBlock& out) {
  // Also clears the reserved byte, which counts in the check.
  std::memset(&out, 0, sizeof out);
  StoreU16Le(out.week, static_cast<uint16_t>(f.week));
  StoreU32Le(out.subframeTime, static_cast<uint32_t>(f.subframeTime));
  StoreF32Le(out.groupDelay, f.groupDelay);
  StoreU32Le(out.clockIssue, static_cast<uint32_t>(f.clockIssue));
  StoreU32Le(out.clockTime, static_cast<uint32_t>(f.clockTime));
  StoreF32Le(out.af2, f.af2);
  StoreF32Le(out.af1, f.af1);
  StoreF32Le(out.af0, f.af0);
  StoreU32Le(out.ephemerisIssue, static_cast<uint32_t>(f.ephemerisIssue));
  StoreF32Le(out.deltaN, f.deltaN);
  StoreF64Le(out.m0, f.m0);
  StoreF64Le(out.eccentricity, f.eccentricity);
  StoreF64Le(out.rootA, f.rootA);
  StoreU32Le(out.ephemerisTime, static_cast<uint32_t>(f.ephemerisTime));
  StoreF32Le(out.cic, f.cic);
  StoreF32Le(out.crc, f.crc);
  StoreF32Le(out.cis, f.cis);
  StoreF32Le(out.crs, f.crs);
  StoreF32Le(out.cuc, f.cuc);
  StoreF32Le(out.cus, f.cus);
  StoreF64Le(out.omega0, f.omega0);
  StoreF64Le(out.omega, f.omega);
  StoreF64Le(out.i0, f.i0);
  StoreF32Le(out.omegaDot, f.omegaDot);
  StoreF32Le(out.iDot, f.iDot);
  StoreU16Le(out.accuracy, static_cast<uint16_t>(f.accuracy));
  StoreU16Le(out.health, static_cast<uint16_t>(f.health));
  StoreU16Le(out.fitInterval, static_cast<uint16_t>(f.fitInterval));
  out.satelliteIndex = static_cast<uint8_t>(f.satellite - 1);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&out);
  // Must come after every other field is stored. The check itself is big-endian, unlike the
  // numbers it covers.
  StoreU16Be(out.check, WordSum16(bytes, 0, offsetof(EphemerisBlock, check)));
}

size_t BuildEfilRecord(int satellite, const uint8_t* data128, EfilRecord& out) {
  BuildRawRecordHeader("EFIL", kEfilPayloadBytes, out.header);
  out.zero = 0;
  out.satellite = static_cast<uint8_t>(satellite);
  // Copies 128 bytes whatever the source, so a full 132-byte ephemeris block loses its satellite
  // index, reserved byte and check; the satellite number travels in the record's own field.
  std::memcpy(out.data, data128, sizeof out.data);
  return sizeof out;
}

// ---- comments --------------------------------------------------------------

size_t BuildDrcRecord(uint8_t* buffer, std::string_view text, double time, size_t capacity) {
  char line[48];
  const int lineLength = std::snprintf(line, sizeof line, "%14.7lf\r\n", time);
  // A huge time value could need more than the line buffer, and a cut line must not be recorded.
  if (lineLength < 0 || size_t(lineLength) >= sizeof line) return 0;
  const size_t textBytes = size_t(lineLength) + text.size();
  // Rounds up to whole words. A 16-byte time line with 5 bytes of text makes 21 bytes, so 11 words
  // and a record of 4 + 1 + 22 + 2 = 29 bytes.
  const size_t words = (textBytes + 1) / 2;
  const size_t length = 4 + 1 + 2 * words + 2;
  // Checked before the first write, so a refused record leaves the buffer untouched. The 256-byte
  // limit allows 124 words, time line included.
  if (words > 0xFF || length > std::min(capacity, kMostDrcRecordBytes)) return 0;
  size_t at = 0;
  AppendBytes(buffer, at, "DRC ", 4, false);
  buffer[at++] = static_cast<uint8_t>(words);
  AppendBytes(buffer, at, line, size_t(lineLength), false);
  AppendBytes(buffer, at, text.data(), text.size(), false);
  if (textBytes % 2 != 0) buffer[at++] = 0;
  // Starts at byte 5, after the tag and the word count.
  StoreU16Be(buffer + at, WordSum16(buffer, 5, 2 * words));
  return length;
}

size_t BuildSiteCommentText(int occupationKind, std::string_view siteId, bool inb, const SiteCommentSettings& site,
                            char* text, size_t capacity) {
  size_t at = 0;
  bool fits = true;
  // Once a piece fails to fit, later ones are skipped, so a shorter line can't slip in after a
  // gap. The space must also hold the NUL that snprintf writes.
  auto add = [&](const char* format, auto... values) {
    if (!fits) return;
    const int n = std::snprintf(text + at, capacity - at, format, values...);
    fits = n >= 0 && size_t(n) < capacity - at;
    if (fits) at += size_t(n);
  };
  const int idLength = static_cast<int>(siteId.size());
  add("%%FTR=%d,%.*s,", occupationKind, idLength, siteId.data());
  if (!site.description.empty()) add("%.*s", static_cast<int>(site.description.size()), site.description.data());
  add("%s", "\r\n");
  if (inb) add("%%INB=%.*s\r\n", idLength, siteId.data());
  // A slant height fills the first two values and a vertical height the third. Slant 1.5 prints
  // 001.500,0.096,000.000; a slant height not above the offset prints 0.000 as its second value.
  double antenna[3] = {0.0, 0.0, 0.0};
  if (site.heightType == kSlantHeight) {
    antenna[0] = site.height;
    antenna[1] = site.height > kAntennaOffset ? kAntennaOffset : 0.0;
  } else if (site.heightType == kVerticalHeight) {
    antenna[2] = site.height;
  }
  add("%%ANT=%07.3lf,%05.3lf,%07.3lf,,\r\n", antenna[0], antenna[1], antenna[2]);
  return fits ? at : 0;
}

size_t BuildSiteComment(double time, int occupationKind, std::string_view siteId, bool inb,
                        uint8_t (&out)[kMostDrcRecordBytes]) {
  // The settings struct only views this string, so it has to live until the text is built.
  const std::string description = ReadSettingText(setting::SurveySiteDescription);
  SiteCommentSettings site{ReadSetting(setting::AntennaHeightType), ReadSetting(setting::AntennaHeight), description};
  char text[kMostDrcRecordBytes];
  const size_t length = BuildSiteCommentText(occupationKind, siteId, inb, site, text, sizeof text);
  if (length == 0) return 0;
  // The time line and framing take part of the 256 bytes, so text that fitted its own buffer can
  // still be refused here.
  return BuildDrcRecord(out, std::string_view(text, length), time, sizeof out);
}

}  // namespace ostrel
