// SBAS messages into the SBAS data table, the week resolution, and the raw
// blocks that only raw-data recording keeps.
#include <cstring>

#include "comm/receiver/decode/receiver_decode_sbas.h"
#include "tests/support/receiver_decode_test_fixture.h"

namespace ostrel::decode_test {
namespace {

// The records are plain byte arrays with doubles at offsets such as 12, which are not multiples of
// 8. Reading through memcpy avoids a misaligned access.
template <typename T>
T At(const uint8_t* record, size_t offset) {
  T value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

// Only the low byte of the week is sent, and the nearest week with that byte wins. For 0x7B and
// week 2300 the candidates are 2171, 129 weeks back, and 2427, 127 weeks ahead, so 2427 is taken.
TEST(SbasWeek, ResolvedAgainstTheCurrentWeek) {
  struct Case {
    int weekByte, currentWeek, expected;
  };
  const Case cases[] = {
      {0x10, 0x510, 0x510},  // 2004-2009: the old "0x500 plus the byte"
      {0x2C, 2348, 2348},    // 2025
      {0xFF, 2304, 2303},    // the byte of the week before a 256-week boundary
      {0x00, 2303, 2304},    // the byte of the week after it
      {0x7F, 2300, 2175},    // 127 weeks back
      {0x7B, 2300, 2427},    // 127 weeks ahead
      {0x05, 3, 5},          // near week 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveSbasWeek(static_cast<uint8_t>(c.weekByte), c.currentWeek), c.expected)
        << c.weekByte << " " << c.currentWeek;
  }
}

TEST_F(DecoderTest, SbasMessageFillsItsSlot) {
  // The week must be known first: the message carries only 2348 & 0xFF, which is 44, and the full
  // week is rebuilt around the current one.
  ASSERT_TRUE(SetReceiverTime(2348, 1000.0));
  rf::SbasMessageFields s;
  s.weekByte = 2348 & 0xFF;
  s.slot = 3;
  Feed(rf::Snw(s));
  uint8_t r[kSbasRecordBytes];
  GetSbasDataRecord(r, 3);
  EXPECT_EQ(At<uint16_t>(r, 0), 2348);
  // The 32-bit time is stored as two halves, the low one at offset 2 and the high one at offset 4.
  EXPECT_EQ(At<uint16_t>(r, 2), s.time & 0xFFFF);
  EXPECT_EQ(At<uint16_t>(r, 4), s.time >> 16);
  EXPECT_EQ(At<uint16_t>(r, 6), s.first + 256 * s.second);
  EXPECT_EQ(At<uint32_t>(r, 8), s.word2);
  // Three doubles fill offsets 12 to 35, and the six after them fill 36 to 83, right up to the
  // word at 84.
  for (size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(At<double>(r, 12 + 8 * i), s.values[i]);
  for (size_t i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(At<double>(r, 36 + 8 * i), s.smallValues[i]);
  EXPECT_EQ(At<uint32_t>(r, 84), s.word54);
  EXPECT_EQ(At<uint32_t>(r, 88), s.word58);
  for (size_t i = 92; i < kSbasRecordBytes; ++i) EXPECT_EQ(r[i], 0) << i;
  uint8_t other[kSbasRecordBytes];
  // The neighbouring slot must still be empty, which shows that the record did not spill over.
  GetSbasDataRecord(other, 4);
  EXPECT_EQ(At<uint16_t>(other, 0), 0);
}

// Slots run from 0 to 31, so 32 is the first one refused. Reading outside that range, below 0
// included, gives a record of zeros.
TEST_F(DecoderTest, SbasSlotsBeyondTheTableAreNotStored) {
  const std::vector<uint8_t> before = StoreFingerprint();
  for (int slot : {32, 40, 255}) {
    rf::SbasMessageFields s;
    s.slot = static_cast<uint8_t>(slot);
    Feed(rf::Snw(s));
  }
  EXPECT_EQ(StoreFingerprint(), before);
  uint8_t r[kSbasRecordBytes];
  // Fills the buffer with a nonzero pattern first, so zeros afterwards must have been written by
  // the call.
  std::memset(r, 0xAA, sizeof r);
  GetSbasDataRecord(r, 32);
  for (uint8_t b : r) EXPECT_EQ(b, 0);
  std::memset(r, 0xAA, sizeof r);
  GetSbasDataRecord(r, -1);
  for (uint8_t b : r) EXPECT_EQ(b, 0);
}

TEST_F(DecoderTest, ClearSbasDataTableZeroesEverySlot) {
  rf::SbasMessageFields s;
  s.slot = 31;
  Feed(rf::Snw(s));
  uint8_t r[kSbasRecordBytes];
  GetSbasDataRecord(r, 31);
  // Shows that the slot held something, without which the zeros after the clear would mean
  // nothing. Slot 31 is the last, so a clear that stops short is noticed.
  EXPECT_NE(At<uint32_t>(r, 8), 0u);
  ClearSbasDataTable();
  GetSbasDataRecord(r, 31);
  for (uint8_t b : r) EXPECT_EQ(b, 0);
}

TEST_F(DecoderTest, RawBlocksWithoutRecordingChangeNothing) {
  rf::EpochState s;
  ASSERT_TRUE(SetReceiverTime(s.gpsWeek, s.gpsSeconds));
  // Taken after SetReceiverTime, which changes the decode state itself.
  const std::vector<uint8_t> before = StoreFingerprint();
  // Besides two filled blocks, this sends a bare header and a block with neither data nor
  // checksum.
  Feed(rf::SbaData("123,ABCDEF") + rf::Ion(std::string(74, '\x5A')) + "$PKVRR,SBA\r\n" +
       rf::SbaData("", rf::Hex::kNone));
  EXPECT_EQ(StoreFingerprint(), before);
}

}  // namespace
}  // namespace ostrel::decode_test
