// The "$PZTL" sentence writer: codes, literals, the field conversions and
// the checksum, checked against checksums computed here, and the bounds of
// the 256-byte sentence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "comm/pclink/pc_link_commands.h"
#include "comm/pclink/pc_link_sentence.h"
#include "tests/support/maths_constants.h"
#include "tests/support/pc_peer.h"

namespace ostrel {
namespace {

using testing::PcSentence;

using testing::kPi;

// The tests drive FormatPcLinkSentence through Format, which wraps each call in a buffer check and
// hands back the bytes as a string. Expected sentences are mostly built by PcSentence from the
// text between '$' and '*', so the formatter's checksum is compared with an independent one.
// Radians turns degrees and minutes into the angle that the position fields take. The last test
// overfills the sentence with text, escapes and literals in turn, to see that the checksum and
// line end still fit.
double Radians(double degrees, double minutes) { return testing::Radians(degrees + minutes / 60.0); }

// Gives the formatter a buffer 8 bytes larger than a sentence, filled with 0x5A, so that a write
// past the limit shows up as a changed byte.
std::string Format(const char* format, int command, std::vector<PcLinkValue> values) {
  char out[kPcLinkSentenceBytes + 8];
  std::memset(out, 0x5A, sizeof out);
  size_t n = FormatPcLinkSentence(out, format, command, values);
  EXPECT_EQ(out[n], '\0');
  EXPECT_LE(n, kPcLinkSentenceBytes);
  // Index kPcLinkSentenceBytes is left out because a full sentence puts its terminating NUL there.
  for (size_t i = kPcLinkSentenceBytes + 1; i < sizeof out; ++i) EXPECT_EQ(out[i], 0x5A) << "written past the sentence";
  return std::string(out, n);
}

struct FormatCase {
  const char* format;
  int command;
  std::vector<PcLinkValue> values;
  const char* body;  // between '$' and '*'
};

TEST(PcLinkFormatTest, FieldsAndChecksums) {
  // Some rows turn on small conversion rules. "%hd" keeps the low 16 bits, so 70000 becomes 70000
  // - 65536 = 4464. In "%ud" the d is a literal that follows the number. Trailing blanks of a
  // string are cut, and a comma, '*', '$' or control character in it becomes ESC and two hex
  // digits.
  const FormatCase cases[] = {
      {"%d%d%d%d*", kPcLinkMem, {int32_t{-1}, int32_t{812}, int32_t{-1}, int32_t{-1}}, "PZTLMEM,-1,812,-1,-1"},
      {"%ud%ud*", kPcLinkFre, {uint32_t{2147467263}, uint32_t{0}}, "PZTLFRE,2147467263d,0d"},
      {",119%s%s*", kPcLinkVer, {"VER 1 44", "Plenvo"}, "PZTLVER,119,VER 1 44,Plenvo"},
      {",119%s%s,%s*", kPcLinkVer, {"VER 1 44", "Plenvo", "OSTREL000001"}, "PZTLVER,119,VER 1 44,Plenvo,,OSTREL000001"},
      {"%02X*", kPcLinkCsm, {int32_t{0x3B}}, "PZTLCSM,3B"},
      {"%02X*", kPcLinkCsm, {int32_t{5}}, "PZTLCSM,05"},
      {"%04X%06lX*", kPcLinkAlm, {uint32_t{0xFFFF}, uint32_t{0xABCDEF}}, "PZTLALM,FFFF,ABCDEF"},
      {"%hd*", kPcLinkTrk, {int32_t{70000}}, "PZTLTRK,4464"},
      {"%07.f%c*", kPcLinkWpl, {1000.4, int32_t{'M'}}, "PZTLWPL,0001000,M"},
      {"%5.1f*", kPcLinkWpl, {kPi}, "PZTLWPL,  3.1"},
      {"%*s*", kPcLinkWpl, {int32_t{4}, "NAMELONG"}, "PZTLWPL,NAME"},
      {"%8s%s*", kPcLinkWpl, {"ABC     ", "   "}, "PZTLWPL,ABC,"},
      {"%s*", kPcLinkWpl, {"a,b*c$d\x01"}, "PZTLWPL,a\x1B" "2Cb\x1B" "2Ac\x1B" "24d\x1B" "01"},
      {",FIRST,OK%d%s*", kPcLinkFil, {int32_t{1}, "A.TXT"}, "PZTLFIL,FIRST,OK,1,A.TXT"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(Format(c.format, c.command, c.values), PcSentence(c.body)) << c.format;
  }
}

// The '*' in a format is what asks for the checksum; without it only CR LF closes the sentence.
TEST(PcLinkFormatTest, FormatWithoutStarEndsWithoutChecksum) {
  EXPECT_EQ(Format(",TEST%d", kPcLinkCmd, {int32_t{7}}), "$PZTLCMD,TEST,7\r\n");
}

TEST(PcLinkFormatTest, LatitudeAndLongitudeInDegreesAndMinutes) {
  struct AngleCase {
    const char* format;
    double angle;
    const char* field;
  };
  // Degrees and minutes run together, and the hemisphere letter is a field of its own taken from
  // the sign: 48 degrees 7.038 minutes gives 4807.038,N, and its negative the same digits with S.
  const AngleCase cases[] = {
      {"%8.3v*", Radians(48, 7.038), "4807.038,N"},
      {"%8.3v*", -Radians(48, 7.038), "4807.038,S"},
      {"%9.3w*", -Radians(11, 31.0), "01131.000,W"},
      {"%9.3w*", Radians(179, 59.5), "17959.500,E"},
      {"%8.3v*", Radians(4, 0.5), "0400.500,N"},
      // Minutes that round to 60 carry into the degrees.
      {"%9.4v*", Radians(47, 59.99996), "4800.0000,N"},
      {"%8.3v*", Radians(47, 59.9996), "4800.000,N"},
  };
  for (const AngleCase& c : cases) {
    EXPECT_EQ(Format(c.format, kPcLinkWpl, {c.angle}), PcSentence(std::string("PZTLWPL,") + c.field)) << c.field;
  }
}

TEST(PcLinkFormatTest, TimeFieldIsATimeOfDay) {
  std::string sentence = Format("%t*", kPcLinkTrk, {PcLinkValue::Time(2200, 36000.0)});
  EXPECT_TRUE(std::regex_match(sentence, std::regex(R"(\$PZTLTRK,\d{6}\.\d\d\*[0-9A-F]{2}\r\n)"))) << sentence;
}

TEST(PcLinkFormatTest, UnknownCommandWritesNothing) {
  char out[kPcLinkSentenceBytes + 1];
  EXPECT_EQ(FormatPcLinkSentence(out, "%d*", kPcLinkCommandCount, {}), 0u);
  EXPECT_EQ(out[0], '\0');
}

TEST(PcLinkFormatTest, MissingValuesReadAsZeroAndEmpty) {
  EXPECT_EQ(Format("%d%s*", kPcLinkMem, {}), PcSentence("PZTLMEM,0,"));
}

TEST(PcLinkFormatTest, LongSentencesKeepRoomForTheChecksum) {
  std::string text(120, 'X');
  std::string sentence = Format("%s%s%s%s*", kPcLinkWpl, {text.c_str(), text.c_str(), text.c_str(), text.c_str()});
  ASSERT_EQ(sentence.size(), kPcLinkSentenceBytes);
  EXPECT_TRUE(testing::HasStandardChecksum(sentence.substr(0, sentence.size() - 2))) << sentence;
  EXPECT_EQ(sentence.substr(sentence.size() - 2), "\r\n");

  // Escapes are never cut in half at the limit.
  std::string commas(120, ',');
  sentence = Format("%s%s%s*", kPcLinkWpl, {commas.c_str(), commas.c_str(), commas.c_str()});
  // Drops the '$' in front and the five characters '*', two hex digits, CR and LF at the end.
  std::string body = sentence.substr(1, sentence.size() - 6);
  ASSERT_EQ(body.compare(0, 8, "PZTLWPL,"), 0);
  size_t escapes = 0;
  for (size_t i = 8; i < body.size(); ++i) {
    if (body[i] == ',') continue;
    ASSERT_EQ(body.compare(i, 3, "\x1B" "2C"), 0) << "at " << i;
    ++escapes;
    // Together with the loop's own step this passes all three characters of the escape.
    i += 2;
  }
  // About 242 bytes remain beside the head and tail, room for some 80 escapes of three bytes, so
  // more than 70 shows that the text was cut near the limit and not far earlier.
  EXPECT_GT(escapes, 70u);

  // Literal text of the format must respect the limit just as values do.
  std::string literal(400, 'L');
  literal += "*";
  sentence = Format(literal.c_str(), kPcLinkWpl, {});
  EXPECT_LE(sentence.size(), kPcLinkSentenceBytes);
  EXPECT_TRUE(testing::HasStandardChecksum(sentence.substr(0, sentence.size() - 2)));
}

}  // namespace
}  // namespace ostrel
