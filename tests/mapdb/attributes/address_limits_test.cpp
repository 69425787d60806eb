// The address table writer's limits: at each edge the word or the name is
// written and the program's decoders read the value back whole; one past,
// the writer refuses and says which limit, instead of masking the value
// into its field.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "mapdb/attributes/address_records.h"
#include "mapdb/attributes/house_numbers.h"
#include "tests/mapdb/attribute_fixture.h"

namespace ostrel::address_limits_test {
namespace {

using mapwrite::CheckLimits;
using mapwrite::AddressTableWriter;

// One call of a range writer and the outcome it must have. shortForm picks ShortRange or
// LongRange, while limit only labels the row in a failure trace.
struct RangeEdge {
  const char* limit;
  uint32_t parity, first;
  int32_t difference;
  bool shortForm;
  const char* refusal;  // null: written; else a text of the refusal
};

TEST(AddressWriterLimits, RangeWordsAreWrittenToTheirFieldsEdgesAndRefusedOnePast) {
  const RangeEdge edges[] = {
      {"short: first number", kParityMixed, 65535, 0, true, nullptr},
      {"short: first number", kParityMixed, 65536, 0, true, "first number is at most 65535, not 65536"},
      {"short: difference up", kParityMixed, 100, 4095, true, nullptr},
      {"short: difference up", kParityMixed, 100, 4096, true, "difference is at most 4095 either way, not 4096"},
      {"short: difference down", kParityMixed, 5000, -4095, true, nullptr},
      {"short: difference down", kParityMixed, 5000, -4096, true, "difference is at most 4095 either way, not -4096"},
      {"short: parity", kParityUndefined, 1, 1, true, nullptr},
      {"short: parity", 4, 1, 1, true, "parity is 0 to 3, not 4"},
      {"long: difference up", kParityOdd, 1, 0x1FFFFFFF, false, nullptr},
      {"long: difference up", kParityOdd, 1, 0x20000000, false, "difference is at most 536870911 either way"},
      {"long: difference down", kParityEven, 0x20000000, -0x1FFFFFFF, false, nullptr},
      {"long: difference down", kParityEven, 0x20000000, -0x20000000, false, "at most 536870911 either way"},
      {"long: parity", 5, 1, 1, false, "parity is 0 to 3, not 5"},
  };
  for (const RangeEdge& e : edges) {
    SCOPED_TRACE(std::string(e.limit) + (e.refusal ? " one past" : " at the edge"));
    HouseNumberRange range;
    if (e.shortForm) {
      // CheckLimits hands a refusal back as a result with an error text, so one loop can take
      // written and refused rows alike.
      const auto word = CheckLimits([&] { return AddressTableWriter::ShortRange(e.parity, e.first, e.difference); });
      // This has to stop the test on a mismatch, because the lines below take Value() from a row
      // that should have been written.
      ASSERT_EQ(word.Ok(), e.refusal == nullptr) << word.Error();
      if (!word.Ok()) {
        EXPECT_NE(word.Error().find(e.refusal), std::string::npos) << word.Error();
        continue;
      }
      range = DecodeShortRange(word.Value());
    } else {
      // The long form comes back as eight bytes, not as one word, so it needs the reader below
      // before it can be decoded.
      const auto bytes = CheckLimits([&] { return AddressTableWriter::LongRange(e.parity, e.first, e.difference); });
      ASSERT_EQ(bytes.Ok(), e.refusal == nullptr) << bytes.Error();
      if (!bytes.Ok()) {
        EXPECT_NE(bytes.Error().find(e.refusal), std::string::npos) << bytes.Error();
        continue;
      }
      // Puts four bytes together with the highest first: 20 00 00 00 gives 0x20000000. The cast to
      // uint8_t matters where char is signed, since a byte such as FF would otherwise spread ones
      // over the bytes already read.
      auto word = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(bytes.Value()[at + i]);
        return v;
      };
      range = DecodeLongRange(word(0), word(4));
    }
    EXPECT_EQ(range.parity, e.parity);
    EXPECT_EQ(range.first, e.first);
    // The sum is taken in 64 bits so that a falling range keeps its sign until the end: 5000 with
    // a difference of -4095 must read back as last = 905.
    EXPECT_EQ(range.last, uint32_t(int64_t(e.first) + e.difference));
  }
}

TEST(AddressWriterLimits, ANameLinkReachesTheLastRecordItsFieldHoldsAndNoFurther) {
  // Offset 247 is the last byte of a 248-byte record, so both parts of the position are at their
  // highest here.
  const uint32_t last = StreamPosition::At(mapwrite::kNameLinkRecordMax, 247).value;
  const auto link = CheckLimits([&] { return AddressTableWriter::NameLink(last); });
  ASSERT_TRUE(link.Ok()) << link.Error();
  EXPECT_EQ(ResolveNameLink(link.Value()), StreamPosition{last});
  // 0x800000 is 8388608, one more than the highest record number, 8388607. Offset 0 leaves the
  // record number as the only reason to refuse.
  const auto past = CheckLimits([] { return AddressTableWriter::NameLink(StreamPosition::At(0x800000, 0).value); });
  EXPECT_FALSE(past.Ok());
  EXPECT_NE(past.Error().find("up to 8388607, not 8388608"), std::string::npos) << past.Error();
}

class AddressNameLimits : public testing::AttributeFixture {};

// Names and the address are added before Open(), which finishes both writers and mounts what they
// wrote. The refused names are tried on the same writer, so the read at the end also shows that
// they did not disturb the good one.
TEST_F(AddressNameLimits, ANameOf42CharactersIsReadWholeAndALongerOneIsRefused) {
  const std::string edge(mapwrite::kAddressNameMax, 'N');
  const auto name = addresses_.AddCheckedName(edge);
  ASSERT_TRUE(name.Ok()) << name.Error();
  const uint32_t record = addresses_.AddAddress(7, name.Value());
  const auto past = addresses_.AddCheckedName(edge + "X");
  EXPECT_FALSE(past.Ok());
  EXPECT_NE(past.Error().find("longer than 42 characters (43)"), std::string::npos) << past.Error();
  // The length 7 is given because a string built from the bare literal would end at the NUL and
  // hold only "Main".
  const auto nul = addresses_.AddCheckedName(std::string("Main\0St", 7));
  EXPECT_FALSE(nul.Ok());
  EXPECT_NE(nul.Error().find("NUL"), std::string::npos) << nul.Error();
  Open();
  AddressEntry entry;
  ASSERT_TRUE(ReadAddressEntry(Addresses(0), record, entry));
  EXPECT_EQ(std::string(entry.name), edge);
}

}  // namespace
}  // namespace ostrel::address_limits_test
