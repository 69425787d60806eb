/*
 * Checks the settings block, a global byte area guarded by a 16-bit check word, at the level of
 * checksum, typed accessors and validation. A write does not recount the area but corrects the
 * check word from the old and new bytes, so the tests compare it with a full recount.
 * ValidateSettingsBlock returns true when it had to restore the factory values and false when it
 * kept the block. Code that changes the bytes directly has to store the check word afterwards, or
 * the next validation discards the settings.
 */
#include "frame/settings/settings_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>

#include "frame/settings/word_xor_checksum.h"

namespace ostrel {
namespace {

// Counts over the field bytes from scratch, as the reference for the check word that the writes
// keep up to date.
uint16_t FullRecount() {
  SettingsBlock copy = GetSettingsBlock();
  return WordXorChecksum(copy.fields, kSettingsCheckedHalfwords);
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettingsToFactory(); }
};

TEST(WordXorChecksumTest, KnownValues) {
  const uint8_t zeros[1236] = {};
  // The XOR of zeros is 0, and the 1 added at the end makes the result 1. That is what lets an
  // empty block with check word 0 fail its check.
  EXPECT_EQ(WordXorChecksum(zeros, 618), 1);
  EXPECT_EQ(WordXorChecksum(zeros, 0), 1);
  const uint8_t words[] = {0x01, 0x02, 0x03, 0x04};  // 0x0201 ^ 0x0403 = 0x0602
  EXPECT_EQ(WordXorChecksum(words, 2), 0x0603);
  const uint8_t allOnes[] = {0xFF, 0xFF};  // XOR 0xFFFF, plus 1 wraps to 0
  EXPECT_EQ(WordXorChecksum(allOnes, 1), 0);
}

TEST(WordXorChecksumTest, IncrementalUpdateEqualsRecountAtAnyParity) {
  // A fixed seed, so a failing step can be repeated.
  std::mt19937 random(7);
  uint8_t area[64] = {};
  uint16_t check = WordXorChecksum(area, 32);
  for (int step = 0; step < 2000; ++step) {
    size_t offset = random() % 64;
    // The length is 1 to 64 - offset and so stays inside the area. Start and end may be odd and
    // split a halfword, which is the hard case for the update.
    size_t n = 1 + random() % (64 - offset);
    uint8_t fresh[64];
    for (size_t i = 0; i < n; ++i) fresh[i] = static_cast<uint8_t>(random());
    // Must run before the memcpy: the update needs the old bytes to take them out of the XOR.
    check = UpdateWordXorChecksum(check, offset, area + offset, fresh, n);
    std::memcpy(area + offset, fresh, n);
    ASSERT_EQ(check, WordXorChecksum(area, 32)) << "step " << step;
  }
}

// Factory values as the settings table lists them, read back through the
// typed accessors.
TEST_F(SettingsStoreTest, FactoryValues) {
  EXPECT_EQ(ReadSetting(setting::DisplayContrast), 5);
  EXPECT_EQ(ReadSetting(setting::NavPageMask), 0x01EF);
  EXPECT_EQ(ReadSetting(setting::SecondaryGridType), 1);
  EXPECT_EQ(ReadSetting(setting::TimeFormat), 1);
  EXPECT_EQ(ReadSetting(setting::FixHistoryInterval), 600);
  EXPECT_EQ(ReadSetting(setting::ActiveRoute), -1);
  EXPECT_EQ(ReadSetting(setting::NavigationMode), 2u);
  EXPECT_EQ(ReadSetting(setting::AnchorAlarmState), 500.0f);
  EXPECT_EQ(ReadSetting(setting::PdopAlarmLimit), 0.0f);
  EXPECT_EQ(ReadSetting(setting::MapZoomLevel), 13);
  EXPECT_EQ(ReadSetting(setting::BaseMapChoice), 5);
  EXPECT_EQ(ReadSetting(setting::SurveyRecordInterval), 10);
  EXPECT_EQ(ReadSetting(setting::SurveyTimeLimit), 300);
  EXPECT_EQ(ReadSetting(setting::AntennaHeight), 0.0);
  EXPECT_EQ(ReadSetting(setting::RosePageFields), (std::array<int32_t, 6>{2, 5, 3, 1, 9, 0}));
  EXPECT_EQ(ReadSetting(setting::PcLinkPortSettings),
            (std::array<uint8_t, 12>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0}));
  // ASSERT, so that a wrong value is reported once and not for each flag of the array.
  for (uint8_t flag : ReadSetting(setting::MapCategoryDisplayFlags)) ASSERT_EQ(flag, 0xFF);
  EXPECT_EQ(ReadSettingText(setting::BaseMapFile), "basemap.vkx");
  EXPECT_EQ(ReadSettingText(setting::WaypointIconSetFile), "waypoint.ics");
  EXPECT_EQ(ReadSettingText(setting::DetailMapFile), "detail00.imi");
  EXPECT_EQ(ReadSettingText(setting::SurveySiteId), "0001");
  EXPECT_EQ(ReadSettingText(setting::PendingJobFile), "");
}

