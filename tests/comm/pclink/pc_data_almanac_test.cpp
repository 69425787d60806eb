// ALM sentences: the orbit values in NMEA ALM units, rounded to the nearest
// unit and written as two's complement hexadecimal in their fields' widths;
// decoded back here by the standard scales, they give the stored record.
#include "comm/pclink/pc_link_almanac.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "comm/pclink/pc_link_dispatch.h"
#include "comm/serial/serial_port_hub.h"
#include "tests/comm/pc_link_fixture.h"
#include "tests/comm/pc_sentence_text.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::kPi;
using testing::SplitFields;

// A hexadecimal field as two's complement of its own width.
double Signed(const std::string& hex) {
  // The digit count sets the sign bit, so the field must keep its leading zeros: "FD44" is 64836
  // of a range of 65536, at or above half, and gives -700, while "0044" stays 68.
  const long value = std::strtol(hex.c_str(), nullptr, 16);
  const long range = 1L << (4 * hex.size());
  return value >= range / 2 ? double(value - range) : double(value);
}

AlmanacRecord SampleRecord() {
  AlmanacRecord r{};
  r.week = 2100;
  r.health = 0;
  r.eccentricity = 0.0123456f;
  r.referenceTime = 319488.0f;
  // The sentence carries the inclination as an offset from 0.3 semicircles, so only the 0.0123 rad
  // reaches the field: about 2052.7 units of 2^-19 semicircle, written as 2053.
  const double inclination = 0.3 * kPi + 0.0123;
  r.sinInclination = float(std::sin(inclination));
  r.cosInclination = float(std::cos(inclination));
  // The record holds the rate with the earth's rotation subtracted; the sentence is expected to
  // hold -8.0e-9 alone, so scaling has to add the rotation back.
  r.rightAscensionRate = -8.0e-9 - kEarthRotationRate;
  // The record keeps the axis itself and the sentence its square root. A float of this size has a
  // spacing of 2, which moves the root by up to 1e-4; the 2e-4 in the root's check below allows
  // for that.
  r.semiMajorAxis = float(5153.6 * 5153.6);
  r.perigeeArgument = -1.234f;
  r.ascendingNode = 2.5f;
  r.meanAnomaly = -3.0f;
  return r;
}

TEST(PcDataAlmanac, FieldsDecodeToTheRecordWithinHalfAUnit) {
  const AlmanacRecord r = SampleRecord();
  char sentence[kPcLinkSentenceBytes + 1];
  const size_t n = FormatAlmanacSentence(r, 7, 3, 2, sentence);
  ASSERT_GT(n, 0u);
  const std::vector<std::string> f = SplitFields(sentence);
  // Stops the test here when fields are missing, because the checks below index up to f[15].
  ASSERT_EQ(f.size(), 16u) << sentence;
  EXPECT_EQ(f[0], "$PZTLALM");
  EXPECT_EQ(f[1], "3");
  EXPECT_EQ(f[2], "2");
  EXPECT_EQ(f[3], "07");
  EXPECT_EQ(f[4], "2100");
  EXPECT_EQ(f[5], "00");
  // Hexadecimal digits of fields 6 to 13. Signed() takes the sign from these widths, so a wrong
  // width would also spoil the decoded values.
  const size_t widths[] = {4, 2, 4, 4, 6, 6, 6, 6};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(f[6 + i].size(), widths[i]) << i << " " << sentence;
  EXPECT_EQ(f[14], "000");
  EXPECT_EQ(f[15], "000");

  const double e = std::strtol(f[6].c_str(), nullptr, 16) / std::ldexp(1.0, 21);
  EXPECT_NEAR(e, r.eccentricity, 0.5 / std::ldexp(1.0, 21));
  EXPECT_EQ(std::strtol(f[7].c_str(), nullptr, 16), 78);  // 319488 / 4096
  const double inclination = (Signed(f[8]) / std::ldexp(1.0, 19) + 0.3) * kPi;
  // Half a unit is the rounding; the added 1e-6 covers an angle recovered from a float sine and
  // cosine.
  EXPECT_NEAR(inclination, 0.3 * kPi + 0.0123, 0.5 / std::ldexp(1.0, 19) * kPi + 1e-6);
  EXPECT_NEAR(Signed(f[9]) * kPi / std::ldexp(1.0, 38), -8.0e-9, 0.5 * kPi / std::ldexp(1.0, 38));
  EXPECT_NEAR(std::strtol(f[10].c_str(), nullptr, 16) / 2048.0, 5153.6, 0.5 / 2048 + 2e-4);
  const double angle = kPi / std::ldexp(1.0, 23);
  EXPECT_NEAR(Signed(f[11]) * angle, -1.234, 0.5 * angle + 1e-7);
  EXPECT_NEAR(Signed(f[12]) * angle, 2.5, 0.5 * angle + 1e-7);
  EXPECT_NEAR(Signed(f[13]) * angle, -3.0, 0.5 * angle + 1e-7);
}

