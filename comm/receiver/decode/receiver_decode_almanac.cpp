/*
 * Turns the text of an almanac sentence into the stored record of one satellite.
 * ReadAlmanacSentence walks the frame with one cursor, decimal fields first and then a table of
 * hexadecimal ones, and stops at the first missing field. BuildAlmanacRecord scales the raw
 * integers to radians, metres and seconds, and DecodeAlmanac stores the result under the PRN.
 * Build records from successfully read sentences, because the range check keeps a zero out of a
 * later division.
 */
#include "comm/receiver/decode/receiver_decode_almanac.h"

#include <cmath>

#include "comm/receiver/decode/receiver_decode_fields.h"
#include "comm/receiver/messages/receiver_field_readers.h"
#include "geodesy/datums/geodesy_constants.h"
#include "navigation/almanac/gps_prn.h"

namespace ostrel {
namespace {

// The value of pi of the GPS interface specification.
constexpr double kInclinationOffset = 0.3;  // semicircles
constexpr size_t kFirstFieldByte = 7;

// Reads the low bits of value as two's complement; bits must stay below 32 for the shifts. With 16
// bits, 0xFFFF gives 65535 - 65536 = -1.
double Signed(uint32_t value, int bits) {
  const uint32_t sign = 1u << (bits - 1);
  const auto full = static_cast<int64_t>(value & ((1u << bits) - 1));
  return static_cast<double>((value & sign) != 0 ? full - (int64_t(1) << bits) : full);
}

// A hexadecimal field of at most n digits, at least one.
bool HexField(SentenceCursor& c, int n, uint32_t& value) {
  // The parser moves the cursor through Out(), so an unmoved cursor means that no digit was read.
  const char* start = c.Position();
  value = ParseHex(start, n, c.Out());
  return c.Position() != start;
}

bool DigitField(SentenceCursor& c, int n, int& value) {
  const char* start = c.Position();
  value = static_cast<int>(ParseDigits(start, n, c.Out()));
  return c.Position() != start;
}

struct HexFieldRow {
  uint32_t AlmanacSentence::*field;
  int digits;
};

// The rows follow the sentence's order after the week: the reading loop takes one comma and one
// field per row, so a moved row would shift values into the wrong fields.
constexpr HexFieldRow kHexFields[] = {
    {&AlmanacSentence::health, 2},        {&AlmanacSentence::eccentricity, 4}, {&AlmanacSentence::referenceTime, 2},
    {&AlmanacSentence::inclination, 4},   {&AlmanacSentence::ascensionRate, 4}, {&AlmanacSentence::rootA, 6},
    {&AlmanacSentence::perigee, 6},       {&AlmanacSentence::ascendingNode, 6}, {&AlmanacSentence::meanAnomaly, 6},
};

// Both fields must be present, but their values are dropped.
bool ReadClockTerms(SentenceCursor& c) {
  uint32_t unused = 0;
  if (!c.Comma() || !HexField(c, 3, unused) || !c.Comma() || !HexField(c, 3, unused)) return false;
  return c.AtEnd();
}

bool AlmanacInRange(const AlmanacSentence& s) {
  return s.prn >= 1 && s.prn <= kLastGpsPrn && s.total >= 1 && s.total <= kLastGpsPrn && s.number >= 1 &&
         s.number <= kLastGpsPrn && s.rootA != 0;
}

}  // namespace

bool ReadAlmanacSentence(const ReceiverFrame& frame, AlmanacSentence& out) {
  out = {};
  SentenceCursor c(frame, kFirstFieldByte);
  int* digitFields[] = {&out.total, &out.number, &out.prn};
  for (int* field : digitFields) {
    if (!DigitField(c, 2, *field) || !c.Comma()) return false;
  }
  if (!DigitField(c, 4, out.week)) return false;
  for (const HexFieldRow& row : kHexFields) {
    if (!c.Comma() || !HexField(c, row.digits, out.*row.field)) return false;
  }
  return ReadClockTerms(c) && AlmanacInRange(out);
}

AlmanacRecord BuildAlmanacRecord(const AlmanacSentence& s) {
  AlmanacRecord r{};
  const double rate = Signed(s.ascensionRate, 16) * std::ldexp(1.0, -38);
  // The raw value is an offset from 0.3 semicircles: 0 gives 54 degrees, and 4096 adds 4096 / 2^19
  // = 0.0078125 semicircles, about 1.4 degrees.
  const double inclination = (Signed(s.inclination, 16) * std::ldexp(1.0, -19) + kInclinationOffset) * kGpsPi;
  const double rootA = s.rootA * std::ldexp(1.0, -11);
  const double a = rootA * rootA;
  r.rightAscensionRate = rate * kGpsPi - kEarthRotationRate;
  r.referenceTime = static_cast<float>(s.referenceTime * 4096.0);
  r.eccentricity = static_cast<float>(s.eccentricity * std::ldexp(1.0, -21));
  r.semiMajorAxis = static_cast<float>(a);
  r.meanAnomaly = static_cast<float>(Signed(s.meanAnomaly, 24) * std::ldexp(1.0, -23) * kGpsPi);
  r.sinInclination = static_cast<float>(std::sin(inclination));
  r.cosInclination = static_cast<float>(std::cos(inclination));
  r.ascendingNode = static_cast<float>(Signed(s.ascendingNode, 24) * std::ldexp(1.0, -23) * kGpsPi);
  r.perigeeArgument = static_cast<float>(Signed(s.perigee, 24) * std::ldexp(1.0, -23) * kGpsPi);
  // Uses the double a, not the rounded float in the record; a rootA of 0 would divide by zero.
  r.meanMotion = static_cast<float>(std::sqrt(kEarthGravitationalConstant / (a * a * a)));
  r.week = static_cast<int16_t>(s.week);
  r.health = static_cast<uint8_t>(s.health);
  return r;
}

void DecodeAlmanac(const AlmanacSentence& s) { AlmanacStore::Put(BuildAlmanacRecord(s), s.prn); }

}  // namespace ostrel
