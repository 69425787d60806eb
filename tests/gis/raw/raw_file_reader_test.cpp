// The program's reader of raw-data files against the tests' own reader
// (written from the layouts alone) on a file of every record kind built
// with the recorder's builders: the same records and values, and for every
// cut and every flipped bit of it the same stop, for the same reason, at
// the same place.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gis/raw/raw_file_reader.h"
#include "tests/support/raw_file_agreement.h"
#include "tests/support/raw_file_bytes.h"

namespace ostrel::testing::raw_file_reader_test {
namespace {

// Half a week in milliseconds, 302400 seconds. Epochs take milliseconds of the week, while
// comments take seconds.
constexpr uint32_t kMs = 302400000;

// Values at the edges of their fields: a NaN and a negative code, negative
// and largest Doppler, phases of either sign, positions below zero.
std::vector<RawMeasurement> EdgeMeasurements() {
  // The first row has a fractional negative Doppler, so that truncation can be told from rounding
  // down: -1234.5 / 10 reads back as -123, not -124.
  return {{3, 21000123.456, 110000123.25, -1234.5, 45},
          {0, std::nan(""), -5.5, 167772150.0, 0},
          {31, -1e9, 268435455.9995, -167772160.0, 255},
          {19, 37000000.5, 0.0, 0.0, 41}};
}

// The order of the calls fixes the record indexes the tests use: header 0, comment 1, epochs 2 and
// 3, ephemerides 4 and 5, ionosphere 6, comment 7 and the SBAS text 8.
std::string EveryKindOfRecord() {
  RawFileBytes file(2300, "SITE ONE", "2.14");
  file.Comment(302399.5, "%FTR=0,BASE,the roof\r\n%ANT=1.5,0,1.4,,\r\n");
  // An epoch carries only the low 11 bits of the week, 2300 - 2048 = 252, whereas the header holds
  // 2300 in full.
  file.Epoch(kMs, 2300 & 0x7FF, EdgeMeasurements(), -4165469.12, 615620.0, -4784345.0);
  std::vector<RawMeasurement> fourteen;
  for (int i = 0; i < 14; ++i) fourteen.push_back({i + 1, 2.1e7 + 977.25 * i, -1.1e8 + i, 12345.0 * i, 30 + i});
  file.Epoch(kMs + 1000, 2300 & 0x7FF, fourteen);
  file.Ephemeris(SampleEphemeris(5));
  file.Ephemeris(SampleEphemeris(9), 26 * 8 + 3);
  file.Ionosphere({1.1e-8, 7.4e-9, -5.9e-8, -5.9e-8, 90112.0, 0.0, -196608.0, -65536.0});
  file.Comment(302401.25, "%FTR=1,ROVER,odd\r\n");  // a text of odd length: a padding byte
  std::string bytes = file.Bytes();
  // This block is plain text appended by hand; it ends with the asterisk and two checksum digits,
  // without which a reader takes it as cut short.
  bytes += "SBAS$PKVRR,SBA,DAT,120,1,0123456789ABCDEF*5C";
  return bytes;
}

TEST(RawFileReader, TakesEveryRecordWithTheValuesTheRecorderWrote) {
  const std::string bytes = EveryKindOfRecord();
  // An empty string means that both readers agree. The checks below compare with fixed values as
  // well, because two readers could agree on the same wrong value.
  EXPECT_EQ(RawReadingDisagreement(bytes), "");
  const RawFileContents read = ReadRawFile(bytes);
  EXPECT_EQ(read.fault, RawFileFault::kNone) << read.problem;
  ASSERT_EQ(read.records.size(), 9u);
  const auto& header = std::get<RawFileHeader>(read.records[0].value);
  EXPECT_EQ(header.week, 2300u);
  EXPECT_EQ(header.site, "SITE ONE");
  EXPECT_EQ(header.programVersion, "2.14");
  const auto& epoch = std::get<RawEpoch>(read.records[2].value);
  ASSERT_EQ(epoch.satellites.size(), 4u);
  // Positions are kept as whole hundredths: -4165469.12 becomes -416546912.
  EXPECT_EQ(epoch.x, -416546912);
  EXPECT_EQ(epoch.milliseconds, kMs);
  EXPECT_TRUE(std::isnan(epoch.satellites[1].code));
  EXPECT_EQ(epoch.satellites[0].doppler, -123);  // a tenth of the range word, truncated
  EXPECT_TRUE(epoch.satellites[1].negativePhase);
  // The phase -5.5 is split into a sign, a whole part and a fraction, and the half reads as 1000.
  EXPECT_EQ(epoch.satellites[1].phaseFraction, 1000u);
  EXPECT_EQ(std::get<RawEpoch>(read.records[3].value).satellites.size(), 14u);
  EXPECT_EQ(std::get<RawEfil>(read.records[4].value).ephemeris.ephemerisIssue, 23);
  EXPECT_EQ(std::get<RawBlock>(read.records[6].value).bytes.size(), kIonosphereBlockBytes);
  EXPECT_EQ(std::get<RawComment>(read.records[7].value).text, "%FTR=1,ROVER,odd\r\n");
  EXPECT_EQ(std::get<RawComment>(read.records[7].value).time, 302401.25);
  EXPECT_EQ(std::get<RawBlock>(read.records[8].value).tag, "SBAS");
}

TEST(RawFileReader, EveryCutStopsWhereTheTestsReaderStopsAndSaysCutShort) {
  const std::string bytes = EveryKindOfRecord();
  // The loop starts at one byte and stops one short of the full size, so each input is a real cut
  // and never empty.
  for (size_t size = 1; size < bytes.size(); ++size) {
    const std::string cut = bytes.substr(0, size);
    ASSERT_EQ(RawReadingDisagreement(cut), "") << "cut to " << size;
    const RawFileContents read = ReadRawFile(cut);
    // A cut that falls between two records leaves a shorter file of whole records, which reads
    // without a fault. Only a reported fault is therefore held to kCutShort.
    if (read.fault != RawFileFault::kNone) {
      EXPECT_EQ(read.fault, RawFileFault::kCutShort) << size << " " << read.problem;
    }
  }
}

TEST(RawFileReader, EveryFlippedBitReadsAsTheTestsReaderReadsIt) {
  const std::string bytes = EveryKindOfRecord();
  size_t damaged = 0;
  for (size_t bit = 0; bit < bytes.size() * 8; ++bit) {
    std::string flipped = bytes;
    // Bit 13, for example, is in byte 1 with mask 0x20. Each round starts from a fresh copy, so
    // exactly one bit differs from the good file.
    flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << (bit % 8)));
    ASSERT_EQ(RawReadingDisagreement(flipped), "") << "bit " << bit;
    damaged += ReadRawFile(flipped).fault == RawFileFault::kDamaged ? 1 : 0;
  }
  // There are eight flips per byte, so this bound asks for more than one flip in eight to be
  // reported as damage. Flips in values without a check may still read as good records.
  EXPECT_GT(damaged, bytes.size()) << "most flips of a checked record are damage";
}

