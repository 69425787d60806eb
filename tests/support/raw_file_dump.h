// A reader of raw-data files for the tests, written from the record layouts
// alone; it shares no code with the program's recorder. It splits a file
// into its records, checks every check word and decodes every field:
//  - "VFIL"/"EFIL" record headers: tag, u16 LE payload length, u16 LE check
//    (0xCACA minus the six bytes before it, taken as signed bytes);
//  - the "VFIL" header record (payload 90) and "VFIL" epoch records (a bit
//    string, most significant bit first, padded to 16 bits, then the sum of
//    its big-endian words from byte 2);
//  - "EFIL" records (a zero byte, the satellite, 128 bytes of ephemeris block
//    or SBAS record; the block decoded little-endian);
//  - "DRC " comments (word count, time line and text, big-endian word sum);
//  - receiver blocks behind a 4-character tag, whose lengths the caller
//    knows (by default "IREC" 76 bytes and "SBAS" text up to "*hh").
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::testing {

struct DumpedRawHeader {
  std::string label;  // "Version:"
  int format = 0;
  std::string model;
  std::string unknown;
  std::string version;
  int one = 0;
  uint32_t week = 0;
  int siteFlag = 0;
  std::string site;
};

struct DumpedEpochSatellite {
  int prn = 0;
  int channel = 0;  // signed 6 bits
  int warning = 0;
  double range = 0.0;  // from its two 32-bit halves
  int64_t doppler = 0;  // signed 25 bits
  int snr = 0;
  int sign = 0;
  int64_t wholeCycles = 0;
  int fraction = 0;
  int spare = 0;
  int64_t smoothing = 0;  // signed 14 bits
  int smoothingCount = 0;
};

struct DumpedEpoch {
  int kind = 0;
  int format = 0;
  int count = 0;
  std::vector<DumpedEpochSatellite> satellites;
  uint32_t milliseconds = 0;
  int week = 0;
  std::string site;  // the 4 characters, first bits first
  int64_t x = 0, y = 0, z = 0;     // cm, signed 31 bits
  int64_t vx = 0, vy = 0, vz = 0;  // cm/s, signed 21 bits
  int64_t clock = 0;               // signed 22 bits
  int pdop = 0;
  size_t fieldBits = 0;  // bits before the padding
  bool paddingZero = false;
  uint16_t check = 0;
};

struct DumpedEphemeris {
  int week = 0;
  int32_t subframeTime = 0;
  float groupDelay = 0;
  int32_t clockIssue = 0, clockTime = 0;
  float af2 = 0, af1 = 0, af0 = 0;
  int32_t ephemerisIssue = 0;
  float deltaN = 0;
  double m0 = 0, eccentricity = 0, rootA = 0;
  int32_t ephemerisTime = 0;
  float cic = 0, crc = 0, cis = 0, crs = 0, cuc = 0, cus = 0;
  double omega0 = 0, omega = 0, i0 = 0;
  float omegaDot = 0, iDot = 0;
  int accuracy = 0, health = 0, fitInterval = 0;
};

struct DumpedEfil {
  int zero = 0;
  int satellite = 0;
  std::array<uint8_t, 128> data{};
  DumpedEphemeris ephemeris;  // data read as an ephemeris block
};

struct DumpedComment {
  int words = 0;
  std::string timeLine;  // "%14.7lf\r\n"
  double time = 0.0;
  std::string text;      // after the time line, without the padding byte
  bool padded = false;
};

struct DumpedBlock {
  std::string tag;
  std::vector<uint8_t> bytes;
};

enum class RawRecordKind { kHeader, kEpoch, kEfil, kComment, kBlock };

struct DumpedRawRecord {
  RawRecordKind kind = RawRecordKind::kHeader;
  size_t offset = 0;
  size_t length = 0;  // bytes of the whole record
  DumpedRawHeader header;
  DumpedEpoch epoch;
  DumpedEfil efil;
  DumpedComment comment;
  DumpedBlock block;
};

// The length of a receiver block after its tag, from the bytes that follow
// (available of them); 0 when the block is not all there, kUnknownRawBlock
// for a tag that names no block.
inline constexpr size_t kUnknownRawBlock = static_cast<size_t>(-1);
using RawBlockLength = std::function<size_t(std::string_view tag, const uint8_t* bytes, size_t available)>;
size_t DefaultRawBlockLength(std::string_view tag, const uint8_t* bytes, size_t available);

struct RawFileDump {
  std::vector<DumpedRawRecord> records;
  size_t used = 0;         // bytes of the complete records
  bool complete = false;   // every byte belongs to a complete, valid record
  bool damaged = false;    // a check failed, a length is wrong or a tag unknown
  bool truncated = false;  // the file ends inside a record (and nothing else is wrong)
  std::string error;

  static RawFileDump Parse(const std::string& bytes, const RawBlockLength& blockLength = DefaultRawBlockLength);

  size_t Count(RawRecordKind kind) const;
  std::vector<const DumpedRawRecord*> All(RawRecordKind kind) const;
};

// Reads width bits (1..32) at bit offset, most significant bit first.
uint32_t DumpGetBits(const uint8_t* bytes, size_t offset, int width);
// The same as a two's complement number of width bits.
int64_t DumpGetSignedBits(const uint8_t* bytes, size_t offset, int width);

}  // namespace ostrel::testing
