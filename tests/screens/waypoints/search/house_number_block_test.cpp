// The house-number block of a chosen street as a table (plain numbers,
// ranges on both sides, texts that are no numbers), the alignment of the
// number text, the fraction of a plain number, and the composed waypoint
// message with its fit rules; every text within its field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gui/text/text_codec.h"
#include "screens/waypoints/search/house_number_block.h"
#include "frame/language/text_cut.h"

namespace ostrel {
namespace {

AddressSideTexts Side(const char* first, const char* second, const char* city = "", const char* state = "",
                      const char* zip = "") {
  AddressSideTexts s;
  std::strcpy(s.first, first);
  std::strcpy(s.second, second);
  std::strcpy(s.city, city);
  std::strcpy(s.state, state);
  std::strcpy(s.zip, zip);
  return s;
}

bool NeverInside(const char*) { return false; }

struct BlockCase {
  const char* name;
  AddressSideTexts a, b;
  uint16_t second;
  HouseBlockKind kind;
  const char* mask;
  const char* number;
  const char* numberLabel;
  const char* blockLabel;
};

TEST(HouseNumberBlockTest, TheBlockByWhatTheStreetOffers) {
  const BlockCase cases[] = {
      {"plain 10-80", Side("10", "80"), {}, 0, HouseBlockKind::kPlain, "mn", "10", "Number (10-80)",
       "Mixed address block"},
      {"plain, larger first", Side("80", "10"), {}, 0, HouseBlockKind::kPlain, "mn", "10", "Number (10-80)",
       "Mixed address block"},
      {"plain 120-120", Side("120", "120"), {}, 0, HouseBlockKind::kPlain, "hnn", "120", "Number (120-120)",
       "Mixed address block"},
      {"a shorter smaller number moves right", Side("5", "1200"), {}, 0, HouseBlockKind::kPlain, "hnnn", "   5",
       "Number (5-1200)", "Mixed address block"},
      {"no digits", Side("A", "B"), {}, 0, HouseBlockKind::kUndefined, "nnnnnnnn", "00000000", "Number",
       "Undef address block"},
      {"one side without digits", Side("12", "X"), {}, 0, HouseBlockKind::kUndefined, "nnnnnnnn", "00000000",
       "Number", "Undef address block"},
      {"identical ranges on both sides", Side("12A", "12F"), Side("12A", "12F"), 1, HouseBlockKind::kRanges, "ccc",
       "12F", "12F-12A", "Mixed address block"},
      {"ranges differ by side", Side("2", "20"), Side("1", "19"), 1, HouseBlockKind::kRanges, "cc", "20", "20-2",
       "19-1"},
      {"the same ranges, other case", Side("3-1", "3-8a"), Side("3-1", "3-8A"), 1, HouseBlockKind::kRanges, "cccc",
       "3-8a", "3-8a-3-1", "Mixed address block"},
      // A side without house numbers (its ends 0 or empty) says nothing:
      // the side with numbers comes first and its number is proposed.
      {"the one house on the second side", Side("0", "0"), Side("32", "32"), 1, HouseBlockKind::kRanges, "cc", "32",
       "32-32", ""},
      {"houses on the first side only", Side("2", "8"), Side("", "0"), 1, HouseBlockKind::kRanges, "c", "8", "8-2", ""},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    HouseNumberBlock block;
    BuildHouseNumberBlock(c.a, c.b, c.second, "Number", NeverInside, block);
    EXPECT_EQ(block.kind, c.kind);
    EXPECT_STREQ(block.mask, c.mask);
    EXPECT_STREQ(block.number, c.number);
    EXPECT_STREQ(block.numberLabel, c.numberLabel);
    EXPECT_STREQ(block.blockLabel, c.blockLabel);
    EXPECT_EQ(block.blockKnown, c.kind != HouseBlockKind::kUndefined);
  }
}

TEST(HouseNumberBlockTest, AnEnteredNumberStaysOnlyWithinTheNewBlock) {
  HouseNumberBlock block;
  block.numberEntered = true;
  std::strcpy(block.number, "  45");
  BuildHouseNumberBlock(Side("10", "80"), {}, 0, "Number", NeverInside, block);
  EXPECT_STREQ(block.number, "45") << "within 10-80: kept, aligned to two places";
  EXPECT_TRUE(block.numberEntered);
  BuildHouseNumberBlock(Side("100", "180"), {}, 0, "Number", NeverInside, block);
  EXPECT_STREQ(block.number, "100") << "outside: the block's smaller number";
  // Ranges: the lookup decides.
  block.numberEntered = true;
  std::strcpy(block.number, "7");
  BuildHouseNumberBlock(Side("1", "19"), Side("2", "20"), 1, "Number", [](const char* n) { return std::strcmp(n, "7") == 0; },
                        block);
  EXPECT_STREQ(block.number, " 7");
  EXPECT_TRUE(block.numberEntered);
  BuildHouseNumberBlock(Side("1", "19"), Side("2", "20"), 1, "Number", NeverInside, block);
  EXPECT_STREQ(block.number, "19");
  EXPECT_FALSE(block.numberEntered) << "forgotten";
}

TEST(HouseNumberBlockTest, RightAlignedNumberTexts) {
  struct Case {
    const char* text;
    size_t width;
    const char* aligned;
  } cases[] = {
      {"12", 4, "  12"},
      {"1234", 4, "1234"},
      {"9912345", 4, "2345"},  // a too-long text loses its leading characters
      {"1000045", 4, "  45"},  // and the leading zeros of what is left become blanks
      {"0000", 4, "0000"},
      {"77", 40, std::string(29, ' ').append("77").c_str()},  // the field holds 31 characters
  };
  for (const Case& c : cases) {
    char out[kNumberTextBytes];
    RightAlignNumber(c.text, c.width, out);
    EXPECT_EQ(std::string(out), c.width > 31 ? std::string(29, ' ') + "77" : std::string(c.aligned)) << c.text;
  }
}

TEST(HouseNumberBlockTest, PlainNumbersPlaceAlongTheStreetAndStayOnIt) {
  HouseNumberBlock block;
  BuildHouseNumberBlock(Side("10", "80"), {}, 0, "Number", NeverInside, block);
  EXPECT_DOUBLE_EQ(PlainNumberFraction(block, "80"), 0.0);
  EXPECT_DOUBLE_EQ(PlainNumberFraction(block, "10"), 1.0);
  EXPECT_DOUBLE_EQ(PlainNumberFraction(block, "  45"), 0.5);
  EXPECT_FALSE(IsNumberOutsideBlock(block, "45", NeverInside));
  // A number off the block lies outside and is placed at the street's end,
  // never beyond it.
  EXPECT_TRUE(IsNumberOutsideBlock(block, "200", NeverInside));
  EXPECT_DOUBLE_EQ(PlainNumberFraction(block, "200"), 0.0);
  EXPECT_TRUE(IsNumberOutsideBlock(block, "2", NeverInside));
  EXPECT_DOUBLE_EQ(PlainNumberFraction(block, "2"), 1.0);
  BuildHouseNumberBlock(Side("120", "120"), {}, 0, "Number", NeverInside, block);
  EXPECT_DOUBLE_EQ(PlainNumberFraction(block, "120"), 0.5) << "one number: the middle";
  BuildHouseNumberBlock(Side("A", "B"), {}, 0, "Number", NeverInside, block);
  EXPECT_DOUBLE_EQ(PlainNumberFraction(block, "5"), 0.5);
  EXPECT_FALSE(IsNumberOutsideBlock(block, "5", NeverInside));
}

TEST(HouseNumberBlockTest, LongTextsStayWithinTheirFieldsAndWholeCharacters) {
  const std::string longNumber(31, '7');
  HouseNumberBlock block;
  BuildHouseNumberBlock(Side(longNumber.c_str(), longNumber.c_str()), Side("1", "2"), 1, "Number", NeverInside,
                        block);
  EXPECT_EQ(std::strlen(block.numberLabel), kNumberLabelBytes - 1);
  EXPECT_EQ(std::strlen(block.mask), kNumberTextBytes - 1);
  EXPECT_EQ(std::strlen(block.number), kNumberTextBytes - 1);
  // A label word of two-byte characters (Japanese texts) is cut before a
  // character, never inside one.
  gui::SetDoubleByteTextProvider([]() { return true; });
  std::string word;
  for (int i = 0; i < 20; ++i) word += "\x94\xd4";
  BuildHouseNumberBlock(Side("10", "80"), {}, 0, word.c_str(), NeverInside, block);
  const size_t length = std::strlen(block.numberLabel);
  EXPECT_LE(length, kNumberLabelBytes - 1);
  EXPECT_EQ(length % 2, 0u) << "whole two-byte characters only";
  EXPECT_EQ(CutLength(block.numberLabel, length), length);
  gui::SetDoubleByteTextProvider(nullptr);
}

TEST(HouseNumberBlockTest, TheWaypointMessageAndItsFitRules) {
  char message[kAddressMessageChars + 1];
  ComposeAddressMessage("  14", "Javor St", Side("2", "20", "Korvenik", "IN", "47304"), {}, 0, message);
  EXPECT_STREQ(message, "14 Javor St Korvenik, IN 47304");
  ComposeAddressMessage("0000", "Javor St", Side("2", "20", "Korvenik", "IN", "47304"), {}, 0, message);
  EXPECT_STREQ(message, " Javor St Korvenik, IN 47304") << "a number of zeros leaves the blank";
  // A longer street: the state still fits, the zip does not.
  ComposeAddressMessage("114", "Zvijezda Ln", Side("", "", "Korvenik", "IN", "47301"), {}, 0, message);
  EXPECT_STREQ(message, "114 Zvijezda Ln Korvenik, IN");
  // Longer still: neither fits; the text is cut at 30.
  ComposeAddressMessage("12345", "N Korvenik Avenue", Side("", "", "Korvenik", "IN", "47301"), {}, 0, message);
  EXPECT_STREQ(message, "12345 N Korvenik Avenue Korven");
  // A second side in another city: its city directly after the first, its
  // state and zip only where they fit.
  ComposeAddressMessage("3", "Elm", Side("", "", "Lipnik", "IN", "47302"), Side("", "", "Dolmir", "OH", "43001"), 1,
                        message);
  EXPECT_STREQ(message, "3 Elm LipnikDolmir, IN, OH");
}

// The place line under the street: only the parts the map names.
TEST(HouseNumberBlockTest, ThePlaceLineNamesWhatTheMapHas) {
  struct Case {
    AddressSideTexts a, b;
    uint16_t second;
    const char* line;
  } cases[] = {
      {Side("", "", "Korvenik", "IN", "47304"), {}, 0, "Korvenik, IN 47304"},
      {Side("", "", "Vaduz"), {}, 0, "Vaduz"},
      {Side("", "", "Vaduz", "", "9490"), {}, 0, "Vaduz 9490"},
      {Side("", "", "", "IN", "47304"), {}, 0, "IN 47304"},
      {Side("", ""), {}, 0, ""},
      {Side("", "", "Lipnik", "IN", "47302"), Side("", "", "Dolmir", "OH", "43001"), 1,
       "Lipnik, IN 47302; Dolmir, OH 43001"},
      {Side("", "", "Vaduz"), Side("", "", "Schaan"), 1, "Vaduz; Schaan"},
      {Side("", "", "Vaduz"), Side("", "", "VADUZ", "", "9490"), 1, "Vaduz"},
  };
  for (const Case& c : cases) EXPECT_EQ(ComposeAddressPlaceLine(c.a, c.b, c.second), c.line);
}

}  // namespace
}  // namespace ostrel
