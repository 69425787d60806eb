/*
 * Checks how packed house number ranges become the two sides of a street, how side formats write
 * and match numbers, and how address records are read through the database. The plain tests give
 * HouseNumberDecoder null pointers and feed it ranges and formats directly, so no database is
 * opened for them. AddressTest stages names, addresses and attribute fields in its writers, calls
 * Open(), and then decodes against the stored records. There Decode() needs a range word and a
 * record number, the latter set by the caller or carried by the linked record. FormatAll() runs
 * after ranges and formats are set, because it writes the side texts from both.
 */
#include <gtest/gtest.h>

#include <string>

#include "mapdb/attributes/address_records.h"
#include "mapdb/attributes/house_numbers.h"
#include "tests/mapdb/attribute_fixture.h"

namespace ostrel {
namespace {

using namespace ostrel::testing;

using namespace ostrel::mapwrite;
using W = AddressTableWriter;

// The numeric part of a side without its two texts, so an expected side can be written as three
// numbers. In the expected values parity 0 is even, 1 odd, 2 mixed and 3 undefined, and an
// undefined side has both ends 0.
struct SideValues {
  uint32_t parity, from, to;
  bool operator==(const SideValues&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SideValues. Without it a failed comparison would print raw bytes.
std::ostream& operator<<(std::ostream& o, const SideValues& s) {
  return o << "{" << s.parity << ", " << s.from << ", " << s.to << "}";
}
SideValues Of(const HouseNumberSide& s) { return {s.parity, s.from, s.to}; }

// The parity in the word is that of the first side. Even, 100, step 10 gives 100 to 110 there, and
// the second side takes the odd numbers inside, 101 to 109; odd with the same ends swaps the two.
// A step of 0 is a single number and goes to the side whose parity it has: odd with 8 leaves the
// first side undefined and puts 8 on the second.
TEST(HouseNumberRanges, ShortWordsSpreadOverBothSides) {
  struct Case {
    // The last number is the first plus a signed step, kept to 16 bits: 65535 + 1 becomes 0, and
    // 10 - 20 becomes 65526. After that wrap the range counts as ascending, so its odd side is
    // drawn inward to 11 and 65525.
    uint32_t word;
    SideValues first, second;
  } cases[] = {
      {W::ShortRange(kParityEven, 100, 10), {0, 100, 110}, {1, 101, 109}},
      {W::ShortRange(kParityOdd, 100, 10), {1, 101, 109}, {0, 100, 110}},
      {W::ShortRange(kParityMixed, 5, 3), {2, 5, 8}, {2, 5, 8}},
      {W::ShortRange(kParityUndefined, 5, 3), {3, 0, 0}, {3, 0, 0}},
      {W::ShortRange(kParityOdd, 7, 0), {1, 7, 7}, {3, 0, 0}},
      {W::ShortRange(kParityOdd, 8, 0), {3, 0, 0}, {0, 8, 8}},
      {W::ShortRange(kParityEven, 7, 0), {3, 0, 0}, {1, 7, 7}},
      {W::ShortRange(kParityEven, 10, -20), {0, 10, 65526}, {1, 11, 65525}},  // 16-bit wrap
      {W::ShortRange(kParityMixed, 65535, 1), {2, 65535, 0}, {2, 65535, 0}},
  };
  for (const Case& c : cases) {
    HouseNumberRange range = DecodeShortRange(c.word);
    HouseNumberDecoder d(nullptr, nullptr);
    d.SetRanges(range.parity, range.first, range.last);
    EXPECT_EQ(Of(d.Side(0)), c.first) << std::hex << c.word;
    EXPECT_EQ(Of(d.Side(1)), c.second) << std::hex << c.word;
  }
}

TEST(HouseNumberRanges, LongWordsKeep32Bits) {
  std::string bytes = W::LongRange(kParityOdd, 100001, -100000);
  // Each char goes through uint8_t before it is widened; where char is signed, a byte of 0x80 or
  // more would otherwise set all the higher bits of the word.
  auto word = [&](size_t i) { return uint32_t(uint8_t(bytes[i])) << 24 | uint32_t(uint8_t(bytes[i + 1])) << 16 |
                                     uint32_t(uint8_t(bytes[i + 2])) << 8 | uint8_t(bytes[i + 3]); };
  // The first word holds the parity in its top two bits and the first number below them, and the
  // second word holds the signed step: 100001 - 100000 = 1.
  HouseNumberRange r = DecodeLongRange(word(0), word(4));
  EXPECT_EQ(r.parity, uint32_t(kParityOdd));
  EXPECT_EQ(r.first, 100001u);
  EXPECT_EQ(r.last, 1u);
  HouseNumberRange up = DecodeLongRange(3u << 30 | 5000000, 7);
  EXPECT_EQ(up.parity, uint32_t(kParityUndefined));
  EXPECT_EQ(up.last, 5000007u);
}

TEST(HouseNumberFormats, NumbersAreWrittenByTheirSideFormat) {
  struct Case {
    // Two % signs split a number in two. With the codes 0x21 0x12, 1205 splits into 12 and 5: the
    // first code gives the leading part's minimum widths at from and to (2 and 1), the second the
    // trailing part's (1 and 2), hence 12/5 and 12/05. The low half of the second code also sets
    // how many digits are split off.
    std::string format;
    uint32_t from, to;
    const char* fromText;
    const char* toText;
    // A # beside the % writes the number as a character code, 65 as A, and its place decides
    // whether the fixed text follows or precedes the letter. A prefix is cut to 9 characters.
    uint32_t mode;
  } cases[] = {
      {"%%\x22\x22-", 1234, 1234, "12-34", "12-34", kNumberComposed},
      {"#%", 65, 90, "A", "Z", kLetterBeforeSuffix},
      {"#%b", 65, 66, "Ab", "Bb", kLetterBeforeSuffix},
      {"Apt %#", 65, 66, "Apt A", "Apt B", kLetterAfterPrefix},
      {"No. %", 12, 14, "No. 12", "No. 14", kNumberComposed},
      {"%%\x21\x12/", 1205, 1205, "12/5", "12/05", kNumberComposed},
      {"%%\x30\x20-", 34, 34, "034-00", "34-", kNumberComposed},  // split count 0: no trailing digits
      {"%%\x22\x22-", 5, 5, "00-05", "00-05", kNumberComposed},
      {"", 1234, 1240, "1234", "1240", kNumberPlain},
      {"%%\x22", 1234, 1240, "1234", "1240", kNumberPlain},  // one width code: none
      {"%", 7, 9, "7", "9", kNumberPlain},
      {"LongPrefixText%", 7, 9, "LongPrefi7", "LongPrefi9", kNumberComposed},
  };
  for (const Case& c : cases) {
    HouseNumberDecoder d(nullptr, nullptr);
    // Mixed parity leaves both ends as given on both sides, so the second side can serve as the
    // unformatted comparison.
    d.SetRanges(kParityMixed, c.from, c.to);
    d.ParseHouseNumberFormat(c.format, 0);
    d.FormatAll();
    EXPECT_EQ(d.Format(0).mode, c.mode) << c.format;
    EXPECT_STREQ(d.Side(0).fromText, c.fromText) << c.format;
    EXPECT_STREQ(d.Side(0).toText, c.toText) << c.format;
    EXPECT_STREQ(d.Side(1).fromText, std::to_string(c.from).c_str()) << c.format;  // second side: plain
  }
}

// An entered text has to fit the side's format, parity and range. With the split format 12-5 reads
// as 1205, as if the trailing part were 05, and lies (1205 - 1000) / 1000 = 0.205 along the range.
// Letters and prefixes match in either case, and at most 9 digits are accepted, counted over both
// parts.
TEST(HouseNumberFormats, EnteredNumbersMatchTheirSide) {
  struct Case {
    std::string format;
    uint32_t parity, from, to;
    std::string entered;
    bool match;
    // Distance from the from end as a share of the whole range, also when the range descends: 104
    // in 110 to 100 is 6 / 10 = 0.6.
    double fraction;
  } cases[] = {
      {"%%\x22\x22-", kParityMixed, 1000, 2000, "12-34", true, 0.234},
      {"%%\x22\x22-", kParityMixed, 1000, 2000, "12-5", true, 0.205},
      {"%%\x22\x22-", kParityMixed, 1000, 2000, "1234", false, 0},  // no separator
      {"%%\x22\x22-", kParityMixed, 1000, 2000, "12-3x", false, 0},
      {"#%", kParityMixed, 60, 70, "a", true, 0.5},
      {"#%", kParityMixed, 60, 70, "ab", false, 0},
      {"", kParityEven, 100, 110, "105", false, 0},
      {"", kParityEven, 100, 110, "104", true, 0.4},
      {"", kParityEven, 110, 100, "104", true, 0.6},
      {"", kParityOdd, 101, 109, "104", false, 0},
      {"", kParityEven, 100, 110, "112", false, 0},
      {"", kParityEven, 100, 100, "100", true, 0},
      {"", kParityUndefined, 0, 0, "0", false, 0},
      {"", kParityEven, 100, 110, "", false, 0},
      {"", kParityEven, 100, 110, "10a", false, 0},
      {"", kParityMixed, 0, 4294967295u, "123456789", true, 123456789 / 4294967295.0},
      {"", kParityMixed, 0, 4294967295u, "1234567890", false, 0},  // more than 9 digits
      {"", kParityMixed, 0, 4294967295u, "99999999999999999999", false, 0},
      {"No. %", kParityMixed, 1, 101, "no. 51", true, 0.5},
      {"No. %", kParityMixed, 1, 101, "51", false, 0},
      {"%%\x22\x22-", kParityMixed, 0, 4294967295u, "123456-789", true, 123456789 / 4294967295.0},
      {"%%\x22\x22-", kParityMixed, 0, 4294967295u, "1234567-890", false, 0},
  };
  for (const Case& c : cases) {
    HouseNumberDecoder d(nullptr, nullptr);
    d.SetRanges(kParityMixed, 0, 0);
    d.ParseHouseNumberFormat(c.format, 0);
    // Writes the side directly, because SetRanges() would adjust ends and parity while spreading
    // them over two sides. It comes after parsing and leaves the parsed format in place.
    const_cast<HouseNumberSide&>(d.Side(0)) = {c.parity, c.from, c.to, {}, {}};
    double fraction = -1;
    EXPECT_EQ(d.MatchNumber(c.entered, 0, fraction), c.match) << c.format << " " << c.entered;
    if (c.match) {
      EXPECT_NEAR(fraction, c.fraction, 1e-12) << c.entered;
    }
  }
}

// FindSide() ignores blanks around the entered number and tries both sides. 107 is odd, so it
// falls on 101 to 109 at (107 - 101) / 8 = 0.75.
TEST(HouseNumberFormats, FindSideNamesTheSideOrBoth) {
  HouseNumberDecoder d(nullptr, nullptr);
  d.SetRanges(kParityEven, 100, 110);
  int side = -1;
  double fraction = -1;
  EXPECT_TRUE(d.FindSide("  107 ", side, fraction));
  EXPECT_EQ(side, 1);
  EXPECT_DOUBLE_EQ(fraction, 0.75);
  EXPECT_TRUE(d.FindSide("104", side, fraction));
  EXPECT_EQ(side, 0);
  EXPECT_FALSE(d.FindSide("99", side, fraction));
  EXPECT_STREQ(d.ParityText(0), "Even");
  EXPECT_STREQ(d.ParityText(1), "Odd");
  // Under mixed parity both sides hold the same numbers, so a match cannot tell them apart and
  // kSideBoth is returned.
  d.SetRanges(kParityMixed, 1, 99);
  EXPECT_TRUE(d.FindSide("50", side, fraction));
  EXPECT_EQ(side, HouseNumberDecoder::kSideBoth);
  EXPECT_STREQ(d.ParityText(1), "Mixed");
  // After a reset both sides are undefined with ends 0 and 0; even the number 0 must not match
  // them.
  d.Reset();
  EXPECT_STREQ(d.ParityText(0), "Undefined");
  EXPECT_FALSE(d.FindSide("0", side, fraction));
}

// Formats follow the text, each led by 0x02, and a lone format serves both sides. The literals are
// broken after some escapes because a hex escape takes every hex digit that follows: \x02A would
// be one character.
TEST(HouseNumberFormats, FormatsAreSplitFromTheirText) {
  struct Case {
    std::string text;
    bool cut;
    // With cut set, the length of the text before the first separator; without it, the full
    // length. Without cut a 0x01 ends the formats, with cut it stays part of the second one.
    size_t kept;
    std::string first, second;
  } cases[] = {
      {"Main St", true, 7, "", ""},
      {"Main St\x02" "A%\x02%B", true, 7, "A%", "%B"},
      {"X\x02%%\x02\x22-\x02%", true, 1, "%%\x02\x22-", "%"},  // a width code of 0x02 is no separator
      {"X\x02%%\x22\x02-\x02#%", true, 1, "%%\x22\x02-", "#%"},
      {"X\x02#%", true, 1, "#%", "#%"},
      {"X\x02" "A%\x02" "B%\x01tail", false, 12, "A%", "B%"},
      {"X\x02" "A%\x01tail", false, 9, "A%", "A%"},
      {"X\x02" "A%\x02" "B%\x01tail", true, 1, "A%", "B%\x01tail"},
  };
  for (const Case& c : cases) {
    // Preset so that a text without formats is seen to empty both strings instead of leaving them
    // alone.
    std::string first = "old", second = "old";
    EXPECT_EQ(SplitHouseNumberFormats(c.text, c.cut, first, second), c.kept) << c.text;
    EXPECT_EQ(first, c.first) << c.text;
    EXPECT_EQ(second, c.second) << c.text;
  }
}

TEST(HouseNumberFormats, InterpolationBetweenTheEnds) {
  double f = -1;
  // Equal ends give 0, which keeps the division by the length of the range out of play.
  EXPECT_TRUE(InterpolateHouseNumber(7, 7, 7, kParityOdd, f));
  EXPECT_EQ(f, 0);
  EXPECT_TRUE(InterpolateHouseNumber(25, 0, 100, kParityMixed, f));
  EXPECT_DOUBLE_EQ(f, 0.25);
  // 25 is odd and so is refused on an even range; an undefined or unknown parity refuses every
  // number.
  EXPECT_FALSE(InterpolateHouseNumber(25, 0, 100, kParityEven, f));
  EXPECT_FALSE(InterpolateHouseNumber(25, 0, 100, kParityUndefined, f));
  EXPECT_FALSE(InterpolateHouseNumber(25, 0, 100, 7, f));
}

// Address records and decoding through the database.
class AddressTest : public AttributeFixture {
 protected:
  // The tests rely on this order: the addresses become records 1 to 4, namely a plain number, a
  // linked name, an unreadable name position and an overlong name.
  void SetUp() override {
    city_ = addresses_.AddName("Springfield");
    addresses_.Names().PadToOffset(240);
    across_ = addresses_.AddName("Shelbyville Heights");  // crosses into record 2
    county_ = addresses_.AddName("Lanark");
    state_ = addresses_.AddName("Ontario");
    zip_ = addresses_.AddName("K7A 4S5");
    plain_ = addresses_.AddAddress(90210, city_);
    linked_ = addresses_.AddAddress(W::NameLink(zip_), across_, county_, state_);
    addresses_.AddAddress(0, StreamPosition::At(1, 250).value);
    addresses_.AddAddress(0, addresses_.AddName(std::string(60, 'Q')));
    // The top digit of a field code is the kind and the next one the width in bytes, so 0xA400 is
    // kind 10 with 4 bytes and 0xB800 kind 11 with 8.
    rangeField_ = uint8_t(streams_.AddField("Range", 0xA400));
    longField_ = uint8_t(streams_.AddField("Long", 0xB800));
    recordField_ = uint8_t(streams_.AddField("Record", 0xD400));
    record16Field_ = uint8_t(streams_.AddField("Record16", 0xC200));
    formatField_ = uint8_t(streams_.AddField("Format", 0xE400));
    numberField_ = uint8_t(streams_.AddField("Number", 0x2100));
  }
  // To be called after Open(). The decoder keeps a pointer to pair_, which is why the pair is a
  // member and not a local; a second call replaces both.
  HouseNumberDecoder& Decoder(uint16_t extended) {
    pair_ = Addresses(extended);
    decoder_ = std::make_unique<HouseNumberDecoder>(&Formatter(), &pair_);
    return *decoder_;
  }

  uint32_t city_, across_, county_, state_, zip_, plain_, linked_;
  uint8_t rangeField_, longField_, recordField_, record16Field_, formatField_, numberField_;
  RecordTypePair pair_;
  std::unique_ptr<HouseNumberDecoder> decoder_;
};

TEST_F(AddressTest, EntriesWithAndWithoutTheExtendedFields) {
  Open();
  RecordTypePair basic = Addresses(0);
  AddressEntry e;
  ASSERT_TRUE(ReadAddressEntry(basic, plain_, e));
  EXPECT_EQ(e.number, 90210u);
  EXPECT_STREQ(e.name, "Springfield");
  EXPECT_STREQ(e.second, "90210");
  EXPECT_EQ(e.flag, 0);
  RecordTypePair extended = Addresses(1);
  // The first word of this record is a name link, so the number reads 0 and the second text is the
  // linked name instead of decimal digits.
  ASSERT_TRUE(ReadAddressEntry(extended, linked_, e));
  EXPECT_EQ(e.number, 0u);
  EXPECT_STREQ(e.name, "Shelbyville Heights");
  EXPECT_STREQ(e.second, "K7A 4S5");
  EXPECT_EQ(e.secondIsName, 1);
  EXPECT_STREQ(e.third, "Lanark");
  EXPECT_STREQ(e.fourth, "Ontario");
  EXPECT_EQ(e.flag, 1);
  // The entry still holds the linked record's texts, so this also shows that old names are
  // cleared.
  ASSERT_TRUE(ReadAddressEntry(extended, plain_, e));
  EXPECT_STREQ(e.second, "90210");
  EXPECT_STREQ(e.third, "");  // name id 0: no name
  ASSERT_TRUE(ReadAddressEntry(basic, 4, e));
  EXPECT_EQ(std::string(e.name), std::string(42, 'Q'));
}

TEST_F(AddressTest, RecordsAndNamesThatCannotBeReadFail) {
  Open();
  RecordTypePair pair = Addresses(0);
  AddressEntry e;
  // Record numbers start at 1 and four addresses were written, so 0 and 5 lie just outside on
  // either side.
  EXPECT_FALSE(ReadAddressEntry(pair, 0, e));
  EXPECT_FALSE(ReadAddressEntry(pair, 5, e));
  EXPECT_FALSE(ReadAddressEntry(pair, 3, e));  // name offset 250
  EXPECT_STREQ(e.name, "");
  char text[43];
  EXPECT_FALSE(ReadNameText(pair, StreamPosition::At(1, 248), text, 42));
  EXPECT_FALSE(ReadNameText(pair, StreamPosition::At(9, 0), text, 42));
  // Slot 0 stands for no name: the read succeeds with an empty text, unlike a position that cannot
  // be read.
  EXPECT_TRUE(ReadNameText(pair, StreamPosition::At(0, 7), text, 42));
  EXPECT_STREQ(text, "");
  EXPECT_TRUE(ReadNameText(pair, StreamPosition{across_}, text, 5));
  EXPECT_STREQ(text, "Shelb");
  EXPECT_TRUE(LoadNameRecord(pair, 2));
  EXPECT_FALSE(LoadNameRecord(pair, 3));
  uint32_t words[4];
  EXPECT_TRUE(LoadAddressRecord(pair, linked_, words));
  EXPECT_EQ(words[1], across_);
  EXPECT_EQ(ResolveNameLink(words[0]), StreamPosition{zip_});
}

TEST_F(AddressTest, AShortRangeWordDecodesWithItsAddress) {
  Open();
  HouseNumberDecoder& d = Decoder(0);
  EXPECT_FALSE(d.Decode());  // nothing set
  d.SetRangeWord(W::ShortRange(kParityEven, 100, 10));
  EXPECT_FALSE(d.Decode());  // no record
  d.SetRecordNumber(int32_t(plain_));
  ASSERT_TRUE(d.Decode());
  EXPECT_TRUE(d.IsDecoded());
  EXPECT_EQ(Of(d.Side(0)), (SideValues{0, 100, 110}));
  EXPECT_EQ(Of(d.Side(1)), (SideValues{1, 101, 109}));
  EXPECT_STREQ(d.Entry().name, "Springfield");
  d.FormatAll();
  EXPECT_STREQ(d.Side(1).toText, "109");
  // Setting the empty range word makes the next Decode() fail, and the earlier success no longer
  // counts as decoded.
  d.SetRangeWord(HouseNumberDecoder::kNoRangeWord);
  EXPECT_FALSE(d.Decode());
  EXPECT_FALSE(d.IsDecoded());
}

TEST_F(AddressTest, LinkedRangesCarryTheirRecordAndFormats) {
  // The two format fields hold 4 bytes each and are joined before splitting, so the 0x02 in the
  // second ends the first side's format: %% with two width codes and a dash, then #% for the other
  // side.
  uint32_t oneRange = streams_.AddRecord({{rangeField_, Be32(W::ShortRange(kParityOdd, 7, 0))},
                                          {recordField_, Be32(linked_)},
                                          {formatField_, "%%\x22\x22"},
                                          {formatField_, std::string("-\x02#%", 4)}});
  // Two range fields give each side its own range, unchanged: the odd side keeps 200100 as its
  // end, although that number is even.
  uint32_t twoRanges = streams_.AddRecord({{longField_, W::LongRange(kParityEven, 200000, 100)},
                                           {longField_, W::LongRange(kParityOdd, 200001, 99)},
                                           {record16Field_, Be16(uint16_t(plain_))}});
  uint32_t otherKind = streams_.AddRecord({{rangeField_, Be32(W::ShortRange(kParityEven, 2, 2))}, {numberField_, "\x01"}});
  uint32_t noRange = streams_.AddRecord({{recordField_, Be32(plain_)}});
  uint32_t badRecord = streams_.AddRecord({{rangeField_, Be32(W::ShortRange(kParityEven, 2, 2))}, {recordField_, Be32(77)}});
  // A field that cannot be formatted: the ranges before it are not used.
  uint32_t undefinedField = streams_.AddRecord({{rangeField_, Be32(W::ShortRange(kParityEven, 2, 2))}, {200, "\x01"}});
  Open();
  HouseNumberDecoder& d = Decoder(1);
  // The linked record carries its own record number, which takes precedence over this one.
  d.SetRecordNumber(int32_t(plain_));
  d.SetRangeWord(W::RangeLink(oneRange));
  ASSERT_TRUE(d.Decode());
  EXPECT_EQ(Of(d.Side(0)), (SideValues{1, 7, 7}));
  EXPECT_EQ(Of(d.Side(1)), (SideValues{3, 0, 0}));
  EXPECT_EQ(d.RecordToRead(), linked_);
  EXPECT_STREQ(d.Entry().name, "Shelbyville Heights");
  EXPECT_TRUE(d.FormatsFromRecord());
  EXPECT_EQ(d.Format(0).mode, uint32_t(kNumberComposed));
  EXPECT_EQ(d.Format(1).mode, uint32_t(kLetterBeforeSuffix));
  d.FormatAll();
  EXPECT_STREQ(d.Side(0).fromText, "00-07");

  // Uses the same decoder again to show that formats from the previous linked record do not
  // linger.
  d.SetRangeWord(W::RangeLink(twoRanges));
  ASSERT_TRUE(d.Decode());
  EXPECT_FALSE(d.FormatsFromRecord());
  EXPECT_EQ(Of(d.Side(0)), (SideValues{0, 200000, 200100}));
  EXPECT_EQ(Of(d.Side(1)), (SideValues{1, 200001, 200100}));
  EXPECT_STREQ(d.Entry().name, "Springfield");

  // In turn: a field of a kind that does not belong here, no range at all, an address record that
  // does not exist, and an undefined field number.
  for (uint32_t bad : {otherKind, noRange, badRecord, undefinedField}) {
    d.SetRangeWord(W::RangeLink(bad));
    EXPECT_FALSE(d.Decode()) << bad;
  }
  d.SetRangeWord(0x80000000u | 1u | 250u << 23);  // offset 250 of slot 1
  EXPECT_FALSE(d.Decode());
  d.SetRangeWord(0x80000000u | 0x7FFFFFu);  // a slot far past the stream
  EXPECT_FALSE(d.Decode());
}

}  // namespace
}  // namespace ostrel
