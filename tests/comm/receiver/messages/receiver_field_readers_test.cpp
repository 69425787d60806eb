/*
 * Checks the readers that turn the characters of a receiver's text fields into numbers, and the
 * byte reversal used for binary fields. Each text reader returns its value and sets an end pointer
 * to the first character it did not use, so calls can be chained along a sentence. The cases
 * therefore look at where reading stops as well as at the value.
 */
#include "comm/receiver/messages/receiver_field_readers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace ostrel {
namespace {

TEST(ReceiverFieldReaders, LatitudeAndLongitude) {
  struct Case {
    const char* text;
    bool latitude;
    double degrees;
    size_t consumed;
  };
  // The comma after the number is consumed even when no valid letter follows: "4807.038,X" stops
  // at 9, on the X, and stays positive. With S the letter goes too, giving 10 and a negative
  // value.
  const Case cases[] = {
      {"4807.038,S,", true, -(48 + 7.038 / 60), 10},  {"4807.038", true, 48 + 7.038 / 60, 8},
      {"4807.038,N", true, 48 + 7.038 / 60, 10},      {"4807.038,X", true, 48 + 7.038 / 60, 9},
      {"01131.000,W*", false, -(11 + 31.0 / 60), 11}, {"17959.999999,E", false, 179 + 59.999999 / 60, 14},
  };
  for (const Case& c : cases) {
    const char* end = nullptr;
    double value = c.latitude ? ParseLatitude(c.text, &end) : ParseLongitude(c.text, &end);
    EXPECT_NEAR(value, c.degrees, 1e-12) << c.text;
    EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << c.text;
  }
}

TEST(ReceiverFieldReaders, NumbersStopAtTheirLimits) {
  const char* end = nullptr;
  const char* text = "12345,";
  EXPECT_EQ(ParseDigits(text, 3, &end), 123u);
  EXPECT_EQ(end, text + 3);
  EXPECT_EQ(ParseDigits("7x", 5, &end), 7u);
  EXPECT_DOUBLE_EQ(ParseFraction("5", 3, &end), 0.0);
  // Digits past the limit are cut off, not rounded: 12.3456 gives 12.34.
  EXPECT_DOUBLE_EQ(ParseDecimal("12.3456", 2, 2, &end), 12.34);
  // The sign does not count towards the four whole digits.
  EXPECT_DOUBLE_EQ(ParseSignedDecimal("-0012.5,", 4, 3, &end), -12.5);
  EXPECT_DOUBLE_EQ(ParseSignedDecimal("+3", 4, 3, &end), 3.0);
  EXPECT_DOUBLE_EQ(ParseTimeOfDay("123519.50", &end), 12 * 3600 + 35 * 60 + 19.5);
  EXPECT_EQ(ParseHex("1aF", 3, &end), 1u) << "lower-case is no hexadecimal digit";
  EXPECT_EQ(ParseHex("FFFF0", 4, &end), 0xFFFFu);
  // A frame's NUL ends every reader.
  EXPECT_EQ(ParseDigits("", 5, &end), 0u);
  EXPECT_DOUBLE_EQ(ParseLatitude("", &end), 0.0);
}

TEST(ReceiverFieldReaders, SignCharConsumesOnlyItsLetters) {
  const char* text = "Q";
  const char* end = nullptr;
  // The first letter of the pair means negative, the second positive. Anything else gives +1 and
  // stays unread.
  EXPECT_EQ(ParseSignChar(text, "SN", &end), 1.0);
  EXPECT_EQ(end, text);
  EXPECT_EQ(ParseSignChar("S", "SN", &end), -1.0);
  EXPECT_EQ(ParseSignChar("N", "SN", &end), 1.0);
  EXPECT_EQ(ParseSignChar("", "SN", &end), 1.0);
}

TEST(ReceiverFieldReaders, ReversedCopyPutsFieldsAtMirroredOffsets) {
  // Wire: u16 0x0102 at offset 0, text "AB" at 2, u32 0x0A0B0C0D at 4.
  const uint8_t wire[] = {0x01, 0x02, 'A', 'B', 0x0A, 0x0B, 0x0C, 0x0D};
  uint8_t copy[sizeof wire];
  CopyReversed(wire, copy, sizeof wire);
  uint32_t u32 = 0;
  // A field of width w at wire offset o lands at size - o - w in the copy, where a little-endian
  // host can load it directly.
  std::memcpy(&u32, copy + (8 - 4 - 4), 4);
  EXPECT_EQ(u32, 0x0A0B0C0Du);
  uint16_t u16 = 0;
  std::memcpy(&u16, copy + (8 - 0 - 2), 2);
  EXPECT_EQ(u16, 0x0102);
  // Text comes out backwards ("BA") and needs a second reversal of its own.
  ReverseBytes(copy + (8 - 2 - 2), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(copy + 4), 2), "AB");
}

}  // namespace
}  // namespace ostrel
