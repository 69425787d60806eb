// Ephemeris messages into the ephemeris store: every field moves from its
// wire offset to its record offset.
#include <cmath>
#include <cstring>

#include "comm/receiver/decode/receiver_decode_ephemeris.h"
#include "tests/support/receiver_decode_test_fixture.h"
#include "tests/support/maths_constants.h"

namespace ostrel::decode_test {
namespace {

using testing::kPi;

// Copies the bytes out with memcpy, so a field can be read at a bare offset whatever its
// alignment. The offset plus the size of T must stay within EphemerisRecord.
template <typename T>
T EphemerisAt(const EphemerisRecord& r, size_t offset) {
  T value;
  std::memcpy(&value, reinterpret_cast<const uint8_t*>(&r) + offset, sizeof value);
  return value;
}

// A message whose fields all differ; the 4-byte fields carry their wire
// offset in each byte so a swapped field shows.
rf::WireData DistinctEphemeris(int prn) {
  rf::WireData d(rf::kSnvDataBytes);
  const size_t words[] = {2, 6, 18, 22, 26, 34, 66, 70, 74, 78, 82, 86, 114, 118};
  // Offset 34 is 0x22, so its word is 0x22222222. The largest offset, 118, is 0x76, so the
  // multiplication never carries from one byte into the next.
  for (size_t w : words) d.Put(w, 0x01010101u * static_cast<uint32_t>(w), 4);
  d.Put(0, 2301, 2);
  d.Put(32, 99, 2);
  // Goes onto the wire as two's complement bits. The record holds the value as a float, so the
  // sign has to survive the conversion.
  d.Put(14, static_cast<uint32_t>(-123456), 4);
  d.Put(62, 345600, 4);
  d.PutF64(38, 38.5);
  d.PutF64(46, 0.0123);
  d.PutF64(54, 5153.75);
  d.PutF64(90, -90.25);
  d.PutF64(98, 0.25);
  d.PutF64(106, 106.125);
  d.Put(125, 7, 1);
  // The wire counts satellites from 0: PRN 12 is sent as 11, and PRN 33 as 32.
  d.Put(128, static_cast<uint64_t>(prn - 1), 1);
  return d;
}

TEST_F(DecoderTest, EphemerisFieldsLandAtTheirRecordOffsets) {
  Feed(rf::Snv(DistinctEphemeris(12)));
  EphemerisRecord r;
  ASSERT_GE(EphemerisStore::FindSlot(12), 0);
  EphemerisStore::Get(r, 12);
  // The wire carries 5153.75, and the record holds its square.
  EXPECT_DOUBLE_EQ(EphemerisAt<double>(r, 0), 5153.75 * 5153.75);
  EXPECT_DOUBLE_EQ(EphemerisAt<double>(r, 8), 0.0123);
  EXPECT_DOUBLE_EQ(EphemerisAt<double>(r, 72), 38.5);
  EXPECT_DOUBLE_EQ(EphemerisAt<double>(r, 80), -90.25);
  // The wire value is in half-turns: 0.25 times pi. The record keeps the sine and cosine, not the
  // angle.
  EXPECT_DOUBLE_EQ(EphemerisAt<double>(r, 88), std::sin(0.25 * kPi));
  EXPECT_DOUBLE_EQ(EphemerisAt<double>(r, 96), std::cos(0.25 * kPi));
  EXPECT_DOUBLE_EQ(EphemerisAt<double>(r, 104), 106.125);
  const struct {
    size_t record, wire;
  } words[] = {{112, 34}, {116, 114}, {120, 6},  {128, 118}, {132, 78}, {136, 70}, {140, 86},
               {144, 82}, {148, 74},  {152, 66}, {156, 26},  {160, 22}, {164, 18}, {192, 2}};
  for (const auto& w : words) {
    EXPECT_EQ(EphemerisAt<uint32_t>(r, w.record), 0x01010101u * w.wire) << "record offset " << w.record;
  }
  EXPECT_FLOAT_EQ(EphemerisAt<float>(r, 168), -123456.0f);
  EXPECT_FLOAT_EQ(r.referenceTime, 345600.0f);
  EXPECT_EQ(r.week, 2301);
  EXPECT_EQ(r.issue, 99);
  // The health byte 7 is stored with 256 added, giving 263.
  EXPECT_EQ(r.health, 7 + 256);
  EXPECT_EQ(r.prn, 12);
}

TEST_F(DecoderTest, EphemerisOfAnUnknownSatelliteIsDropped) {
  const std::vector<uint8_t> before = StoreFingerprint();
  Feed(rf::Snv(DistinctEphemeris(33)));
  // PRN 5 is within range, so the broken checksum alone has to stop this message.
  std::string damaged = rf::Snv(DistinctEphemeris(5));
  damaged[40] ^= 0x10;  // the checksum no longer holds
  Feed(damaged);
  EXPECT_EQ(StoreFingerprint(), before);
}

}  // namespace
}  // namespace ostrel::decode_test