// Compares raw bytes at fixed offsets, so a field that moves in the block fails here even if its
// accessor still returns the right value.
TEST_F(SettingsStoreTest, FactoryReservedBytesAndCheckWord) {
  const SettingsBlock& factory = FactorySettings();
  EXPECT_EQ(factory.fields[0], 0x02);
  EXPECT_EQ(std::memcmp(factory.fields + 144, "COM1:", 5), 0);
  const uint8_t at188[] = {0x00, 0x00, 0x16, 0x44};
  EXPECT_EQ(std::memcmp(factory.fields + 188, at188, 4), 0);
  const uint8_t at1101[] = {0x1E, 0xFF, 0, 0, 0, 0, 0, 0x33, 0xC4, 0x31, 0x3E};
  EXPECT_EQ(std::memcmp(factory.fields + 1101, at1101, sizeof at1101), 0);
  EXPECT_EQ(factory.reserved[0], 0);
  EXPECT_EQ(factory.reserved[1], 0);
  EXPECT_EQ(factory.checkWord, WordXorChecksum(factory.fields, 618));
  // The reset in SetUp has to bring the check word along with the fields.
  EXPECT_EQ(GetSettingsBlock().checkWord, factory.checkWord);
}

// Each field must start where the one before ended, and the last must end exactly at the end of
// the area. A gap, an overlap or a wrong order shows as an offset different from next.
TEST_F(SettingsStoreTest, EveryTableFieldLiesInsideTheFieldBytes) {
  uint32_t next = 0;
  for (const SettingField& f : kSettingFields) {
    EXPECT_EQ(f.offset, next) << f.name;
    EXPECT_LE(f.offset + f.size, kSettingsFieldBytes) << f.name;
    next = f.offset + f.size;
  }
  EXPECT_EQ(next, kSettingsFieldBytes);
}

TEST_F(SettingsStoreTest, ManyWritesKeepTheCheckWordEqualToARecount) {
  std::mt19937 random(11);
  for (int step = 0; step < 3000; ++step) {
    uint32_t offset = random() % kSettingsFieldBytes;
    // The length is capped by the 16 byte buffer and by the bytes left: at the last field byte
    // just 1 is possible. Each write is therefore in range and has to succeed.
    size_t n = 1 + random() % std::min<uint32_t>(16, kSettingsFieldBytes - offset);
    uint8_t bytes[16];
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    ASSERT_TRUE(WriteSetting(bytes, offset, n));
    ASSERT_EQ(GetSettingsBlock().checkWord, FullRecount()) << "offset " << offset << " n " << n;
  }
  EXPECT_FALSE(ValidateSettingsBlock(0));
}

// Old and new bytes cancel each other in the XOR, so rewriting a value must not disturb the check
// word.
TEST_F(SettingsStoreTest, WritingTheCurrentValueLeavesTheCheckWord) {
  uint16_t before = GetSettingsBlock().checkWord;
  WriteSetting(setting::TrackMode, ReadSetting(setting::TrackMode));
  WriteSettingText(setting::BaseMapFile, "basemap.vkx");
  EXPECT_EQ(GetSettingsBlock().checkWord, before);
}

TEST_F(SettingsStoreTest, OddOffsetFoldsIntoTheHighByte) {
  uint16_t before = GetSettingsBlock().checkWord;
  WriteSetting(setting::StartedFlag, uint8_t{1});  // offset 93, was 0
  // Subtracting 1 gives the bare XOR. A byte at an odd offset is the high half of its halfword, so
  // a change from 0 to 1 at offset 93 flips 0x0100. Offset 92 is the low half of the same
  // halfword, which makes it 0x0101 after the second write.
  EXPECT_EQ(GetSettingsBlock().checkWord, static_cast<uint16_t>(((before - 1) ^ 0x0100) + 1));
  WriteSetting(setting::InitAreaFlag, uint8_t{1});  // offset 92, was 0
  EXPECT_EQ(GetSettingsBlock().checkWord, static_cast<uint16_t>(((before - 1) ^ 0x0101) + 1));
}

TEST_F(SettingsStoreTest, AccessOutsideTheFieldBytesIsRefused) {
  const SettingsBlock before = GetSettingsBlock();
  const uint8_t junk[4] = {1, 2, 3, 4};
  EXPECT_FALSE(WriteSetting(junk, 1236, 2));  // the check word
  // Starts on the last field byte, so its first byte would fit. The write must be refused as a
  // whole, which the comparison of the complete block confirms.
  EXPECT_FALSE(WriteSetting(junk, 1235, 2));  // runs over the check word
  EXPECT_FALSE(WriteSetting(junk, 5000, 1));
  EXPECT_EQ(std::memcmp(&before, &GetSettingsBlock(), sizeof before), 0);

  uint8_t destination[4] = {9, 9, 9, 9};
  EXPECT_FALSE(ReadSetting(1236, destination, 2));
  EXPECT_FALSE(ReadSetting(1234, destination, 4));
  // A refused read leaves the destination alone. The read below ends exactly at the last field
  // byte and is allowed.
  EXPECT_EQ(destination[0], 9);
  EXPECT_TRUE(ReadSetting(1234, destination, 2));
}

