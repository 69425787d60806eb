/*
 * Turns stored almanac records into ALM sentences and sends them one after another. SendAlmanac
 * copies the records and counts the usable ones, then each is scaled to integer fields, formatted
 * and sent. The scaling rounds and masks, so negative angles leave as two's complement in the
 * width of their field.
 */
#include "comm/pclink/pc_link_almanac.h"

#include <algorithm>
#include <cmath>

#include "comm/pclink/pc_link_commands.h"
#include "comm/pclink/pc_link_dispatch.h"
#include "comm/pclink/pc_link_sender.h"
#include "comm/pclink/pc_link_sentence.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

constexpr double kInclinationOffset = 0.3;  // semicircles
constexpr double kReferenceTimeUnit = 4096.0;
constexpr uint32_t kMask8 = 0xFF;
constexpr uint32_t kMask16 = 0xFFFF;
constexpr uint32_t kMask24 = 0xFFFFFF;
constexpr double kLargestScaled = 2147483647.0;

// value x scale rounded to the nearest integer (halves away from zero) as
// two's complement masked to its field; a non-finite value gives 0.
uint32_t Scaled(double value, double scale, uint32_t mask) {
  const double scaled = value * scale;
  if (!std::isfinite(scaled)) return 0;
  // The clamp keeps the value within 32 bits, so llround has a defined result. The mask then cuts
  // the two's complement: -1 with kMask16 becomes 0xFFFF.
  const long long whole = std::llround(std::clamp(scaled, -kLargestScaled, kLargestScaled));
  return static_cast<uint32_t>(whole) & mask;
}

// Either of the two health values marks a record without an almanac.
bool HasAlmanac(const AlmanacRecord& record) {
  return record.health != kAlmanacHealthNone && record.health != kAlmanacHealthNoneAlt;
}

}  // namespace

AlmanacSentenceFields ScaleAlmanacRecord(const AlmanacRecord& r) {
  const double semicircle23 = std::ldexp(1.0, 23) / kPi;
  const double inclination = std::atan2(double(r.sinInclination), double(r.cosInclination)) / kPi;
  AlmanacSentenceFields f{};
  f.eccentricity = Scaled(r.eccentricity, std::ldexp(1.0, 21), kMask16);
  f.referenceTime = Scaled(r.referenceTime, 1.0 / kReferenceTimeUnit, kMask8);
  // The field holds the difference from 0.3 semicircles (54 degrees). An inclination of 55 degrees
  // is 0.30556 semicircles, and 0.00556 x 2^19 rounds to 2913, sent as 0B61.
  f.inclination = Scaled(inclination - kInclinationOffset, std::ldexp(1.0, 19), kMask16);
  f.rightAscensionRate = Scaled(r.rightAscensionRate + kEarthRotationRate, std::ldexp(1.0, 38) / kPi, kMask16);
  // A negative axis is raised to 0 first, as its root would not be a number.
  f.rootSemiMajorAxis = Scaled(std::sqrt(std::max(0.0, double(r.semiMajorAxis))), std::ldexp(1.0, 11), kMask24);
  f.perigeeArgument = Scaled(r.perigeeArgument, semicircle23, kMask24);
  f.ascendingNode = Scaled(r.ascendingNode, semicircle23, kMask24);
  f.meanAnomaly = Scaled(r.meanAnomaly, semicircle23, kMask24);
  return f;
}

size_t FormatAlmanacSentence(const AlmanacRecord& record, int prn, int total, int number, char* buffer) {
  const AlmanacSentenceFields f = ScaleAlmanacRecord(record);
  // The order and types must follow the conversions of kAlmanacSentenceFormat one by one.
  const PcLinkValue values[] = {
      static_cast<int32_t>(total), static_cast<int32_t>(number), static_cast<int32_t>(prn),
      static_cast<int32_t>(record.week), static_cast<uint32_t>(record.health), f.eccentricity,
      f.referenceTime, f.inclination, f.rightAscensionRate, f.rootSemiMajorAxis, f.perigeeArgument,
      f.ascendingNode, f.meanAnomaly,
  };
  return FormatPcLinkSentence(buffer, kAlmanacSentenceFormat, kPcLinkAlm, values);
}

int SendAlmanac(PcLinkState& state) {
  // Both passes work on this one copy, so the announced total matches the sentences numbered
  // later.
  AlmanacRecords records{};
  int total = 0;
  for (int prn = 1; prn <= kAlmanacRecordCount; ++prn) {
    AlmanacStore::Get(records[prn - 1], prn);
    if (HasAlmanac(records[prn - 1])) ++total;
  }
  char sentence[kPcLinkSentenceBytes + 1];
  int number = 0;
  for (int prn = 1; prn <= kAlmanacRecordCount; ++prn) {
    if (!HasAlmanac(records[prn - 1])) continue;
    const size_t length = FormatAlmanacSentence(records[prn - 1], prn, total, ++number, sentence);
    if (PcLinkSendSentence(sentence, length, state, true) == 0) break;
  }
  return kPcLinkNoReply;
}

}  // namespace ostrel
