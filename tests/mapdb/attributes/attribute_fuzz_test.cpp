// Damaged attribute streams, field definitions and address tables fed to the
// record formatter and the house-number decoder: positions past the end and
// offsets 248 to 255, unterminated texts, value sequences of every kind byte
// and absurd widths. Every call must end with a result, never a crash or a
// read outside a buffer (run under AddressSanitizer).
#include <gtest/gtest.h>

#include <random>

#include "mapdb/attributes/house_numbers.h"
#include "tests/mapdb/attribute_fixture.h"

namespace ostrel {
namespace {

using namespace ostrel::testing;

constexpr int kValueRecords = 12;

class AttributeFuzz : public AttributeFixture {
 protected:
  // Fields of every kind with widths in and out of range, their names and
  // items partly in an unterminated stretch of the text stream, and value
  // records of random bytes.
  void Write(std::mt19937& random) {
    for (int kind = 0; kind < 16; ++kind) {
      for (int width : {0, 1, 2, 3, 4, 8, 9, 15}) {
        uint16_t code = uint16_t(kind << 12 | width << 8 | (random() & 0xFF));
        streams_.AddField("f", code, kind == 0 ? std::vector<std::string>((code & 0xFF) % 4, "item") : std::vector<std::string>{});
      }
    }
    uint32_t unterminated = streams_.Texts().Append(std::string(2 * 248, 'T'));
    streams_.AddDefinition(unterminated, 0x00FF);  // 255 items that never end
    streams_.AddDefinition(unterminated, 0x2100);
    streams_.AddDefinition(StreamPosition::At(1, 250).value, 0x2100);
    std::string values(size_t(kValueRecords) * 248, '\0');
    for (char& c : values) c = char(random() % 3 ? random() % 140 : random() & 0xFF);
    streams_.Values().Append(values);
    for (int n = 0; n < 6; ++n) {
      uint32_t name = addresses_.AddName(std::string(1 + random() % 50, char('a' + n)));
      addresses_.AddAddress(uint32_t(random()), n % 2 ? name : uint32_t(random()), uint32_t(random()), name);
    }
    addresses_.Names().Append(std::string(300, 'U'));  // a name that never ends
  }

  StreamPosition RandomPosition(std::mt19937& random) {
    uint32_t slot = random() % (kValueRecords + 3);
    uint32_t offset = random() % 8 == 0 ? 248 + random() % 8 : random() % 248;
    return StreamPosition::At(slot, offset);
  }

  // Formats and decodes at random places of whatever database is open.
  void Exercise(std::mt19937& random, int rounds) {
    AttributeRecordFormatter formatter(0, {streams_.ValueFile(), streams_.ValueType()},
                                       {streams_.TextFile(), streams_.TextType()},
                                       {streams_.DefinitionFile(), streams_.DefinitionType()});
    RecordTypePair pair;
    pair.Set(0, addresses_.AddressFile(), addresses_.AddressType(), addresses_.NameFile(), addresses_.NameType(),
             uint16_t(random() & 1));
    HouseNumberDecoder decoder(&formatter, &pair);
    for (int round = 0; round < rounds; ++round) {
      formatter.FormatRecord(RandomPosition(random));
      fieldsFormatted_ += formatter.FieldCount();
      for (uint32_t k = 0; k < formatter.FieldCount(); ++k) ASSERT_LT(std::strlen(formatter.Field(k).text), 52u);
      uint32_t word = uint32_t(random());
      if (round % 3 == 0) word = 0x80000000u | RandomPosition(random).Slot() | (RandomPosition(random).Offset() << 23);
      decoder.SetRangeWord(word);
      decoder.SetRecordNumber(int32_t(random() % 10) - 1);
      if (decoder.Decode()) {
        ++decoded_;
        decoder.FormatAll();
        int side = 0;
        double fraction = 0;
        decoder.FindSide(decoder.Side(0).fromText, side, fraction);
      }
      char text[43];
      ReadNameText(pair, StreamPosition{uint32_t(random())}, text, 42);
    }
  }

  uint64_t fieldsFormatted_ = 0;
  uint64_t decoded_ = 0;
};

TEST_F(AttributeFuzz, RandomPositionsAndValuesNeverReadOutside) {
  std::mt19937 random(30);
  Write(random);
  Open();
  Exercise(random, 4000);
  // The walk reached the interpreters and the decoder, not only the refusals.
  EXPECT_GT(fieldsFormatted_, 1000u);
  EXPECT_GT(decoded_, 20u);
}

TEST_F(AttributeFuzz, TruncatedAndFlippedDatabasesNeverCrash) {
  std::mt19937 random(3030);
  Write(random);
  streams_.Finish();
  addresses_.Finish();
  const std::string good = ContainerOf(writer_);
  auto mountAndRun = [&](const std::string& bytes) {
    DbClose();
    CloseMapContainers();
    Put(0, "f.vkx", bytes);
    if (!Attach(0, "f.vkx", 0) || DbOpen("attr", "o") != kDbOk) return;
    Exercise(random, 40);
  };
  for (size_t cut = 0; cut < good.size(); cut += 1 + good.size() / 37) mountAndRun(good.substr(0, cut));
  for (int round = 0; round < 60; ++round) {
    std::string bytes = good;
    for (int f = 1 + int(random() % 16); f > 0; --f) bytes[random() % bytes.size()] ^= char(1 << (random() % 8));
    mountAndRun(bytes);
  }
}

}  // namespace
}  // namespace ostrel
