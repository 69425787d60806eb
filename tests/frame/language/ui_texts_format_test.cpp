/*
 * Exercises the printf-style formatting of message texts without calling printf on an unchecked
 * format. ParseConversions splits a text into its conversions or refuses it, SameConversions
 * decides whether two texts take the same arguments, and FormatText fills a buffer from typed
 * arguments. FormatText returns the number of characters written without the terminator, or -1
 * with an empty buffer when format and arguments do not fit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/language/message_format.h"

namespace ostrel {
namespace {

// Expects the text to be accepted; use it for valid texts, since a refused one fails the calling
// test.
std::vector<std::string> Specs(const char* text) {
  std::vector<ConversionSpec> specs;
  EXPECT_TRUE(ParseConversions(text, &specs)) << text;
  std::vector<std::string> out;
  for (const ConversionSpec& s : specs) out.emplace_back(s.text);
  return out;
}

TEST(ConversionSpecTest, ListsTheConversionsOfTheCatalogueTexts) {
  EXPECT_EQ(Specs("Size: %lu Bytes\nCreated: %d.%d.%02d\n%s %ld KB"),
            (std::vector<std::string>{"%lu", "%d", "%d", "%02d", "%s", "%ld"}));
  // A conversion with "*" is listed as one entry although it takes two arguments. The "$" is
  // ordinary text here.
  EXPECT_EQ(Specs("Please enter$a number$in a range$%.*lf$%.*lf"), (std::vector<std::string>{"%.*lf", "%.*lf"}));
  EXPECT_EQ(Specs("Length: %.3lf %c"), (std::vector<std::string>{"%.3lf", "%c"}));
  EXPECT_EQ(Specs("100%% sure, no conversion"), std::vector<std::string>{});
}

// "%n" would make printf write through a pointer argument. Unfinished conversions, positional
// arguments and oversized widths or precisions are refused as well. The null list shows that a
// text can be checked without collecting its conversions.
TEST(ConversionSpecTest, RefusesWhatPrintfMustNeverSeeFromAFile) {
  for (const char* text : {"%n", "WITHIN %s%n OF", "%p", "%ls", "%lc", "%Lf", "%llf", "%hs", "%1$s", "50%",
                           "%q", "%.", "%-", "%999d", "%.300f", "%zu", "%jd"}) {
    EXPECT_FALSE(ParseConversions(text, nullptr)) << text;
  }
}

// Both sides have to be valid, so "%n" in the reference gives false as well. Taking fewer
// arguments is also a mismatch, as the empty candidate shows.
TEST(ConversionSpecTest, SameConversionsComparesTheArgumentsTaken) {
  struct Case {
    const char* candidate;
    const char* reference;
    bool same;
  };
  const Case cases[] = {
      {"A %s B", "WITHIN %s OF ", true},
      {"%3d:%2d", "%02d:%02d", true},  // widths and flags do not change the arguments
      {"%s%s", "%s", false},
      {"", "%s", false},
      {"%d", "%s", false},
      {"%ld", "%d", false},
      {"%.3f", "%.3lf", true},         // %lf is a double too
      {"%.*lf", "%.3lf", false},       // a "*" takes an int first
      {"%s%n", "%s", false},
      {"%s", "%s%n", false},
      {"Fin 100%%", "End", true},
  };
  for (const Case& c : cases) EXPECT_EQ(SameConversions(c.candidate, c.reference), c.same) << c.candidate;
}

TEST(FormatTextTest, FillsTheConversionsLikePrintf) {
  char out[128];
  // The three lines have 17, 16 and 11 characters, line breaks included, which makes 44.
  EXPECT_EQ(FormatText(out, "Size: %lu Bytes\nCreated: %d.%d.%02d\n%s %ld KB",
                       {4096ul, 1, 2, 2024 % 100, "Free:", 12l}),
            44);
  EXPECT_STREQ(out, "Size: 4096 Bytes\nCreated: 1.2.24\nFree: 12 KB");
  // Each "*" takes its precision from the argument before the value: 2 for 1.005, then 0 for 99.7,
  // which rounds to 100. 1.005 has no exact binary form and lies just below, hence 1.00.
  FormatText(out, "%.*lf$%.*lf", {2, 1.005, 0, 99.7});
  EXPECT_STREQ(out, "1.00$100");
  FormatText(out, "Length: %.3lf %c|%5s|%-3d|%x|100%%", {12.5, 'm', "ab", 7, 255u});
  EXPECT_STREQ(out, "Length: 12.500 m|   ab|7  |ff|100%");
  // A null text is printed as nothing instead of being read.
  FormatText(out, "%s", {static_cast<const char*>(nullptr)});
  EXPECT_STREQ(out, "");
}

TEST(FormatTextTest, NeverWritesPastTheBuffer) {
  char buffer[16];
  // The filler makes a write beyond the given size visible.
  std::memset(buffer, '#', sizeof buffer);
  const std::string longText(200, 'x');
  // Room for 9 characters and the terminator; the rest of the buffer stays untouched.
  EXPECT_EQ(FormatText(buffer, 10, "WITHIN %s OF %d", {longText.c_str(), 5}), 9);
  EXPECT_STREQ(buffer, "WITHIN xx");
  for (size_t i = 10; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << i;
  std::memset(buffer, '#', sizeof buffer);
  // With size 1 there is room for the terminator alone.
  EXPECT_EQ(FormatText(buffer, 1, "abc", {}), 0);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], '#');
  EXPECT_EQ(FormatText(buffer, 0, "abc", {}), 0);
  EXPECT_EQ(buffer[0], '\0');
}

TEST(FormatTextTest, RefusesFormatsAndArgumentsThatDoNotFit) {
  char out[32] = "old";
  struct Case {
    const char* format;
    std::vector<FormatArg> args;
  };
  const Case cases[] = {
      {"%s%n", {"a"}},
      {"%s %s", {"only one"}},
      {"%s", {42}},                // an integer where a text belongs
      {"%d", {"text"}},            // a text where an integer belongs
      {"%d", {1.5}},               // a number where an integer belongs
      {"%f", {"text"}},
      {"%.*f", {"text", 1.0}},     // the precision must be an integer
      {"%d", {1, 2}},              // one argument too many
      {"%p", {1}},
  };
  for (const Case& c : cases) {
    // Refilled each round, so that the empty string afterwards proves the refused call cleared the
    // buffer.
    std::strcpy(out, "old");
    // initializer_list from the vector's elements
    int result = -2;
    // A vector cannot be turned into an initializer_list, so each argument count needs its own
    // call. A case with another count ends in FAIL.
    switch (c.args.size()) {
      case 1: result = FormatText(out, c.format, {c.args[0]}); break;
      case 2: result = FormatText(out, c.format, {c.args[0], c.args[1]}); break;
      default: FAIL();
    }
    EXPECT_EQ(result, -1) << c.format;
    EXPECT_STREQ(out, "") << c.format;
  }
}

TEST(FormatTextTest, ClampsStarWidths) {
  char out[600];
  // The buffer has 600 bytes, so the 255 comes from the limit on the width and not from
  // truncation.
  EXPECT_EQ(FormatText(out, "%*d", {1000000, 7}), 255);
  EXPECT_EQ(FormatText(out, "%.*f", {-5, 0.5}), 8);  // a negative precision is the default one
  EXPECT_STREQ(out, "0.500000");
}

}  // namespace
}  // namespace ostrel
