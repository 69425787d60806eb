// Almanac sentences into the almanac store.
#include <cmath>

#include "comm/receiver/decode/receiver_decode_almanac.h"
#include "tests/support/receiver_decode_test_fixture.h"
#include "tests/support/maths_constants.h"

namespace ostrel::decode_test {
namespace {

using ostrel::testing::kGpsPi;

// Sentences built from raw almanac fields are fed to the decoder, and the resulting records are
// compared with values worked out here from the same bits. StoredRecord reads the shared store,
// where satellite n sits at index n - 1. The first test checks scaling and signs; the second
// compares a fingerprint of the store before and after each garbled sentence.
AlmanacRecord StoredRecord(int prn) { return GetAlmanacRecords()[size_t(prn - 1)]; }

TEST_F(DecoderTest, AlmanacSentenceFillsTheRecord) {
  rf::AlmanacFields a;
  a.prn = 7;
  a.week = 2301;
  a.health = 0x3F;
  a.eccentricity = 0x1A2B;
  a.referenceTime = 0x90;
  a.inclination = 0xF800;   // -2048
  a.ascensionRate = 0xFD44;  // -700
  a.rootA = 0xA10D00;
  a.perigee = 0x800000;      // -2^23: the most negative 24-bit value
  a.ascendingNode = 0x7FFFFF;
  a.meanAnomaly = 0x000001;
  Feed(rf::Alm(a));

  const AlmanacRecord r = StoredRecord(7);
  // The root is sent in steps of 2^-11: A10D00 hex is 10554624, and divided by 2048 gives
  // 5153.625. Its square is the semi-major axis, about 26560 km.
  const double rootA = 0xA10D00 / 2048.0;
  const double semiMajor = rootA * rootA;
  // The record holds the node's rate less the Earth's rotation in radians per second, so the
  // rotation is added back below to test the sign of the sent part.
  EXPECT_NEAR(r.rightAscensionRate, -700.0 * std::pow(2.0, -38) * kGpsPi - 7.2921151467e-5, 1e-18);
  EXPECT_LT(r.rightAscensionRate + 7.2921151467e-5, 0.0) << "FD44 is a negative rate";
  EXPECT_FLOAT_EQ(r.referenceTime, 0x90 * 4096.0f);
  EXPECT_FLOAT_EQ(r.eccentricity, static_cast<float>(0x1A2B * std::pow(2.0, -21)));
  EXPECT_FLOAT_EQ(r.semiMajorAxis, static_cast<float>(semiMajor));
  // The sent value is an offset from 0.3 semicircles: -2048 / 2^19 is -0.00390625, which leaves
  // 0.29609375, about 53.3 degrees.
  const double inclination = (-2048.0 * std::pow(2.0, -19) + 0.3) * kGpsPi;
  EXPECT_FLOAT_EQ(r.sinInclination, static_cast<float>(std::sin(inclination)));
  EXPECT_FLOAT_EQ(r.cosInclination, static_cast<float>(std::cos(inclination)));
  // -2^23 scaled by 2^-23 is exactly -1 semicircle, so the sign bit must be extended from 24 bits.
  EXPECT_FLOAT_EQ(r.perigeeArgument, static_cast<float>(-1.0 * kGpsPi));
  EXPECT_FLOAT_EQ(r.ascendingNode, static_cast<float>((0x7FFFFF / 8388608.0) * kGpsPi));
  EXPECT_FLOAT_EQ(r.meanAnomaly, static_cast<float>(kGpsPi / 8388608.0));
  EXPECT_FLOAT_EQ(r.meanMotion, static_cast<float>(std::sqrt(3.986005e14 / (semiMajor * semiMajor * semiMajor))));
  EXPECT_EQ(r.week, 2301);
  EXPECT_EQ(r.health, 0x3F);
}

TEST_F(DecoderTest, GarbledAlmanacSentencesChangeNothing) {
  rf::AlmanacFields good;
  const std::string body = rf::AlmanacBody(good);
  struct Case {
    const char* what;
    std::string frame;
  };
  rf::AlmanacFields prn0 = good, prn33 = good, rootZero = good;
  prn0.prn = 0;
  prn33.prn = 33;
  rootZero.rootA = 0;
  // Most cases carry no checksum, so the fault in the fields is the only ground for refusing them.
  const Case cases[] = {
      {"satellite 0", rf::Alm(prn0, rf::Hex::kNone)},
      {"satellite 33", rf::Alm(prn33, rf::Hex::kNone)},
      {"semi-major axis 0", rf::Alm(rootZero, rf::Hex::kNone)},
      {"field missing", rf::Sentence(body.substr(0, body.rfind(',')), rf::Hex::kNone)},
      {"letter in a hex field", rf::Sentence(std::string(body).replace(body.find("1000"), 1, "G"), rf::Hex::kNone)},
      {"comma dropped", rf::Sentence(std::string(body).erase(body.find(",0800"), 1), rf::Hex::kNone)},
      {"empty field", rf::Sentence(std::string(body).replace(body.find("0800"), 4, ""), rf::Hex::kNone)},
      {"bad checksum", rf::Sentence(body).replace(rf::Sentence(body).size() - 3, 1, "Z")},
  };
  const std::vector<uint8_t> before = StoreFingerprint();
  for (const Case& c : cases) {
    Feed(c.frame);
    EXPECT_EQ(StoreFingerprint(), before) << c.what;
  }
  // The unchanged fields are accepted in the same form, which shows that the refusals above came
  // from the single change made in each.
  Feed(rf::Alm(good, rf::Hex::kNone));
  EXPECT_NE(StoreFingerprint(), before) << "the sentence without checksum is accepted";
}

}  // namespace
}  // namespace ostrel::decode_test
