// Writers of the receiver's data frames, for the tests and the receiver
// emulator (header-only, beside receiver_frames.h). Written from the frame
// layouts alone; they share no code with the program's decoders:
//  - "$GPALM" almanac sentences from the raw hexadecimal fields;
//  - the binary ephemeris (SNV), SBAS message (SNW) and ionosphere (ION)
//    responses from big-endian fields at their wire offsets (counted from the
//    first data byte, right after the header's comma);
//  - the text responses "$PKVRR,SBA,DAT,...", "$PKVRR,OBI,..." and
//    "$PKVRR,A2D,...".
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "desktop/gnss/receiver_frames.h"

namespace ostrel::receiver_frames {

// A zero-filled binary data block with big-endian writers at wire offsets.
class WireData {
 public:
  explicit WireData(size_t size) : bytes_(size, '\0') {}

  void Put(size_t offset, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) {
      size_t at = offset + static_cast<size_t>(i);
      if (at < bytes_.size()) bytes_[at] = static_cast<char>((value >> (8 * (width - 1 - i))) & 0xFF);
    }
  }
  void PutF64(size_t offset, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Put(offset, bits, 8);
  }
  void PutF32(size_t offset, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Put(offset, bits, 4);
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// ---- "$GPALM" -------------------------------------------------------------

// The raw fields of one almanac sentence, as the GPS navigation message
// carries them (two's complement where signed).
struct AlmanacFields {
  int total = 1;
  int number = 1;
  int prn = 1;
  int week = 2300;
  uint32_t health = 0;
  uint32_t eccentricity = 0x1000;    // x 2^-21
  uint32_t referenceTime = 0x90;     // x 4096 s
  uint32_t inclination = 0x0800;     // 16-bit, x 2^-19 + 0.3 semicircles
  uint32_t ascensionRate = 0xFD44;   // 16-bit, x 2^-38 semicircles/s
  uint32_t rootA = 0xA10D00;         // x 2^-11
  uint32_t perigee = 0x100000;       // 24-bit, x 2^-23 semicircles
  uint32_t ascendingNode = 0x200000; // 24-bit, x 2^-23 semicircles
  uint32_t meanAnomaly = 0x300000;   // 24-bit, x 2^-23 semicircles
  uint32_t clockBias = 0x010;
  uint32_t clockDrift = 0x001;
};

inline std::string AlmanacBody(const AlmanacFields& a) {
  return Format("GPALM,%d,%d,%02d,%04d,%02X,%04X,%02X,%04X,%04X,", a.total, a.number, a.prn, a.week, a.health,
                a.eccentricity, a.referenceTime, a.inclination, a.ascensionRate) +
         Format("%06X,%06X,%06X,%06X,%03X,%03X", a.rootA, a.perigee, a.ascendingNode, a.meanAnomaly, a.clockBias,
                a.clockDrift);
}

inline std::string Alm(const AlmanacFields& a, Hex hex = Hex::kUpper) { return Sentence(AlmanacBody(a), hex); }

// ---- "$PKVRR,SNV" ----------------------------------------------------------

inline constexpr size_t kSnvDataBytes = 130;

// An ephemeris response with a few named fields; everything else is left to
// the caller through data. Wire offsets: week 0 (u16), issue 32 (u16),
// root of the semi-major axis 54 (f64), reference time 62 (i32), health 125
// (u8), satellite number minus 1 at 128 (u8).
struct EphemerisFields {
  int prn = 5;
  uint16_t week = 2300;
  uint16_t issue = 77;
  double rootA = 5153.7;
  int32_t referenceTime = kHalfWeek;
  uint8_t health = 0;
};

inline WireData EphemerisData(const EphemerisFields& e) {
  WireData d(kSnvDataBytes);
  d.Put(0, e.week, 2);
  d.Put(32, e.issue, 2);
  d.PutF64(54, e.rootA);
  d.Put(62, static_cast<uint32_t>(e.referenceTime), 4);
  d.Put(125, e.health, 1);
  d.Put(128, static_cast<uint8_t>(e.prn - 1), 1);
  return d;
}

inline std::string Snv(const WireData& d) { return BinaryFrame("SNV", d.bytes()); }
inline std::string Snv(const EphemerisFields& e) { return Snv(EphemerisData(e)); }

// ---- "$PKVRR,SNW" ----------------------------------------------------------

inline constexpr size_t kSnwDataBytes = 68;

// An SBAS message response. Wire offsets: two bytes at 0, u32 at 2, three f64
// at 6, 14 and 22, six f32 at 30 to 50, u32 at 54 and 58, u32 time at 62,
// week byte at 66, SBAS slot (from 0) at 67.
struct SbasMessageFields {
  uint8_t first = 0x12;
  uint8_t second = 0x34;
  uint32_t word2 = 0xA1B2C3D4;
  double values[3] = {1.5, -2.25, 1.0e6};
  float smallValues[6] = {0.5f, 1.5f, -3.0f, 4.25f, 100.0f, -0.125f};
  uint32_t word54 = 0x01020304;
  uint32_t word58 = 0x05060708;
  uint32_t time = 0x00054321;
  uint8_t weekByte = 0x10;
  uint8_t slot = 3;
};

inline WireData SbasMessageData(const SbasMessageFields& s) {
  WireData d(kSnwDataBytes);
  d.Put(0, s.first, 1);
  d.Put(1, s.second, 1);
  d.Put(2, s.word2, 4);
  for (size_t i = 0; i < 3; ++i) d.PutF64(6 + 8 * i, s.values[i]);
  for (size_t i = 0; i < 6; ++i) d.PutF32(30 + 4 * i, s.smallValues[i]);
  d.Put(54, s.word54, 4);
  d.Put(58, s.word58, 4);
  d.Put(62, s.time, 4);
  d.Put(66, s.weekByte, 1);
  d.Put(67, s.slot, 1);
  return d;
}

inline std::string Snw(const SbasMessageFields& s) { return BinaryFrame("SNW", SbasMessageData(s).bytes()); }

// ---- "$PKVRR,ION" ----------------------------------------------------------

inline constexpr size_t kIonDataBytes = 74;

// The ionosphere block is opaque to the writer: data is padded or cut to 74.
inline std::string Ion(std::string data) { return BinaryFrame("ION", std::move(data)); }

// ---- text responses --------------------------------------------------------

// "$PKVRR,SBA,DAT,<text>".
inline std::string SbaData(std::string_view text, Hex hex = Hex::kUpper) {
  return Sentence("PKVRR,SBA,DAT," + std::string(text), hex);
}

// "$PKVRR,OBI,<hhmmss.ss>,<value>": a time of day and the indicator value.
inline std::string Obi(std::string_view timeOfDay, std::string_view value, Hex hex = Hex::kUpper) {
  return Sentence("PKVRR,OBI," + std::string(timeOfDay) + "," + std::string(value), hex);
}

// "$PKVRR,A2D,<d>,<d>": two single digits.
inline std::string A2d(char first, char second, Hex hex = Hex::kUpper) {
  return Sentence("PKVRR,A2D," + std::string(1, first) + "," + std::string(1, second), hex);
}

}  // namespace ostrel::receiver_frames
