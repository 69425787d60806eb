/*
 * Checks reading of texts that run on across fixed-size database records, and the formatting of
 * attribute records whose fields are described by a definition table. Both fixtures stage their
 * data through writers and call Open() before reading it. A StreamPosition names a slot and an
 * offset below 248 in it; a successful read moves it past what was consumed, and a failed one
 * leaves it alone. The formatter walks the fields from such a position, looks up each field number
 * among the definitions, and leaves a text or raw bytes per field until the record ends or a field
 * cannot be formatted.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mapdb/attributes/record_formatter.h"
#include "mapdb/attributes/record_stream.h"
#include "tests/mapdb/attribute_fixture.h"

namespace ostrel {
namespace {

using namespace ostrel::testing;

using namespace ostrel::mapwrite;

class RecordStreamTest : public AttributeFixture {
 protected:
  // Needs an open database, since binding finds the records of the text type there. A failed
  // Bind() is reported here, but the stream is still returned.
  TextRecordStream TextStream() {
    TextRecordStream s(false);
    EXPECT_TRUE(s.Bind(0, streams_.TextFile(), streams_.TextType()));
    return s;
  }
  // Returns all max bytes whatever the outcome; those not filled stay zero. The caller has to look
  // at ok before trusting the result, and at moves along with the stream.
  std::string Read(TextRecordStream& s, StreamPosition& at, size_t max, uint8_t terminator, bool& ok) {
    std::string out(max, '\0');
    ok = s.Read(at, {reinterpret_cast<uint8_t*>(out.data()), max}, terminator);
    return out;
  }
};

// From offset 240 a record has 8 bytes left, so the 20 characters split into 8 and 12 and the
// position ends at slot 2, offset 12. Append() writes no terminator, so the next text starts right
// there.
TEST_F(RecordStreamTest, ATextAcrossTwoRecordsEndsInTheNextSlot) {
  streams_.Texts().PadToOffset(240);
  uint32_t start = streams_.Texts().Append("abcdefghijklmnopqrst");
  streams_.AddText("tail");
  Open();
  TextRecordStream s = TextStream();
  EXPECT_EQ(s.LastSlot(), 2u);
  StreamPosition at{start};
  ASSERT_EQ(at, StreamPosition::At(1, 240));
  bool ok = false;
  EXPECT_EQ(Read(s, at, 20, kNoTerminator, ok), "abcdefghijklmnopqrst");
  EXPECT_TRUE(ok);
  EXPECT_EQ(at, StreamPosition::At(2, 12));
  char text[10];
  EXPECT_TRUE(s.ReadText(at, text, 9));
  EXPECT_STREQ(text, "tail");
}

// The maximum limits what is stored, not what is consumed, so the position can be used for the
// next text even after a cut.
TEST_F(RecordStreamTest, AShortMaximumStillConsumesTheWholeText) {
  uint32_t start = streams_.AddText("Riverside");
  uint32_t next = streams_.AddText("x");
  Open();
  TextRecordStream s = TextStream();
  StreamPosition at{start};
  bool ok = false;
  std::string five = Read(s, at, 5, 0, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(five, "River");
  EXPECT_EQ(at.value, next);  // 9 characters and the terminator consumed
}

TEST_F(RecordStreamTest, ReadsThatCannotBeServedFailAndKeepThePosition) {
  streams_.AddText("only");
  Open();
  TextRecordStream s = TextStream();
  struct Case {
    StreamPosition at;
    const char* why;
  } cases[] = {
      {StreamPosition::At(1, 248), "offset 248"},
      {StreamPosition::At(1, 255), "offset 255"},
      {StreamPosition::At(2, 0), "slot past the last"},
      {StreamPosition::At(0, 3), "slot 0"},
  };
  // The position is compared as well as the result, since a caller may go on using it after a
  // failed read.
  for (const Case& c : cases) {
    StreamPosition at = c.at;
    bool ok = true;
    Read(s, at, 4, kNoTerminator, ok);
    EXPECT_FALSE(ok) << c.why;
    EXPECT_EQ(at, c.at) << c.why;
  }
  // A read that runs off the end of the stream fails too.
  StreamPosition at = StreamPosition::At(1, 246);
  // From offset 246 the last slot has 2 bytes left. The read crosses into a slot that does not
  // exist, and the position must not be left half way.
  bool ok = true;
  Read(s, at, 4, kNoTerminator, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(at, StreamPosition::At(1, 246));
}

TEST_F(RecordStreamTest, TheLastByteOfTheStreamCanBeRead) {
  streams_.Texts().PadToOffset(247);
  uint32_t last = streams_.Texts().Append("Z");
  Open();
  TextRecordStream s = TextStream();
  StreamPosition at{last};
  bool ok = false;
  EXPECT_EQ(Read(s, at, 1, kNoTerminator, ok), "Z");
  EXPECT_TRUE(ok);
  // The position moves on to a slot that does not exist, yet the read succeeds: the next record is
  // needed only when more bytes are asked for.
  EXPECT_EQ(at, StreamPosition::At(2, 0));
}

// With a maximum of 10 the search for the terminator covers 10 + 248 = 258 bytes, terminator
// included. 257 characters just fit; 258 do not, and the position stays at their start.
TEST_F(RecordStreamTest, AnUnterminatedTextIsGivenUpOneRecordBeyondTheMaximum) {
  uint32_t fits = streams_.Texts().Append(std::string(257, 'x') + '\0');  // 10 + 248 bytes
  uint32_t tooLong = streams_.Texts().Append(std::string(258, 'y') + '\0');
  Open();
  TextRecordStream s = TextStream();
  StreamPosition at{fits};
  bool ok = false;
  EXPECT_EQ(Read(s, at, 10, 0, ok), std::string(10, 'x'));
  EXPECT_TRUE(ok);
  EXPECT_EQ(at.value, tooLong);
  Read(s, at, 10, 0, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(at.value, tooLong);
}

// A bound type without records is a valid, counted state with last slot 0, whereas an unbound
// stream has nothing to read at all. Both refuse slot 1.
TEST_F(RecordStreamTest, ATypeWithoutRecordsIsCountedAndNeverRead) {
  Open();
  TextRecordStream s = TextStream();
  EXPECT_TRUE(s.IsCounted());
  EXPECT_EQ(s.LastSlot(), 0u);
  EXPECT_FALSE(s.LoadRecord(1));
  TextRecordStream unbound;
  EXPECT_FALSE(unbound.LoadRecord(1));
  StreamPosition at = StreamPosition::At(1, 0);
  uint8_t byte = 0;
  EXPECT_FALSE(unbound.Read(at, {&byte, 1}, kNoTerminator));
}

TEST_F(RecordStreamTest, ASlotHoldingAnotherRecordTypeIsNotRead) {
  streams_.Texts().Append(std::string(3 * 248, 'a'));
  Open();
  // The database is closed before the slot is replaced, and the container is then built and
  // attached anew so that the changed bytes are the ones read.
  DbClose();
  // Slot 2 of the text file carries the definition record type.
  std::string foreign = DbWriter::Slot(int16_t(streams_.DefinitionType() - 10000),
                                       uint32_t(streams_.TextFile()) << 24 | 2, 254);
  writer_.PutSlot(streams_.TextFile(), 2, foreign);
  CloseMapContainers();
  ASSERT_TRUE(AttachBytes(0, ContainerOf(writer_), "u.vkx"));
  ASSERT_EQ(DbOpen("attr", "o"), kDbOk);
  TextRecordStream s = TextStream();
  // The foreign slot does not shorten the stream: the last slot is still 3.
  EXPECT_EQ(s.LastSlot(), 3u);
  EXPECT_TRUE(s.LoadRecord(1));
  EXPECT_FALSE(s.LoadRecord(2));
  // A refused slot must not spoil the stream for the slots after it.
  EXPECT_TRUE(s.LoadRecord(3));
}

TEST_F(RecordStreamTest, RecordTypePairsCountBothTypes) {
  addresses_.AddName("Oakville");
  addresses_.AddAddress(10, 1);
  addresses_.AddAddress(20, 1);
  Open();
  RecordTypePair pair = Addresses(1);
  EXPECT_TRUE(pair.IsValid());
  // The first count is that of the addresses, the second that of the name records; one short name
  // fills one record.
  EXPECT_EQ(pair.firstCount, 2u);
  EXPECT_EQ(pair.secondCount, 1u);
  EXPECT_EQ(pair.flag, 1);
  RecordTypePair bad;
  // A Set() that fails leaves the pair invalid, and Init() puts the database back to -1.
  EXPECT_FALSE(bad.Set(0, 0, 9999, 1, 10001, 0));
  EXPECT_FALSE(bad.IsValid());
  bad.Init();
  EXPECT_EQ(bad.database, -1);
}

// The fields of one attribute table and the texts formatting gives them.
class FormatterTest : public AttributeFixture {
 protected:
  struct Formatted {
    bool ok;
    std::vector<std::string> texts;
  };
  // Formats first and collects afterwards, because FieldCount() belongs to the latest record. The
  // texts are copied into strings, so they do not depend on the formatter's next call, and after a
  // failure they are those of the fields before it.
  Formatted FormatAt(uint32_t position) {
    AttributeRecordFormatter& f = Formatter();
    Formatted out{f.FormatRecord(StreamPosition{position}), {}};
    for (uint32_t k = 0; k < f.FieldCount(); ++k) out.texts.push_back(f.Field(k).text);
    return out;
  }
};

// Covers kinds, units and divisors together. In 0x2213 the digits are kind 2, width 2, unit 1 and
// divisor 3, which divides by 100: 300 becomes 3 sec and 6000 becomes 1 min. Lengths turn into km
// when large, and 3 nautical miles become 3 * 1.853 = 5.559 km.
TEST_F(FormatterTest, NumbersEnumerationsAndBitSets) {
  int duration = streams_.AddField("Duration", 0x2213);
  int height = streams_.AddField("Height", 0x5420);
  int shortHeight = streams_.AddField("Short", 0x5220);
  // The value indexes the items from 0, so 2 is Blue; 3 is past the list and reads as no value,
  // while 0xFE and 0xFF are reserved.
  int colour = streams_.AddField("Colour", 0x0003, {"Red", "Green", "Blue"});
  // Bits are written lowest first within each byte: 0x01 0x80 sets the first and the sixteenth of
  // the 40 digits.
  int bits = streams_.AddField("Flags", 0x9500);
  // This kind gives an empty text, but its byte is still consumed, so the field after it is read
  // correctly.
  int skipped = streams_.AddField("Spare", 0xF100);
  int note = streams_.AddField("Note", 0x1400);
  int depth = streams_.AddField("Depth", 0x2824);  // width 8 read as 4, /1000 m
  int range = streams_.AddField("Range", 0x6270);   // nautical miles
  int speed = streams_.AddField("Speed", 0x8180);   // knots
  uint32_t noteText = streams_.AddText("Lighthouse keeper's cottage");
  auto f = [](int n) { return uint8_t(n); };
  struct Case {
    std::vector<std::pair<uint8_t, std::string>> fields;
    std::vector<std::string> texts;
  } cases[] = {
      {{{f(duration), Be16(300)}}, {"3 sec"}},
      {{{f(duration), Be16(255)}}, {"Data not available"}},
      {{{f(duration), Be16(254)}}, {"Unknown"}},
      {{{f(height), Be32(0xFFFFFFF6)}}, {"-10 m"}},
      {{{f(shortHeight), Be16(0xFFF6)}}, {"65.526000 km"}},  // 2 bytes are never sign-extended
      {{{f(colour), "\x02"}, {f(colour), "\x03"}, {f(colour), "\xFE"}, {f(colour), "\xFF"}},
       {"Blue", "No value", "Unknown", "Data not available"}},
      {{{f(bits), std::string("\x01\x80\0\0\0", 5)}}, {"1" + std::string(14, '0') + "1" + std::string(24, '0')}},
      {{{f(skipped), "\x07"}, {f(duration), Be16(6000)}}, {"", "1 min"}},
      {{{f(note), Be32(noteText)}}, {"Lighthouse keeper's cottage"}},
      {{{f(depth), Be32(12500)}}, {"12.500000 m"}},
      {{{f(range), Be16(3)}}, {"5.559000 km"}},
      {{{f(speed), "\x14"}}, {"37.060000 km/h"}},
      {{}, {}},
  };
  std::vector<uint32_t> positions;
  // Records are written before Open() and their positions kept, so that one database serves all
  // the cases.
  for (const Case& c : cases) positions.push_back(streams_.AddRecord(c.fields));
  Open();
  ASSERT_TRUE(Formatter().IsReady());
  for (size_t i = 0; i < std::size(cases); ++i) {
    Formatted out = FormatAt(positions[i]);
    EXPECT_TRUE(out.ok) << i;
    EXPECT_EQ(out.texts, cases[i].texts) << i;
  }
  EXPECT_STREQ(Formatter().Definitions()->Entry(uint32_t(colour)).interpreter->Name(), "Colour");
}

// Raw kinds leave the text empty and hand out their bytes; Word() and Code() put them together
// big-endian, as Be32() and Be16() wrote them.
TEST_F(FormatterTest, RawKindsHandOutTheirBytes) {
  int word = streams_.AddField("Range", 0xA400);
  int words = streams_.AddField("Long", 0xB800);
  int narrowReal = streams_.AddField("Real", 0xB200);  // kind 11 below 4 bytes reads 4
  int code16 = streams_.AddField("Code16", 0xC200);
  int code32 = streams_.AddField("Code32", 0xD400);
  int chars = streams_.AddField("Format", 0xE400);
  int noChars = streams_.AddField("Format2", 0xE200);
  uint32_t at = streams_.AddRecord({{uint8_t(word), Be32(0x12345678)},
                                    {uint8_t(words), Be32(0xCAFEBABE) + Be32(7)},
                                    {uint8_t(narrowReal), Be32(9)},
                                    {uint8_t(code16), Be16(0xBEEF)},
                                    {uint8_t(code32), Be32(0x01020304)},
                                    {uint8_t(chars), "#%ab"},
                                    {uint8_t(noChars), "zz"}});
  Open();
  AttributeRecordFormatter& f = Formatter();
  ASSERT_TRUE(f.FormatRecord(StreamPosition{at}));
  ASSERT_EQ(f.FieldCount(), 7u);
  EXPECT_EQ(f.Field(0).raw.Word(0), 0x12345678u);
  EXPECT_EQ(f.Field(0).raw.count, 4);
  EXPECT_EQ(f.Field(1).raw.Word(0), 0xCAFEBABEu);
  EXPECT_EQ(f.Field(1).raw.Word(1), 7u);
  EXPECT_EQ(f.Field(2).raw.Word(0), 9u);
  EXPECT_EQ(f.Field(3).raw.Code(), 0xBEEFu);
  EXPECT_EQ(f.Field(4).raw.Code(), 0x01020304u);
  std::span<const uint8_t> bytes = f.Field(5).raw.Bytes();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "#%ab");
  // Character fields of 2 bytes hand out nothing, although their bytes are consumed.
  EXPECT_EQ(f.Field(6).raw.count, 0);
  for (uint32_t k = 0; k < 7; ++k) EXPECT_STREQ(f.Field(k).text, "") << k;
  EXPECT_EQ(f.Field(5).Kind(), kFieldRawBytes);
}

// Big-endian bytes of the low `width` bytes of v.
std::string BeBytes(uint64_t v, uint32_t width) {
  std::string bytes;
  // Runs from the highest byte down, so 0x1234 over 2 bytes gives 0x12, 0x34. Bytes beyond the
  // eighth are written as 0, because shifting a 64-bit value by 64 or more is undefined.
  for (uint32_t i = width; i-- > 0;) bytes.push_back(char(i < 8 ? v >> (8 * i) & 0xFF : 0));
  return bytes;
}

// Every width a number field can have, 1 to 8 bytes, read whole (8 as 4)
// and big-endian, with the field after it found where the writer put it.
TEST_F(FormatterTest, NumbersOfEveryWidthAreReadWholeAndTheFieldsAfterThemKept) {
  int after = streams_.AddField("After", 0x8100);
  // Sign extension is the point to watch: 0xFFFFF6 over 3 bytes stays 16777206, while 0xFFFFFFFFF6
  // over 5 bytes is -10. Over 7 bytes 0xFFFFFFFFFFF6 is positive, because its top byte is 0.
  struct Case {
    uint16_t code;      // kind, width; no unit, no divisor
    uint64_t value;     // as written, big-endian over the value's bytes
    uint32_t written;   // bytes the value takes in the stream
    // The number is followed by a space even when there is no unit. Values that do not fit 32 bits
    // come out with six decimals.
    const char* text;
  } cases[] = {
      {0x8100, 0xC8, 1, "200 "},
      {0x8200, 0x1234, 2, "4660 "},
      {0x8300, 0x010203, 3, "66051 "},
      {0x8400, 0x01020304, 4, "16909060 "},
      {0x8500, 0x0102030405, 5, "4328719365.000000 "},
      {0x8600, 0x010203040506, 6, "1108152157446.000000 "},
      {0x8700, 0x01020304050607, 7, "283686952306183.000000 "},
      {0x8800, 0x01020304, 4, "16909060 "},  // a width of 8 takes 4 bytes
      // Signed: narrower than 4 bytes never sign-extended, 4 to 7 bytes
      // two's complement over their width.
      {0x3300, 0xFFFFF6, 3, "16777206 "},
      {0x3400, 0xFFFFFFF6, 4, "-10 "},
      {0x3500, 0xFFFFFFFFF6, 5, "-10 "},
      {0x3600, 0xFFFFFFFFFFF6, 6, "-10 "},
      {0x3700, 0xFFFFFFFFFFF6, 7, "281474976710646.000000 "},
      {0x3700, 0x80000000000000, 7, "-36028797018963968.000000 "},
      {0x3500, 0x7FFFFFFFFF, 5, "549755813887.000000 "},
      // The reserved values are the raw number's, whatever the width.
      {0x4300, 65535, 3, "Data not available"},
      {0x6600, 4294967294u, 6, "Unknown"},
      {0x7500, 2147483647, 5, "Data not available"},
      {0x2300, 255, 3, "Data not available"},
  };
  std::vector<uint32_t> positions;
  for (const Case& c : cases) {
    int field = streams_.AddField("Number", c.code);
    // The trailing field proves how many bytes were consumed: one too many or too few, and its
    // field number would be read from the wrong place.
    positions.push_back(streams_.AddRecord({{uint8_t(field), BeBytes(c.value, c.written)}, {uint8_t(after), "\x07"}}));
  }
  Open();
  for (size_t i = 0; i < std::size(cases); ++i) {
    Formatted out = FormatAt(positions[i]);
    EXPECT_TRUE(out.ok) << std::hex << cases[i].code;
    EXPECT_EQ(out.texts, (std::vector<std::string>{cases[i].text, "7 "})) << std::hex << cases[i].code;
  }
}

// A raw value of a width its kind has no form for is skipped whole: no
// bytes are handed out, and the fields after it are read.
TEST_F(FormatterTest, RawValuesOfOtherWidthsAreSkippedWhole) {
  // These widths are defined and at most 8 bytes, so the record can go on; a width of 9 would end
  // it instead.
  int after = streams_.AddField("After", 0x8100);
  int word3 = streams_.AddField("Range3", 0xA300);
  int long6 = streams_.AddField("Long6", 0xB600);
  int code1 = streams_.AddField("Code1", 0xC100);
  int code7 = streams_.AddField("Code7", 0xD700);
  int chars5 = streams_.AddField("Format5", 0xE500);
  uint32_t at = streams_.AddRecord({{uint8_t(word3), "abc"},
                                    {uint8_t(long6), "abcdef"},
                                    {uint8_t(code1), "a"},
                                    {uint8_t(code7), "abcdefg"},
                                    {uint8_t(chars5), "abcde"},
                                    {uint8_t(after), "\x07"}});
  Open();
  AttributeRecordFormatter& f = Formatter();
  ASSERT_TRUE(f.FormatRecord(StreamPosition{at}));
  ASSERT_EQ(f.FieldCount(), 6u);
  // A count of 0 is how a caller tells a skipped raw value from one it can use.
  for (uint32_t k = 0; k < 5; ++k) EXPECT_EQ(f.Field(k).raw.count, 0) << k;
  EXPECT_STREQ(f.Field(5).text, "7 ");
}

// A failure ends the record but keeps the fields before it. FieldCount() excludes the failed
// field, whose slot can still be inspected: its text is empty and its code tells an undefined
// number from a definition that exists but cannot be used.
TEST_F(FormatterTest, AFieldThatCannotBeFormattedEndsTheRecord) {
  int count = streams_.AddField("Count", 0x8100);
  int oddWidth = streams_.AddField("Odd", 0x2000);   // no value is 0 bytes wide
  int wide = streams_.AddField("Wide", 0x2F00);      // nor wider than 8
  int lost = streams_.AddDefinition(0x00FFFFFF, 0x8100);  // its name is nowhere
  // The last field is well formed but never reached: without a definition the width of the value
  // before it is unknown.
  uint32_t undefined = streams_.AddRecord({{uint8_t(count), "\x05"}, {200, "\x01"}, {uint8_t(count), "\x06"}});
  uint32_t odd = streams_.AddRecord({{uint8_t(count), "\x05"}, {uint8_t(oddWidth), std::string("\0\1\2", 3)}});
  int nine = streams_.AddField("Nine", 0x7900);
  int rawWide = streams_.AddField("RawWide", 0xB900);
  uint32_t beyond = streams_.AddRecord({{uint8_t(count), "\x05"}, {uint8_t(nine), std::string(9, '\x01')}});
  uint32_t rawBeyond = streams_.AddRecord({{uint8_t(count), "\x05"}, {uint8_t(rawWide), std::string(9, '\x01')}});
  uint32_t tooWide = streams_.AddRecord({{uint8_t(wide), std::string(15, '\x01')}});
  uint32_t noName = streams_.AddRecord({{uint8_t(lost), "\x01"}});
  uint32_t empty = streams_.AddRecord({});
  Open();
  AttributeRecordFormatter& f = Formatter();
  // An undefined field number: the fields before it are kept, its slot is empty.
  EXPECT_FALSE(f.FormatRecord(StreamPosition{undefined}));
  EXPECT_EQ(f.FieldCount(), 1u);
  EXPECT_STREQ(f.Field(0).text, "5 ");
  EXPECT_STREQ(f.Field(1).text, "");
  EXPECT_EQ(f.Field(1).code, 0xFFFF);
  EXPECT_FALSE(f.FormatRecord(StreamPosition{odd}));
  EXPECT_EQ(f.FieldCount(), 1u);
  // The definition exists, so its code is kept here, unlike the 0xFFFF of an undefined field
  // number.
  EXPECT_EQ(f.Field(1).code, 0x2000);
  EXPECT_STREQ(f.Field(1).text, "");
  // Widths beyond the 8 bytes a value can have: refused, not read in part.
  for (uint32_t at : {beyond, rawBeyond}) {
    EXPECT_FALSE(f.FormatRecord(StreamPosition{at}));
    EXPECT_EQ(f.FieldCount(), 1u);
    EXPECT_STREQ(f.Field(0).text, "5 ");
    EXPECT_STREQ(f.Field(1).text, "");
    EXPECT_EQ(f.Field(1).raw.count, 0);
  }
  // A width that no value can have leaves the definition without an interpreter, and so does a
  // name that cannot be read.
  EXPECT_EQ(f.Definitions()->Entry(uint32_t(nine)).interpreter, nullptr);
  // The very first field fails, so nothing is kept and the count is 0.
  EXPECT_FALSE(f.FormatRecord(StreamPosition{tooWide}));
  EXPECT_EQ(f.FieldCount(), 0u);
  EXPECT_FALSE(f.FormatRecord(StreamPosition{noName}));
  EXPECT_EQ(f.Definitions()->Entry(uint32_t(lost)).interpreter, nullptr);
  // An empty record is a success with no fields, not a failure.
  EXPECT_TRUE(f.FormatRecord(StreamPosition{empty}));
  EXPECT_EQ(f.FieldCount(), 0u);
}

// Reaching the limit is no failure: of 300 fields the first 256 are kept, the other 44 are left
// unread, and the result is still true.
TEST_F(FormatterTest, ASequenceEndsAfter256Fields) {
  int spare = streams_.AddField("Spare", 0xF100);
  std::vector<std::pair<uint8_t, std::string>> fields(300, {uint8_t(spare), "\x01"});
  uint32_t at = streams_.AddRecord(fields);
  Open();
  EXPECT_TRUE(Formatter().FormatRecord(StreamPosition{at}));
  EXPECT_EQ(Formatter().FieldCount(), 256u);
}

// Items and referred texts are cut to 51 characters, field names to 61. A text that is too long is
// shortened without failing the record; a reference that leads nowhere does fail it.
TEST_F(FormatterTest, TextsAndEnumerationItemsAreCutTo51Characters) {
  std::string longText(70, 'L');
  int item = streams_.AddField(std::string(80, 'N'), 0x0001, {longText});
  int note = streams_.AddField("Note", 0x1400);
  uint32_t text = streams_.AddText(longText);
  // The low byte of a position is the offset and the rest the slot: 0x00FF0000 shifted right by 8
  // is 0xFF00.
  uint32_t badRef = 0x00FF0000;  // slot 65280: not in the stream
  uint32_t at = streams_.AddRecord({{uint8_t(item), std::string(1, '\0')}, {uint8_t(note), Be32(text)}});
  uint32_t bad = streams_.AddRecord({{uint8_t(note), Be32(badRef)}});
  Open();
  Formatted out = FormatAt(at);
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(out.texts, (std::vector<std::string>{std::string(51, 'L'), std::string(51, 'L')}));
  EXPECT_EQ(std::string(Formatter().Definitions()->Entry(uint32_t(item)).interpreter->Name()), std::string(61, 'N'));
  // The earlier record left 51 characters in field 0, so the empty text below also shows that the
  // slot was cleared.
  Formatted failed = FormatAt(bad);
  EXPECT_FALSE(failed.ok);
  EXPECT_STREQ(Formatter().Field(0).text, "");
}

TEST_F(FormatterTest, ADefinitionTableOfAnotherCountIsNotReady) {
  streams_.AddField("One", 0x8100);
  Open();
  // The definition type is bound as the text type: its records are no definitions.
  AttributeRecordFormatter wrong(0, {streams_.ValueFile(), streams_.ValueType()},
                                 {streams_.TextFile(), streams_.TextType()}, {0, 9999});
  EXPECT_FALSE(wrong.IsReady());
  // A formatter that was never given its types is not ready, and refuses a record instead of
  // reading one.
  AttributeRecordFormatter unbound;
  EXPECT_FALSE(unbound.IsReady());
  EXPECT_FALSE(unbound.FormatRecord(StreamPosition::At(1, 0)));
  EXPECT_TRUE(Formatter().IsReady());
  // The first check shows that the two formatters above did not disturb the fixture's own; Free()
  // then takes its readiness away.
  Formatter().Free();
  EXPECT_FALSE(Formatter().IsReady());
}

}  // namespace
}  // namespace ostrel