TEST(RawFileReader, AnUnknownTagIsDamageAndABlockWithoutItsEndIsCutShort) {
  // The header alone is 98 bytes long, which is why the expected problems name position 98, where
  // the tail begins.
  const std::string header = RawFileBytes(2300).Bytes();
  // Damage means bytes that cannot be right, such as an unknown tag or a comment without its time
  // line. Cut short means a good beginning that runs out: an SBAS text with no asterisk or only
  // one digit after it, an IREC block with too few bytes, or two letters of a tag.
  const struct {
    std::string tail;
    RawFileFault fault;
    std::string problem;
  } cases[] = {
      {"XXXX0123", RawFileFault::kDamaged, "receiver block \"XXXX\" at 98"},
      {"SBAS$PKVRR,SBA,DAT,no end", RawFileFault::kCutShort, "receiver block \"SBAS\" at 98"},
      {"SBAS$PKVRR*5", RawFileFault::kCutShort, "receiver block \"SBAS\" at 98"},
      {"IREC" + std::string(75, '\0'), RawFileFault::kCutShort, "receiver block \"IREC\" at 98"},
      {"DRC \x01\x12\x34\x12\x34", RawFileFault::kDamaged, "comment without a time line at 98"},
      {"VF", RawFileFault::kCutShort, "a tag cut short at 98"},
  };
  for (const auto& c : cases) {
    const std::string bytes = header + c.tail;
    EXPECT_EQ(RawReadingDisagreement(bytes), "") << c.problem;
    const RawFileContents read = ReadRawFile(bytes);
    EXPECT_EQ(read.fault, c.fault) << c.problem;
    EXPECT_EQ(read.problem, c.problem);
    EXPECT_EQ(read.records.size(), 1u) << "the header before it kept";
  }
}

}  // namespace
}  // namespace ostrel::testing::raw_file_reader_test
