// The records of a raw-data file, the receiver's measurements kept for
// post-processing software. A raw-data file is a plain sequence of:
//  - "VFIL" and "EFIL" records: an 8-byte header (tag, payload length and a
//    check over the header) in front of a payload. The "VFIL" header record
//    names the receiver, the program version, the GPS week and the site; a
//    "VFIL" epoch record is one receiver epoch packed into a bit string; an
//    "EFIL" record carries a satellite's broadcast ephemeris or an SBAS
//    record;
//  - "DRC " comment records: a time line and a comment (sites, occupation
//    kinds, antenna heights), with a sum over their text;
//  - receiver blocks: a 4-character tag ("SBAS", "IREC") and the block's
//    bytes as the receiver sent them, with no header and no check.
// Numbers in record headers and in the copied structures are little-endian,
// bit-packed fields are most significant bit first, and the sums of the
// epoch, the ephemeris block and the comment are over big-endian 16-bit
// words. The session that decides when each record is written is
// raw_recording.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "comm/receiver/state/receiver_measurement_epoch.h"
#include "navigation/almanac/ephemeris_store.h"

namespace ostrel {

inline constexpr size_t kRawRecordHeaderBytes = 8;
inline constexpr uint16_t kRawHeaderCheckBase = 0xCACA;

inline constexpr size_t kVfilHeaderPayloadBytes = 90;
inline constexpr size_t kVfilHeaderRecordBytes = kRawRecordHeaderBytes + kVfilHeaderPayloadBytes;

inline constexpr int kRawEpochKind = 9;
inline constexpr int kRawEpochFormat = 14;
inline constexpr int kFewestRecordedSatellites = 4;
// Bits of an epoch before its padding: the epoch fields and one group per
// satellite.
inline constexpr int kEpochFixedBits = 286;
inline constexpr int kEpochSatelliteBits = 185;
// The longest bit string (14 satellites, padded, with its check) and the
// buffer it is packed into: PutBits may touch 8 bytes past the last field.
inline constexpr size_t kMostEpochPayloadBytes = 362;
inline constexpr size_t kEpochPackRoom = kMostEpochPayloadBytes + 8;
inline constexpr size_t kMostEpochRecordBytes = kRawRecordHeaderBytes + kMostEpochPayloadBytes;

inline constexpr size_t kEphemerisBlockBytes = 132;
inline constexpr size_t kEfilDataBytes = 128;
inline constexpr size_t kEfilPayloadBytes = 130;
inline constexpr size_t kEfilRecordBytes = kRawRecordHeaderBytes + kEfilPayloadBytes;

inline constexpr size_t kMostDrcRecordBytes = 256;

// The record header. Its check is over the 6 bytes before it.
struct RawRecordHeader {
  char tag[4];
  uint8_t length[2];  // u16 LE: payload bytes after the header
  uint8_t check[2];   // u16 LE: (0xCACA - sum of the 6 bytes as signed bytes) mod 65536
};
static_assert(sizeof(RawRecordHeader) == kRawRecordHeaderBytes);
static_assert(offsetof(RawRecordHeader, length) == 4);
static_assert(offsetof(RawRecordHeader, check) == 6);

// The "VFIL" header record.
struct VfilHeaderRecord {
  RawRecordHeader header;
  char versionLabel[10];  // "Version:" and two NULs
  uint8_t format;         // 3
  char receiverModel[10];  // "KELVRAN3"
  char unknownText[10];   // "UNKNOWN"
  char programVersion[10];  // at most 9 characters
  uint8_t one[2];           // u16 LE 1
  uint8_t week[4];          // u32 LE GPS week
  uint8_t siteFlag;         // 1
  char site[42];            // at most 20 characters
};
static_assert(sizeof(VfilHeaderRecord) == kVfilHeaderRecordBytes);
static_assert(offsetof(VfilHeaderRecord, versionLabel) == 8);
static_assert(offsetof(VfilHeaderRecord, format) == 18);
static_assert(offsetof(VfilHeaderRecord, receiverModel) == 19);
static_assert(offsetof(VfilHeaderRecord, unknownText) == 29);
static_assert(offsetof(VfilHeaderRecord, programVersion) == 39);
static_assert(offsetof(VfilHeaderRecord, one) == 49);
static_assert(offsetof(VfilHeaderRecord, week) == 51);
static_assert(offsetof(VfilHeaderRecord, siteFlag) == 55);
static_assert(offsetof(VfilHeaderRecord, site) == 56);

// The receiver's broadcast-ephemeris block, every number little-endian.
struct EphemerisBlock {
  uint8_t week[2];           // i16
  uint8_t subframeTime[4];   // i32 time of week of the subframe data
  uint8_t groupDelay[4];     // f32 Tgd
  uint8_t clockIssue[4];     // i32
  uint8_t clockTime[4];      // i32 toc
  uint8_t af2[4];            // f32
  uint8_t af1[4];            // f32
  uint8_t af0[4];            // f32
  uint8_t ephemerisIssue[4];  // i32
  uint8_t deltaN[4];         // f32
  uint8_t m0[8];             // f64
  uint8_t eccentricity[8];   // f64
  uint8_t rootA[8];          // f64
  uint8_t ephemerisTime[4];  // i32 toe
  uint8_t cic[4], crc[4], cis[4], crs[4], cuc[4], cus[4];  // f32
  uint8_t omega0[8];         // f64
  uint8_t omega[8];          // f64, semicircles
  uint8_t i0[8];             // f64
  uint8_t omegaDot[4];       // f32
  uint8_t iDot[4];           // f32
  uint8_t accuracy[2];       // i16
  uint8_t health[2];         // i16
  uint8_t fitInterval[2];    // i16
  uint8_t satelliteIndex;    // satellite number - 1
  uint8_t reserved;
  uint8_t check[2];  // big-endian sum of the big-endian words of bytes 0..129
};
static_assert(sizeof(EphemerisBlock) == kEphemerisBlockBytes);
static_assert(offsetof(EphemerisBlock, subframeTime) == 2);
static_assert(offsetof(EphemerisBlock, groupDelay) == 6);
static_assert(offsetof(EphemerisBlock, clockIssue) == 10);
static_assert(offsetof(EphemerisBlock, clockTime) == 14);
static_assert(offsetof(EphemerisBlock, af2) == 18);
static_assert(offsetof(EphemerisBlock, af0) == 26);
static_assert(offsetof(EphemerisBlock, ephemerisIssue) == 30);
static_assert(offsetof(EphemerisBlock, deltaN) == 34);
static_assert(offsetof(EphemerisBlock, m0) == 38);
static_assert(offsetof(EphemerisBlock, eccentricity) == 46);
static_assert(offsetof(EphemerisBlock, rootA) == 54);
static_assert(offsetof(EphemerisBlock, ephemerisTime) == 62);
static_assert(offsetof(EphemerisBlock, cic) == 66);
static_assert(offsetof(EphemerisBlock, cus) == 86);
static_assert(offsetof(EphemerisBlock, omega0) == 90);
static_assert(offsetof(EphemerisBlock, omega) == 98);
static_assert(offsetof(EphemerisBlock, i0) == 106);
static_assert(offsetof(EphemerisBlock, omegaDot) == 114);
static_assert(offsetof(EphemerisBlock, iDot) == 118);
static_assert(offsetof(EphemerisBlock, accuracy) == 122);
static_assert(offsetof(EphemerisBlock, health) == 124);
static_assert(offsetof(EphemerisBlock, fitInterval) == 126);
static_assert(offsetof(EphemerisBlock, satelliteIndex) == 128);
static_assert(offsetof(EphemerisBlock, check) == 130);

// The "EFIL" record: a satellite and the first 128 bytes of its block (or
// an SBAS record).
struct EfilRecord {
  RawRecordHeader header;
  uint8_t zero;
  uint8_t satellite;
  uint8_t data[kEfilDataBytes];
};
static_assert(sizeof(EfilRecord) == kEfilRecordBytes);
static_assert(offsetof(EfilRecord, satellite) == 9);
static_assert(offsetof(EfilRecord, data) == 10);

// The values of an ephemeris block.
struct EphemerisBlockFields {
  int16_t week = 0;
  int32_t subframeTime = 0;
  float groupDelay = 0;
  int32_t clockIssue = 0;
  int32_t clockTime = 0;
  float af2 = 0, af1 = 0, af0 = 0;
  int32_t ephemerisIssue = 0;
  float deltaN = 0;
  double m0 = 0, eccentricity = 0, rootA = 0;
  int32_t ephemerisTime = 0;
  float cic = 0, crc = 0, cis = 0, crs = 0, cuc = 0, cus = 0;
  double omega0 = 0, omega = 0, i0 = 0;
  float omegaDot = 0, iDot = 0;
  int16_t accuracy = 0, health = 0, fitInterval = 0;
  int satellite = 0;  // 1..32
};

// The antenna values and site description of a site comment.
struct SiteCommentSettings {
  int16_t heightType = 0;  // 1 slant, 2 vertical
  double height = 0.0;     // metres
  std::string_view description;
};

// ---- record headers --------------------------------------------------------

uint16_t RawHeaderChecksum(const uint8_t* sixBytes);
void BuildRawRecordHeader(const char* tag, uint16_t length, RawRecordHeader& out);

// The "VFIL" header record: 98 bytes.
size_t BuildVfilHeader(uint32_t week, std::string_view version, std::string_view site, VfilHeaderRecord& out);

// ---- bit strings -----------------------------------------------------------

// Writes the low width bits (width 0..32) of value into buffer at bit
// offset, most significant bit first; the buffer's other bits are kept. The
// buffer must hold the bytes up to the field's last bit.
void PutBits(uint8_t* buffer, uint32_t offset, int width, uint32_t value);
// PutBits at offset, which then moves past the field.
void AppendBits(uint8_t* buffer, uint32_t& offset, uint32_t value, int width);
// The sum (mod 65536) of length / 2 big-endian words from buffer + start.
uint16_t WordSum16(const uint8_t* buffer, size_t start, size_t length);
// fraction = fmod(x, 1.0), whole = x - fraction.
double SplitWholeAndFraction(double x, double& whole);
// Copies n bytes to buffer + offset (in reverse order when reversed) and
// moves offset past them.
void AppendBytes(uint8_t* buffer, size_t& offset, const void* bytes, size_t n, bool reversed);
// Rounds half away from zero and truncates; NaN gives 0 and values beyond
// +-2^62 saturate, so any receiver value packs without overflow.
int64_t RoundHalfAway(double value);

// Packs the epoch's fields (count 1..14 satellites) into buffer (at least
// kEpochPackRoom bytes, zeroed); the number of bits, before padding.
uint32_t PackEpochBits(uint8_t* buffer, const ReceiverMeasurementEpoch& epoch);
// The "VFIL" epoch record: the header, the packed fields, zero bits up to a
// multiple of 16 and the word sum. out holds kMostEpochRecordBytes; the
// record's length, 0 for a satellite count outside 1..14.
size_t BuildVfilEpoch(const ReceiverMeasurementEpoch& epoch, uint8_t* out);

// ---- ephemerides -----------------------------------------------------------

// The block fields of an ephemeris store record of satellite prn: the issue
// of data gives both issues, accuracy and fit interval are 0.
EphemerisBlockFields EphemerisFieldsFromRecord(const EphemerisRecord& record, int prn);
void EncodeEphemerisBlock(const EphemerisBlockFields& fields, EphemerisBlock& out);
// The "EFIL" record: 138 bytes.
size_t BuildEfilRecord(int satellite, const uint8_t* data128, EfilRecord& out);

// ---- comments --------------------------------------------------------------

// "DRC ", the word count, the time line "%14.7lf\r\n" and text (one NUL
// when odd), and the word sum. The record's length, 0 when it would exceed
// capacity (or 256 bytes).
size_t BuildDrcRecord(uint8_t* buffer, std::string_view text, double time, size_t capacity);
// The comment text of a site occupation: "%FTR=", "%INB=" (with inb) and
// "%ANT=" lines.
size_t BuildSiteCommentText(int occupationKind, std::string_view siteId, bool inb, const SiteCommentSettings& site,
                            char* text, size_t capacity);
// The site comment record, the antenna and description taken from the
// settings; its length, 0 when it would exceed 256 bytes.
size_t BuildSiteComment(double time, int occupationKind, std::string_view siteId, bool inb,
                        uint8_t (&out)[kMostDrcRecordBytes]);

}  // namespace ostrel