TEST_F(SettingsStoreTest, TextFieldFilledToItsEndIsReadWithoutRunningOn) {
  {
    SettingsBlock& block = GetSettingsBlock();
    // Writes past the accessors, because WriteSettingText would keep room for the terminator. The
    // check word has to be stored by hand afterwards.
    std::memcpy(block.fields + setting::BaseMapFile.offset, "ABCDEFGHIJKLMN", 14);  // no NUL
    StoreSettingsCheckWord();
  }
  EXPECT_EQ(ReadSettingText(setting::BaseMapFile), "ABCDEFGHIJKLMN");
  EXPECT_EQ(ReadSettingText(setting::WaypointIconSetFile), "waypoint.ics");
}

TEST_F(SettingsStoreTest, TextWritesAreCappedAndCleared) {
  WriteSettingText(setting::BaseMapFile, "a-very-long-map-name.vkx");
  // The field has 14 bytes and the last is kept for the terminator.
  EXPECT_EQ(ReadSettingText(setting::BaseMapFile), "a-very-long-m");  // 13 characters
  WriteSettingText(setting::BaseMapFile, "x.vkx");
  EXPECT_EQ(ReadSettingText(setting::BaseMapFile), "x.vkx");
  uint8_t raw[14];
  ReadSetting(setting::BaseMapFile.offset, raw, 14);
  // The shorter text must clear the rest of the field, or bytes of the long name would stay behind
  // its end.
  for (int i = 5; i < 14; ++i) EXPECT_EQ(raw[i], 0) << i;
  EXPECT_EQ(GetSettingsBlock().checkWord, FullRecount());
}

TEST_F(SettingsStoreTest, DamagedBlockFallsBackToFactoryValues) {
  WriteSetting(setting::TrackMode, int32_t{7});
  // False means the block was accepted, so the changed value stays.
  EXPECT_FALSE(ValidateSettingsBlock(0));
  EXPECT_EQ(ReadSetting(setting::TrackMode), 7);

  // One flipped bit changes the recount but not the stored word, so the whole block goes back to
  // factory values, undamaged fields included.
  GetSettingsBlock().fields[500] ^= 0x40;  // damage without fixing the check word
  EXPECT_TRUE(ValidateSettingsBlock(0));
  EXPECT_EQ(ReadSetting(setting::TrackMode), 1);
  EXPECT_EQ(std::memcmp(&GetSettingsBlock(), &FactorySettings(), sizeof(SettingsBlock)), 0);
}

TEST_F(SettingsStoreTest, ZeroBlockFailsItsCheck) {
  GetSettingsBlock() = SettingsBlock{};  // a block never loaded
  // The stored word is 0, but a recount of zeros gives 1.
  EXPECT_TRUE(ValidateSettingsBlock(0));
  EXPECT_EQ(ReadSetting(setting::DisplayContrast), 5);
}

TEST_F(SettingsStoreTest, ModeTwoResetsAValidBlock) {
  WriteSetting(setting::UiLanguage, int32_t{3});
  // Mode 2 restores the factory values although the check word is right, where mode 0 would keep
  // the block.
  EXPECT_TRUE(ValidateSettingsBlock(2));
  EXPECT_EQ(ReadSetting(setting::UiLanguage), 0);
}

// Two threads writing at once (GUI and receiver link) must not leave a check
// word that fails at the next start.
TEST_F(SettingsStoreTest, ConcurrentWritersKeepTheCheckWordValid) {
  // Each thread has its own field, so the shared part is the check word. Two updates that read the
  // same old word would lose one of the changes.
  auto writer = [](Setting<int32_t> field, int32_t seed) {
    for (int32_t i = 0; i < 20000; ++i) WriteSetting(field, seed + i);
  };
  std::thread a(writer, setting::TrackMode, 0);
  std::thread b(writer, setting::DistanceUnits, 1000);
  // The main thread writes too, into a one byte field; the cast lets the value wrap after 255.
  for (int i = 0; i < 20000; ++i) WriteSetting(setting::ShowPositionTips, static_cast<uint8_t>(i));
  a.join();
  b.join();
  EXPECT_FALSE(ValidateSettingsBlock(0));
  // The last write of the first thread is 0 + 19999. Both threads have been joined, so the read
  // races with nothing.
  EXPECT_EQ(ReadSetting(setting::TrackMode), 19999);
}

}  // namespace
}  // namespace ostrel
