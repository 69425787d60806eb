// The raw-data file records: header checks, the bit packing (against
// RTKLIB's bit routines), epoch records read back by the fixture reader,
// comments and site comments.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "gis/raw/raw_records.h"
#include "tests/support/raw_file_dump.h"

// RTKLIB's bit routines (librtklib ships no header). The library refers to
// three functions of its applications, given here.
extern "C" {
// The extern "C" block is written by hand, and C linkage carries no parameter types, so the linker
// accepts a wrong signature without a word. Whoever changes a declaration has to compare it with
// RTKLIB's own.
struct RtkTime {
  long time;
  double sec;
};
unsigned int getbitu(const unsigned char* buff, int pos, int len);
int getbits(const unsigned char* buff, int pos, int len);
void setbitu(unsigned char* buff, int pos, int len, unsigned int data);
void setbits(unsigned char* buff, int pos, int len, int data);
// These three bodies only satisfy the linker. No test here depends on what they do.
int showmsg(const char*, ...) { return 0; }
void settspan(RtkTime, RtkTime) {}
void settime(RtkTime) {}
}

namespace ostrel::testing {
namespace {

// Takes the length from the caller, so zero bytes inside a record stay in the string instead of
// ending it.
std::string AsString(const void* bytes, size_t n) { return std::string(static_cast<const char*>(bytes), n); }

// The sum takes the tag and the two length bytes as signed chars. For "VFIL" and 90 it is
// 86+70+73+76+90 = 395 (0x18B), and 0xCACA - 0x18B = 0xC93F. For "EFIL" and 130 it is 288-126 =
// 162 (0xA2), which gives 0xCA28. Unsigned bytes would give the same check in the first row and a
// different one in the second, so the rows with a length byte of 0x80 or more decide.
TEST(RawRecordsTest, HeaderChecksCountBytesAbove127AsNegative) {
  struct Case {
    const char* tag;
    uint16_t length;
    uint16_t check;
  };
  const Case cases[] = {
      {"VFIL", 90, 0xC93F},   // the header record
      {"EFIL", 130, 0xCA28},  // 0x82 counts -126
      {"VFIL", 132, 0xCA15},  // an epoch of 4 satellites (0x84)
      {"VFIL", 362, 0xC92E},  // an epoch of 14 satellites
  };
  for (const Case& c : cases) {
    RawRecordHeader header;
    BuildRawRecordHeader(c.tag, c.length, header);
    // Reads the struct through its bytes to pin the layout on file: tag at 0 to 3, length at 4 and
    // 5, check at 6 and 7, low byte first whatever the host's byte order.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&header);
    EXPECT_EQ(RawHeaderChecksum(bytes), c.check) << c.tag << " " << c.length;
    EXPECT_EQ(bytes[6] | bytes[7] << 8, c.check) << "stored little-endian";
    EXPECT_EQ(bytes[4] | bytes[5] << 8, c.length);
  }
}

// Both buffers start with the same random bytes, not zeros, so a write that clears or sets a
// neighbouring bit shows up. The seed is fixed, which makes a failing round repeat on the next
// run.
TEST(RawRecordsTest, PutBitsAgreesWithRtklib) {
  std::mt19937 random(39);
  std::vector<uint8_t> ours(64), theirs(64);
  for (size_t i = 0; i < ours.size(); ++i) ours[i] = theirs[i] = uint8_t(random());
  for (int round = 0; round < 20000; ++round) {
    const int width = int(random() % 32) + 1;
    // Half the fields straddle a 32-bit window.
    uint32_t offset = uint32_t(random() % (8 * 48));
    // Places the field so that 1 to width of its bits lie before the next 32-bit boundary. With
    // width 10, an offset of 40 and a remainder of 3 the new offset is 32+32-3-1 = 60: four bits
    // before bit 64 and six after. The largest offset stays 383, so even a 32-bit field ends
    // inside the 64 bytes.
    if (round % 2 == 0) offset = (offset / 32) * 32 + 32 - uint32_t(random() % uint32_t(width)) - 1;
    const uint32_t value = uint32_t(random());
    // The negative values run from -2^(width-1) to -1, the whole negative range of the field. With
    // width 5 and a remainder of 7 the value is -8, and a width of 1 leaves only -1.
    if (round % 3 == 0) {
      // A negative value in two's complement.
      const int negative = -int(value % (1u << (width - 1))) - 1;
      PutBits(ours.data(), offset, width, uint32_t(negative));
      setbits(theirs.data(), int(offset), width, negative);
      ASSERT_EQ(getbits(ours.data(), int(offset), width), negative) << round;
    } else {
      // The value goes in with all its 32 bits, so PutBits has to drop those above the width
      // itself.
      PutBits(ours.data(), offset, width, value);
      setbitu(theirs.data(), int(offset), width, value);
      // Width 32 is taken apart because shifting a 32-bit value by 32 is undefined in C++.
      const uint32_t low = width == 32 ? value : value & ((1u << width) - 1);
      ASSERT_EQ(getbitu(ours.data(), int(offset), width), low) << round;
    }
    // Compares the whole buffers, not just the field, and so covers the bits on both sides of it.
    // The buffers carry over from round to round, so a difference must stop the test at once.
    ASSERT_EQ(ours, theirs) << "round " << round << " offset " << offset << " width " << width;
  }
}

// Seventeen ones from bit 3 fill five bits of the first byte, eight of the second and four of the
// third, hence 1F FF F0 and a new position of 20. The word sum adds 0xFFFF and 0x0002 to 0x10001
// and keeps 0x0001.
TEST(RawRecordsTest, AppendBitsMovesOnAndWordSumReadsBigEndianWords) {
  uint8_t buffer[16] = {};
  uint32_t at = 3;
  AppendBits(buffer, at, 0x1FFFF, 17);
  EXPECT_EQ(at, 20u);
  EXPECT_EQ(buffer[0], 0x1F);
  EXPECT_EQ(buffer[1], 0xFF);
  EXPECT_EQ(buffer[2], 0xF0);
  const uint8_t words[] = {0xFF, 0xFF, 0x00, 0x02, 0x12, 0x34, 0x56};
  EXPECT_EQ(WordSum16(words, 0, 4), 0x0001) << "modulo 65536";
  EXPECT_EQ(WordSum16(words, 4, 3), 0x1234) << "an odd byte is no word";
}

TEST(RawRecordsTest, RoundingAndSplittingHandleEveryValue) {
  double whole = 0.0;
  EXPECT_DOUBLE_EQ(SplitWholeAndFraction(3.25, whole), 0.25);
  EXPECT_DOUBLE_EQ(whole, 3.0);
  EXPECT_EQ(RoundHalfAway(2.5), 3);
  EXPECT_EQ(RoundHalfAway(-2.5), -3);
  EXPECT_EQ(RoundHalfAway(-2.49), -2);
  EXPECT_EQ(RoundHalfAway(std::nan("")), 0);
  // The bound is loose on purpose of the check: it asks for a huge result of the right sign, not
  // for one exact limit. A plain cast of 1e300 to an integer would be undefined.
  EXPECT_GT(RoundHalfAway(1e300), int64_t{1} << 61) << "saturates";
  EXPECT_LT(RoundHalfAway(-1e300), -(int64_t{1} << 61));
  uint8_t out[8] = {};
  size_t at = 1;
  const uint8_t bytes[] = {1, 2, 3};
  // The last argument reverses the bytes: 1, 2, 3 land as 3, 2, 1 at positions 1 to 3. The zeros
  // at 0 and 4 show that nothing is written outside them.
  AppendBytes(out, at, bytes, 3, true);
  EXPECT_EQ(at, 4u);
  EXPECT_EQ(AsString(out, 5), AsString("\0\3\2\1\0", 5));
}

// Fills every measurement slot whatever the count, and gives each slot its own values, so a packer
// that mixes up satellites or fields is caught. Some members carry other quantities than their
// names say: range holds the Doppler count and doppler the smoothing correction.
ReceiverMeasurementEpoch MakeEpoch(int count) {
  ReceiverMeasurementEpoch e{};
  e.newData = 1;
  e.count = int16_t(count);
  e.week = 1250;
  e.seconds = 302400;
  for (int i = 0; i < kEpochMeasurements; ++i) {
    e.satellite[i] = uint8_t(i + 3);
    e.channel[i] = uint8_t(i + 1);
    e.status[i] = uint8_t(0xA0 + i);
    e.code[i] = 2.1e7 + 1000.125 * i;
    e.range[i] = -2345.0 * (i + 1);  // Doppler count
    e.signal[i] = uint8_t(40 + i);
    e.carrier[i] = 1.05e8 + 0.5 * i;
    e.doppler[i] = -0.37f * float(i);  // smoothing correction
    e.dopplerHigh[i] = uint16_t(i * 7);
  }
  EpochPositionCopy& p = e.position;
  p.milliseconds = 302400500;
  std::memcpy(p.tag, "SITE", 4);
  p.x = 4165469.214;
  p.y = 847894.506;
  p.z = -4728372.72;
  // The values array holds raw 32-bit patterns, so floats go in by bit_cast. A plain conversion
  // would store the number as an integer instead.
  p.values[0] = std::bit_cast<uint32_t>(-12345.4f);  // clock offset
  p.values[1] = std::bit_cast<uint32_t>(1.234f);      // velocities
  p.values[2] = std::bit_cast<uint32_t>(-0.456f);
  p.values[3] = std::bit_cast<uint32_t>(0.004f);
  p.positionValue = 2;
  return e;
}

RawFileDump DumpRecord(const uint8_t* record, size_t length) { return RawFileDump::Parse(AsString(record, length)); }

// The bit count grows evenly with the satellites but the payload does not, since it is rounded up:
// three more satellites from 1 to 4 add 70 bytes, one more from 13 to 14 adds 22. The table
// therefore gives whole lengths.
TEST(RawRecordsTest, EpochBitsAndLengthsFollowTheSatelliteCount) {
  struct Case {
    int count;
    size_t payload;
  };
  for (const Case& c : {Case{1, 62}, Case{4, 132}, Case{13, 340}, Case{14, 362}}) {
    ReceiverMeasurementEpoch e = MakeEpoch(c.count);
    uint8_t bits[kEpochPackRoom] = {};
    EXPECT_EQ(PackEpochBits(bits, e), uint32_t(kEpochFixedBits + kEpochSatelliteBits * c.count));
    // Left uninitialised, so the padding check below can pass only if the builder writes the
    // padding itself.
    uint8_t record[kMostEpochRecordBytes];
    ASSERT_EQ(BuildVfilEpoch(e, record), kRawRecordHeaderBytes + c.payload) << c.count;
    RawFileDump dump = DumpRecord(record, kRawRecordHeaderBytes + c.payload);
    ASSERT_TRUE(dump.complete) << dump.error;
    EXPECT_EQ(dump.records[0].epoch.count, c.count);
    EXPECT_TRUE(dump.records[0].epoch.paddingZero);
  }
  uint8_t record[kMostEpochRecordBytes];
  // A count of 0 or above 14 yields length 0, which callers must take as "no record".
  EXPECT_EQ(BuildVfilEpoch(MakeEpoch(0), record), 0u);
  EXPECT_EQ(BuildVfilEpoch(MakeEpoch(15), record), 0u);
}

TEST(RawRecordsTest, EveryEpochFieldReadsBack) {
  ReceiverMeasurementEpoch e = MakeEpoch(14);
  uint8_t record[kMostEpochRecordBytes];
  const size_t length = BuildVfilEpoch(e, record);
  RawFileDump dump = DumpRecord(record, length);
  ASSERT_TRUE(dump.complete) << dump.error;
  const DumpedEpoch& d = dump.records[0].epoch;
  EXPECT_EQ(d.kind, 9);
  EXPECT_EQ(d.format, 14);
  ASSERT_EQ(d.satellites.size(), 14u);
  for (int i = 0; i < 14; ++i) {
    const DumpedEpochSatellite& s = d.satellites[size_t(i)];
    EXPECT_EQ(s.prn, i + 3);
    EXPECT_EQ(s.channel, i + 1);
    EXPECT_EQ(s.warning, 0xA0 + i);
    EXPECT_EQ(s.range, e.code[i]) << "the raw range's bits whole";
    // Truncation goes toward zero: the first satellite's -2345 x 0.1 = -234.5 is stored as -234,
    // where rounding would give -235.
    EXPECT_EQ(s.doppler, int64_t(e.range[i] * 0.1)) << "Doppler count x 0.1, truncated";
    EXPECT_EQ(s.snr, 40 + i);
    EXPECT_EQ(s.sign, 0);
    // The phase is split into whole cycles and a fraction in 1/2000 cycle. Satellite 3 has
    // 105000001.5 cycles, so 105000001 and 1000.
    EXPECT_EQ(s.wholeCycles, 105000000 + i / 2);
    EXPECT_EQ(s.fraction, i % 2 == 0 ? 0 : 1000);
    EXPECT_EQ(s.spare, 0);
    // The smoothing correction is kept in hundredths and rounded, unlike the Doppler above.
    // RoundHalfAway has its own test, so it can serve here for the expected value.
    EXPECT_EQ(s.smoothing, RoundHalfAway(-0.37f * float(i) * 100.0));
    EXPECT_EQ(s.smoothingCount, i * 7);
  }
  EXPECT_EQ(d.milliseconds, 302400500u);
  EXPECT_EQ(d.week, 1250);
  EXPECT_EQ(d.site, "SITE");
  // Coordinates are stored in hundredths and rounded: 847894.506 becomes 84789451. Velocities
  // follow the same rule, so -0.456 gives -46 and 0.004 gives 0.
  EXPECT_EQ(d.x, 416546921);
  EXPECT_EQ(d.y, 84789451);
  EXPECT_EQ(d.z, -472837272);
  EXPECT_EQ(d.vx, 123);
  EXPECT_EQ(d.vy, -46);
  EXPECT_EQ(d.vz, 0);
  EXPECT_EQ(d.clock, -12345);
  EXPECT_EQ(d.pdop, 2);
}

// Fields narrower than their source keep the low bits: 40 is 101000 in binary and leaves 01000 =
// 8, and week 2300 - 2048 = 252. A phase of -3.25 is stored as sign 1, 3 cycles and 0.25 x 2000 =
// 500.
TEST(RawRecordsTest, NegativePhaseHasItsSignApartAndFieldsKeepTheirLowBits) {
  ReceiverMeasurementEpoch e = MakeEpoch(4);
  e.carrier[0] = -3.25;
  e.satellite[1] = 40;                     // 5 bits: 8
  e.range[1] = (double(1 << 25) + 5) * 10;  // 25 bits: 5
  e.week = 2300;                           // 11 bits: 252
  e.channel[2] = 0xFE;                     // a signed byte: -2
  e.carrier[3] = 0.99999;                  // the fraction rounds to 2000
  uint8_t record[kMostEpochRecordBytes];
  RawFileDump dump = DumpRecord(record, BuildVfilEpoch(e, record));
  ASSERT_TRUE(dump.complete) << dump.error;
  const DumpedEpoch& d = dump.records[0].epoch;
  EXPECT_EQ(d.satellites[0].sign, 1);
  EXPECT_EQ(d.satellites[0].wholeCycles, 3);
  EXPECT_EQ(d.satellites[0].fraction, 500);
  EXPECT_EQ(d.satellites[1].prn, 8);
  EXPECT_EQ(d.satellites[1].doppler, 5);
  EXPECT_EQ(d.week, 252);
  EXPECT_EQ(d.satellites[2].channel, -2);
  EXPECT_EQ(d.satellites[3].wholeCycles, 0);
  // 0.99999 x 2000 rounds up to 2000 and is not carried into the whole cycles, so a reader must
  // accept 2000 as a fraction.
  EXPECT_EQ(d.satellites[3].fraction, 2000);
}

// Converting NaN, infinity or an oversized double to an integer is undefined in C++, so the packer
// has to catch them first. The test asks for a record that still decodes and pins one value only:
// a NaN phase gives 0 cycles.
TEST(RawRecordsTest, ReceiverValuesOutOfRangePackWithoutFault) {
  ReceiverMeasurementEpoch e = MakeEpoch(5);
  e.carrier[0] = std::nan("");
  e.carrier[1] = -1e300;
  e.range[2] = std::numeric_limits<double>::infinity();
  e.doppler[3] = std::numeric_limits<float>::quiet_NaN();
  e.position.x = 1e200;
  e.position.values[0] = std::bit_cast<uint32_t>(std::numeric_limits<float>::infinity());
  uint8_t record[kMostEpochRecordBytes];
  RawFileDump dump = DumpRecord(record, BuildVfilEpoch(e, record));
  ASSERT_TRUE(dump.complete) << dump.error;
  EXPECT_EQ(dump.records[0].epoch.satellites[0].wholeCycles, 0);
}

TEST(RawRecordsTest, HeaderRecordHoldsItsTexts) {
  VfilHeaderRecord header;
  // The 98 bytes are the 8-byte record header and a payload of 90, the length used in the first
  // checksum case.
  ASSERT_EQ(BuildVfilHeader(2300, "1.44", "A_VERY_LONG_SITE_NAME_HERE", header), 98u);
  RawFileDump dump = RawFileDump::Parse(AsString(&header, sizeof header));
  ASSERT_TRUE(dump.complete) << dump.error;
  const DumpedRawHeader& h = dump.records[0].header;
  EXPECT_EQ(h.label, "Version:");
  EXPECT_EQ(h.format, 3);
  EXPECT_EQ(h.model, "KELVRAN3");
  EXPECT_EQ(h.unknown, "UNKNOWN");
  EXPECT_EQ(h.version, "1.44");
  EXPECT_EQ(h.one, 1);
  EXPECT_EQ(h.week, 2300u);
  EXPECT_EQ(h.siteFlag, 1);
  EXPECT_EQ(h.site, "A_VERY_LONG_SITE_NAM") << "at most 20 characters";
}

TEST(RawRecordsTest, CommentsArePaddedToWholeWordsAndSummed) {
  uint8_t record[kMostDrcRecordBytes];
  // The time line has 16 characters: an odd text gets one NUL, an even none.
  for (const std::string& text : {std::string("%FTR=0,0001,\r\n"), std::string("odd")}) {
    // The even text of 14 characters gives 4+1+16+14+2 = 37 bytes; "odd" gives 4+1+16+3+1+2 = 27
    // with its NUL.
    const size_t length = BuildDrcRecord(record, text, 302400.5, sizeof record);
    const bool odd = text.size() % 2 == 1;
    ASSERT_EQ(length, 4 + 1 + 16 + text.size() + (odd ? 1 : 0) + 2) << text;
    RawFileDump dump = RawFileDump::Parse(AsString(record, length));
    ASSERT_TRUE(dump.complete) << dump.error;
    const DumpedComment& c = dump.records[0].comment;
    EXPECT_EQ(c.timeLine, "302400.5000000\r\n");
    EXPECT_EQ(c.text, text);
    EXPECT_EQ(c.padded, odd);
  }
  // The time line keeps its 16 characters even for 1.0, so 232 characters make 4+1+16+232+2 = 255
  // bytes. With 234 it would be 257, and the builder returns 0 rather than cut the text.
  EXPECT_EQ(BuildDrcRecord(record, std::string(232, 'x'), 1.0, sizeof record), 255u);
  EXPECT_EQ(BuildDrcRecord(record, std::string(234, 'x'), 1.0, sizeof record), 0u) << "over 256 bytes";
  EXPECT_EQ(BuildDrcRecord(record, "x", 1.0, 20), 0u) << "over the capacity";
}

// The height type picks the place in the %ANT line: type 1 fills the first number, type 2 the
// third, and type 7 leaves all at zero. The second number is 0.096 at a height of 1.5 but 0.000 at
// 0.05. The %INB line appears only when its flag is set.
TEST(RawRecordsTest, SiteCommentLinesByAntennaHeightType) {
  struct Case {
    int16_t type;
    double height;
    bool inb;
    const char* text;
  };
  const Case cases[] = {
      {1, 1.5, false, "%FTR=1,A12,Pole\r\n%ANT=001.500,0.096,000.000,,\r\n"},
      {1, 0.05, false, "%FTR=1,A12,Pole\r\n%ANT=000.050,0.000,000.000,,\r\n"},
      {2, 2.125, true, "%FTR=1,A12,Pole\r\n%INB=A12\r\n%ANT=000.000,0.000,002.125,,\r\n"},
      {7, 2.0, false, "%FTR=1,A12,Pole\r\n%ANT=000.000,0.000,000.000,,\r\n"},
  };
  for (const Case& c : cases) {
    char text[256];
    const size_t length = BuildSiteCommentText(1, "A12", c.inb, {c.type, c.height, "Pole"}, text, sizeof text);
    // Builds the string from the returned length, so a wrong length fails the test even if the
    // characters are right.
    EXPECT_EQ(std::string(text, length), c.text);
  }
  char text[256];
  EXPECT_EQ(std::string(text, BuildSiteCommentText(0, "????", false, {2, 0.0, ""}, text, sizeof text)),
            "%FTR=0,????,\r\n%ANT=000.000,0.000,000.000,,\r\n")
      << "no description";
}

// The settings are shared by the whole process, so the test starts from the factory values and
// puts them back for the tests that follow.
TEST(RawRecordsTest, SiteCommentFromTheSettingsOrNoneWhenTooLong) {
  ResetSettingsToFactory();
  WriteSetting(setting::AntennaHeightType, int16_t(2));
  WriteSetting(setting::AntennaHeight, 1.75);
  WriteSettingText(setting::SurveySiteDescription, "Bridge");
  uint8_t record[kMostDrcRecordBytes];
  const size_t length = BuildSiteComment(1000.25, 0, "0007", false, record);
  RawFileDump dump = RawFileDump::Parse(AsString(record, length));
  ASSERT_TRUE(dump.complete) << dump.error;
  EXPECT_EQ(dump.records[0].comment.text, "%FTR=0,0007,Bridge\r\n%ANT=000.000,0.000,001.750,,\r\n");
  EXPECT_DOUBLE_EQ(dump.records[0].comment.time, 1000.25);
  // A height that prints 200 characters makes the comment too long.
  WriteSetting(setting::AntennaHeight, 1e200);
  EXPECT_EQ(BuildSiteComment(1000.25, 0, "0007", true, record), 0u);
  ResetSettingsToFactory();
}

}  // namespace
}  // namespace ostrel::testing