TEST(PcDataAlmanac, NegativeRateOfRightAscensionTakesFourHexDigits) {
  // Scaling already masks to the field's width: -700 is 65536 - 700 = 0xFD44. The formatted text
  // is checked as well, since a sign extended to 32 bits would print eight digits.
  const AlmanacSentenceFields f = ScaleAlmanacRecord(SampleRecord());
  EXPECT_EQ(f.rightAscensionRate, 0xFD44u);  // -700
  char sentence[kPcLinkSentenceBytes + 1];
  FormatAlmanacSentence(SampleRecord(), 1, 1, 1, sentence);
  EXPECT_EQ(SplitFields(sentence)[9], "FD44") << sentence;
}

struct RoundingCase {
  double units;       // the value in units of its field
  uint32_t expected;  // rounded to the nearest unit, masked
};

TEST(PcDataAlmanac, ValuesAreRoundedToTheNearestUnit) {
  // The negative cases tell rounding from truncation: -1.6 must become -2, which is 0xFFFFFE in 24
  // bits, where truncation would give -1. No case lies on a half, where the float conversion could
  // tip it either way.
  const RoundingCase cases[] = {{1.6, 2}, {1.4, 1}, {-1.6, 0xFFFFFE}, {-0.4, 0}, {-2.7, 0xFFFFFD}};
  const double angle = kPi / std::ldexp(1.0, 23);
  for (const RoundingCase& c : cases) {
    AlmanacRecord r = SampleRecord();
    r.meanAnomaly = float(c.units * angle);
    EXPECT_EQ(ScaleAlmanacRecord(r).meanAnomaly, c.expected) << c.units;
  }
  AlmanacRecord r = SampleRecord();
  r.eccentricity = float(1.75 / std::ldexp(1.0, 21));
  EXPECT_EQ(ScaleAlmanacRecord(r).eccentricity, 2u);
  // Converting NaN to an integer is undefined in C++, so the scaling must catch it first; the
  // expected field is 0.
  r.meanAnomaly = std::nanf("");
  EXPECT_EQ(ScaleAlmanacRecord(r).meanAnomaly, 0u);
}

class PcDataAlmanacSendTest : public testing::PcLinkTest {
 protected:
  // The test calls SendAlmanac itself, so no worker may run beside it and use the same port.
  bool StartsWorker() const override { return false; }
  void SetUp() override {
    testing::PcLinkTest::SetUp();
    SerialPortHub::SetActivePort(0);
    GetPcLinkInputWorker().Rearm();  // a worker stopped by an earlier test leaves its stop flag
  }
  void TearDown() override {
    AlmanacStore::Validate(2);
    testing::PcLinkTest::TearDown();
  }
};

TEST_F(PcDataAlmanacSendTest, OneSentencePerStoredSatelliteNumberedInOrder) {
  // Marks every satellite as having no almanac, so that just the three records put below count as
  // stored.
  for (int prn = 1; prn <= kAlmanacRecordCount; ++prn) {
    AlmanacRecord none{};
    none.health = kAlmanacHealthNone;
    AlmanacStore::Put(none, prn);
  }
  AlmanacRecord unhealthy = SampleRecord();
  // 63 is a health value other than "none": the satellite is still sent, with its health as
  // hexadecimal 3F.
  unhealthy.health = 63;
  AlmanacStore::Put(SampleRecord(), 3);
  AlmanacStore::Put(unhealthy, 17);
  AlmanacStore::Put(SampleRecord(), 32);
  EXPECT_EQ(SendAlmanac(GetPcLinkState(0)), kPcLinkNoReply);
  std::vector<std::string> heads;
  while (std::optional<std::string> line = peer_.ReadLine(300)) {
    EXPECT_TRUE(testing::HasStandardChecksum(*line)) << *line;
    const std::vector<std::string> f = SplitFields(*line);
    heads.push_back(f[1] + "," + f[2] + "," + f[3] + "," + f[5]);
  }
  // Each head is total, number, satellite and health. The total of 3 stands in the first sentence
  // already, so the records have to be counted before any is sent.
  EXPECT_EQ(heads, (std::vector<std::string>{"3,1,03,00", "3,2,17,3F", "3,3,32,00"}));
}

}  // namespace
}  // namespace ostrel
