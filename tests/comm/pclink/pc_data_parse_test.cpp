// The "$PZTL" field reader: round trips through the formatter for every
// conversion letter, the capacity of its targets, and malformed fields that
// must stop it without touching a target.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "comm/pclink/pc_link_commands.h"
#include "comm/pclink/pc_link_routes.h"
#include "comm/pclink/pc_link_track.h"
#include "comm/pclink/pc_link_waypoints.h"
#include "tests/comm/pc_data_fixture.h"
#include "tests/comm/pc_sentence_text.h"
#include "tests/support/maths_constants.h"
#include "comm/pclink/pc_link_sentence.h"
#include "frame/time/gps_clock.h"

namespace ostrel {
namespace {

using testing::kDeg;
using testing::kFieldsStart;

// Formats with the formatter and returns the fields after "$PZTLWPL,".
std::string Fields(const char* format, std::span<const PcLinkValue> values) {
  char sentence[kPcLinkSentenceBytes + 1];
  const size_t n = FormatPcLinkSentence(sentence, format, kPcLinkWpl, values);
  EXPECT_GT(n, kFieldsStart);
  return std::string(sentence + kFieldsStart);
}

// One format string drives both directions: it writes the angle and then reads it back, so a case
// fails if the formatter and the reader disagree about a conversion.
struct PositionCase {
  const char* format;
  double radians;
  double tolerance;  // radians: half a unit of the last minutes digit
};

TEST(PcDataParse, PositionsRoundTripWithinTheLastDigit) {
  // Half of 0.001 minute, turned into degrees and then radians: about 1.45e-7. Rounding to three
  // decimals can't move an angle further than this.
  const double thousandth = 0.0005 / 60.0 * kDeg;
  // 48.1173 degrees is 48 degrees and 7.038 minutes, written as 4807.038. In the last case
  // -0.00001 radians is only 0.034 minutes west, so the degrees are zero and just the hemisphere
  // letter can carry the sign.
  const PositionCase cases[] = {
      {"%8.3v*", 48.1173 * kDeg, thousandth},
      {"%8.3v*", -33.8568 * kDeg, thousandth},
      {"%8.3v*", 0.0, thousandth},
      {"%8.3v*", 89.9999999 * kDeg, thousandth},  // minutes round up to the next degree
      {"%9.3w*", 11.5167 * kDeg, thousandth},
      {"%9.3w*", -179.99 * kDeg, thousandth},
      {"%11.5w*", -0.00001, 0.000005 / 60.0 * kDeg},
  };
  for (const PositionCase& c : cases) {
    const PcLinkValue values[] = {c.radians};
    const std::string fields = Fields(c.format, values);
    // No angle in radians comes near 99, so a reader that reports success without storing anything
    // fails the comparison below.
    double read = 99.0;
    const PcLinkTarget targets[] = {PcLinkTarget::Double(read)};
    // A position spans two comma-separated fields, the digits and the hemisphere, but counts as
    // one conversion and fills one target.
    ASSERT_EQ(ParsePcLinkSentence(fields.c_str(), c.format, targets), 1) << fields;
    EXPECT_NEAR(read, c.radians, c.tolerance) << fields;
  }
}

// Six conversions stand in the format without commas between them, because each conversion takes a
// field of its own. The targets must follow in the same order and with matching kinds.
TEST(PcDataParse, IntegersRealsAndCharactersRoundTrip) {
  const char format[] = "%05d%hd%07.f%c%d%f*";
  // -32768 and 2147483647 are the limits of their types and must still be accepted. The magnitude
  // 32768 doesn't fit in 16 bits, so a range check made before the sign is applied would refuse
  // it. -123.0 and 0.25 lose nothing in their decimal form.
  const PcLinkValue values[] = {int32_t{-12}, int32_t{-32768}, -123.0, int32_t{'F'}, int32_t{2147483647}, 0.25};
  const std::string fields = Fields(format, values);
  int32_t altitude = 0, largest = 0;
  int16_t shortValue = 0;
  float real = 0.0f, fraction = 0.0f;
  char unit = '\0';
  const PcLinkTarget targets[] = {PcLinkTarget::Int32(altitude), PcLinkTarget::Int16(shortValue),
                                  PcLinkTarget::Float(real),     PcLinkTarget::Char(unit),
                                  PcLinkTarget::Int32(largest),  PcLinkTarget::Float(fraction)};
  ASSERT_EQ(ParsePcLinkSentence(fields.c_str(), format, targets), 6) << fields;
  EXPECT_EQ(altitude, -12);
  EXPECT_EQ(shortValue, -32768);
  EXPECT_FLOAT_EQ(real, -123.0f);
  EXPECT_EQ(unit, 'F');
  EXPECT_EQ(largest, 2147483647);
  EXPECT_FLOAT_EQ(fraction, 0.25f);
}

TEST(PcDataParse, EscapedTextRoundTrips) {
  // The blank after \x07 ends the hex escape; without it the compiler would take the E as a
  // further hex digit and produce a different character.
  const char text[] = "A,B*C$D\x07 E";
  const PcLinkValue values[] = {text};
  const std::string fields = Fields("%s*", values);
  // '*' is left out of the search because the format's own '*' legitimately closes the fields. A
  // '*' of the text sent unescaped would end the field early and show up in the comparison with
  // the original text.
  EXPECT_EQ(fields.find_first_of(",$"), std::string::npos) << "separators must travel escaped";
  char read[32];
  const PcLinkTarget targets[] = {PcLinkTarget::Text(read, sizeof read)};
  ASSERT_EQ(ParsePcLinkSentence(fields.c_str(), "%s*", targets), 1);
  EXPECT_STREQ(read, text);
}

// A width in the format makes the text fixed: the target is filled to its capacity with blanks and
// gets no terminator. Writing "%*s" takes the width from an extra value, here 8, while reading
// takes no target for it, so three values come back as two.
TEST(PcDataParse, FixedWidthTextIsBlankPaddedAndNeverOverruns) {
  const PcLinkValue values[] = {int32_t{8}, "AB", "LONGER THAN EIGHT"};
  const std::string fields = Fields("%*s%30s*", values);
  // The guard follows the name directly, as char arrays need no padding, so a single byte written
  // too far changes a 'G'.
  struct Guarded {
    char name[8];
    char guard[4];
  } first{}, second{};
  std::memset(first.guard, 'G', sizeof first.guard);
  std::memset(second.guard, 'G', sizeof second.guard);
  const PcLinkTarget targets[] = {PcLinkTarget::Text(first.name, sizeof first.name),
                                  PcLinkTarget::Text(second.name, sizeof second.name)};
  ASSERT_EQ(ParsePcLinkSentence(fields.c_str(), "%*s%30s*", targets), 2);
  // The length is given explicitly because all eight bytes are text and no NUL ends them.
  EXPECT_EQ(std::string(first.name, 8), "AB      ");
  EXPECT_EQ(std::string(second.name, 8), "LONGER T");
  EXPECT_EQ(std::string(first.guard, 4), "GGGG");
  EXPECT_EQ(std::string(second.guard, 4), "GGGG");
}

// Without a width the last byte of the capacity is kept for the terminator: four bytes take "ABC"
// out of "ABCDEFGH". Cutting the text is not a failure, so the conversion still counts.
TEST(PcDataParse, UnboundedTextIsCutToItsCapacityAndTerminated) {
  struct {
    char text[4];
    char guard[4];
  } target{};
  std::memset(target.guard, 'G', sizeof target.guard);
  const PcLinkTarget targets[] = {PcLinkTarget::Text(target.text, sizeof target.text)};
  ASSERT_EQ(ParsePcLinkSentence("ABCDEFGH*00", "%s*", targets), 1);
  EXPECT_STREQ(target.text, "ABC");
  EXPECT_EQ(std::string(target.guard, 4), "GGGG");
}

// The field holds a time of day and no date, so the reader has to take the week and the day from
// the stored GPS clock. The clock must therefore be set before parsing.
TEST(PcDataParse, TimeOfDayLandsOnTheCurrentUtcDay) {
  // Tuesday of GPS week 2000, 10:00 GPS time.
  StoreGpsClock(2 * 86400.0 + 36000.0, 2000);
  // This is second 218096.78 of the week: two days (172800) plus 12:34:56.78 (45296.78). It lies
  // later than the clock's 10:00 but on the same day.
  const PcLinkValue values[] = {PcLinkValue::Time(2000, 2 * 86400.0 + 12 * 3600.0 + 34 * 60 + 56.78)};
  const std::string fields = Fields("%t*", values);
  uint16_t week = 0;
  double seconds = 0.0;
  const PcLinkTarget targets[] = {PcLinkTarget::Time(week, seconds)};
  ASSERT_EQ(ParsePcLinkSentence(fields.c_str(), "%t*", targets), 1);
  EXPECT_EQ(week, 2000);
  EXPECT_NEAR(seconds, 2 * 86400.0 + 12 * 3600.0 + 34 * 60 + 56.78, 1e-6);
}

// A comma in the format steps to the next field, and a conversion steps there by itself. In
// "%d,M%d*" the comma leads to the M, and the second %d passes the comma after it unaided.
TEST(PcDataParse, LiteralCommaMovesToTheNextField) {
  int32_t a = 0, b = 0;
  const PcLinkTarget targets[] = {PcLinkTarget::Int32(a), PcLinkTarget::Int32(b)};
  EXPECT_EQ(ParsePcLinkSentence("17,M,-4*00", "%d,M%d*", targets), 2);
  EXPECT_EQ(a, 17);
  EXPECT_EQ(b, -4);
  int32_t c = 0;
  const PcLinkTarget one[] = {PcLinkTarget::Int32(c)};
  // The comma at the start of the format leads to the first field, not past it, so 119 matches the
  // literal and 42 is the number read.
  EXPECT_EQ(ParsePcLinkSentence("119,42", ",119%d", one), 1);
  EXPECT_EQ(c, 42);
}

struct MalformedCase {
  const char* fields;
  const char* format;
  int read;  // fields read before the malformed one
};

TEST(PcDataParse, MalformedFieldStopsTheReaderAndKeepsTheTarget) {
  // Cases with a count of 0 spoil the first field, those with 1 follow a good 5. The literals are
  // split after \x1B because a hex escape would otherwise swallow the digits behind it.
  const MalformedCase cases[] = {
      {"4807.038,X", "%8.3v", 0},      // no hemisphere
      {"4875.000,N", "%8.3v", 0},      // 75 minutes
      {"48O7.038,N", "%8.3v", 0},      // letter among the digits
      {"4807.038", "%8.3v", 0},        // hemisphere missing
      {"123456789.0,N", "%8.3v", 0},   // too many digits
      {"", "%d", 0},                   // no digits
      {"-", "%d", 0},
      {"99999999999", "%d", 0},        // beyond 32 bits
      {"40000", "%hd", 0},             // beyond 16 bits
      {"1a", "%f", 0},
      {"1e5", "%f", 0},
      {"nan", "%f", 0},
      {"5,\x1B" "4", "%d%s", 1},       // broken escape
      {"5,A\x1B" "00", "%d%s", 1},     // escaped NUL
      {"5,256199", "%d%t", 1},         // hour 25
      {"5,1234", "%d%t", 1},           // too short
      {"5", "%d%d", 1},                // field missing
      {"5*,6", "%d%d", 1},             // the '*' ends the fields
  };
  for (const MalformedCase& c : cases) {
    // Every possible target starts with a value that none of the cases contains, so a partly
    // parsed field that leaked into its target would be noticed.
    int32_t first = -7;
    double real = -7.0;
    int32_t number = -7;
    int16_t shortValue = -7;
    char text[8] = "keep";
    uint16_t week = 7;
    double seconds = -7.0;
    // The second target must have the kind its conversion letter asks for, otherwise the reader
    // would stop for the wrong reason. Formats with a single conversion simply leave it unused.
    PcLinkTarget second = PcLinkTarget::Int32(number);
    const std::string format = c.format;
    if (format.find('s') != std::string::npos) second = PcLinkTarget::Text(text, sizeof text);
    if (format.find('t') != std::string::npos) second = PcLinkTarget::Time(week, seconds);
    PcLinkTarget head = PcLinkTarget::Int32(first);
    if (format[1] == '8') head = PcLinkTarget::Double(real);
    if (format == "%hd") head = PcLinkTarget::Int16(shortValue);
    if (format == "%f") head = PcLinkTarget::Double(real);
    const PcLinkTarget targets[] = {head, second};
    EXPECT_EQ(ParsePcLinkSentence(c.fields, c.format, targets), c.read) << c.fields;
    // With a count of 1 the first target has rightly received the 5, so it is checked only when
    // nothing was read.
    if (c.read == 0) {
      EXPECT_EQ(first, -7) << c.fields;
      EXPECT_EQ(real, -7.0) << c.fields;
      EXPECT_EQ(shortValue, -7) << c.fields;
    }
    EXPECT_EQ(number, -7) << c.fields;
    EXPECT_STREQ(text, "keep") << c.fields;
    EXPECT_EQ(week, 7) << c.fields;
  }
}

// An integer field may have other characters around its digits: "ab12c3" gives 12, skipping the
// letters and ignoring the later 3. Leading zeros after a sign are harmless, so "-0045" gives -45.
TEST(PcDataParse, DigitsAreTheFirstRunAndSignFollowsTheFieldStart) {
  int32_t a = 0, b = 0;
  const PcLinkTarget targets[] = {PcLinkTarget::Int32(a), PcLinkTarget::Int32(b)};
  EXPECT_EQ(ParsePcLinkSentence("ab12c3,-0045", "%d%d", targets), 2);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, -45);
}

TEST(PcDataParse, TargetsOfTheWrongKindOrTooFewStopTheReader) {
  float wrong = 0.0f;
  const PcLinkTarget mismatched[] = {PcLinkTarget::Float(wrong)};
  EXPECT_EQ(ParsePcLinkSentence("12", "%d", mismatched), 0);
  int32_t a = 0;
  const PcLinkTarget one[] = {PcLinkTarget::Int32(a)};
  // The count stops at the number of targets, not at the number of fields or conversions.
  EXPECT_EQ(ParsePcLinkSentence("1,2,3", "%d%d%d", one), 1);
  EXPECT_EQ(ParsePcLinkSentence(nullptr, "%d", one), 0);
  // A capacity of 0 leaves no room even for a terminator, so the text is refused. The array has
  // one byte only because C++ has no arrays of length zero.
  char none[1];
  const PcLinkTarget empty[] = {PcLinkTarget::Text(none, 0)};
  EXPECT_EQ(ParsePcLinkSentence("AB", "%s", empty), 0);
}

// %02X is a conversion the reader does not store: it passes over "1F", takes no target and is not
// counted, so the first target belongs to the %d.
TEST(PcDataParse, UnreadConversionsSkipTheirField) {
  int32_t after = 0;
  const PcLinkTarget targets[] = {PcLinkTarget::Int32(after)};
  EXPECT_EQ(ParsePcLinkSentence("1F,9", "%02X%d", targets), 1);
  EXPECT_EQ(after, 9);
}

TEST(PcDataParse, OverlongInputIsReadOnlyWithinASentence) {
  std::string fields(1000, 'A');
  // The buffer is larger than the 120 characters expected, so the limit seen here is the reader's
  // own and not the target's capacity.
  char text[200];
  const PcLinkTarget targets[] = {PcLinkTarget::Text(text, sizeof text)};
  ASSERT_EQ(ParsePcLinkSentence(fields.c_str(), "%s", targets), 1);
  EXPECT_EQ(std::strlen(text), 120u);
}

// Every truncation of good sentences, and each of their characters replaced
// by a troublesome one, must be read or refused without reading or writing
// outside any buffer (the sanitizers watch) and without storing a waypoint
// from a refused sentence.
TEST(PcDataParse, DamagedSentencesNeverBreakTheReaders) {
  testing::ResetDataStores();
  // P0 and P1 exist so that the route sentence below gets past the lookup of its names and reaches
  // the code that builds a route.
  testing::AddWaypoint("P0", 1, 1);
  testing::AddWaypoint("P1", 1, 1.1);
  const std::string good[] = {
      "4807.038,N,01131.000,E,0000545,M,NAME\x1B" "2C1,a message,ab*3C",
      "2,1,c,01,P0,a,P1,b*00",
      "4807.038,N,01131.000,E,00545,M,123519.00,A,,050420*00",
  };
  const char damage[] = {',', '*', '\0', '\x1B', '-', '.', '9', 'N', 'S', 'W', ' ', '$', '\r'};
  // Each text goes to all four readers, whatever sentence it was made from. Only the waypoint
  // reader's result is checked: a nonzero result is a refusal, and the number of names must then
  // be unchanged. The stores are not cleared between calls, so readers also meet what earlier
  // texts left behind.
  auto readAll = [](const std::string& fields) {
    const int before = WaypointNameIndex::Count();
    if (ParseWplSentence(fields.c_str()) != 0) {
      EXPECT_EQ(WaypointNameIndex::Count(), before) << fields;
    }
    ParseRteSentence(fields.c_str());
    ReceiveTrackPoint(fields.c_str());
    DeleteRouteSentence(fields.c_str());
  };
  for (const std::string& sentence : good) {
    // The range includes 0 and the full size, so the empty text and the undamaged sentence are
    // read too.
    for (size_t n = 0; n <= sentence.size(); ++n) readAll(sentence.substr(0, n));
    for (size_t i = 0; i < sentence.size(); ++i) {
      for (char c : damage) {
        std::string damaged = sentence;
        damaged[i] = c;
        readAll(damaged);
      }
    }
  }
  testing::ResetDataStores();
}

}  // namespace
}  // namespace ostrel
