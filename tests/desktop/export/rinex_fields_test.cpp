// The RINEX fields against C's snprintf, which wrote them before: every
// fixed and exponent format the files use, over values at the edges
// (negative zero, values that round to zero from below, ties of exactly
// representable values, the largest that fit and the smallest that do not,
// denormals, exponents of three digits) and a sweep of random bit patterns
// and decimals near a tie, and of measurements of a receiver's sizes; the
// integer fields with signs and zero fill.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "desktop/export/rinex_fields.h"

namespace ostrel::testing::rinex_fields_test {
namespace {

using namespace desktop::rinex;

// The `*` pairs in the format take width and decimals as arguments, so one helper serves the fixed
// and the exponent formats, and width 0 gives the bare number. The longest text, -DBL_MAX with its
// 309 digits before the point, fits in 512 characters, so the reference is not cut.
std::string Printed(const char* format, int width, int decimals, double value) {
  char text[512];
  std::snprintf(text, sizeof text, format, width, decimals, value);
  return text;
}

std::vector<double> EdgeValues() {
  std::vector<double> values = {0.0, -0.0, 0.0004, -0.0004, 0.0005, -0.0005, 0.0015, 0.0025, 2.675, -2.675,
                                0.125, 0.375, -0.125, 1.0005, 1e-7, 0.00000005, 5e-8, 59.99999995, 59.9999999,
                                9999999999.999, 9999999999.9995, 9999999999.9994, 10000000000.0, -999999999.999,
                                -999999999.9995, -999999999.9994, -1e9, 21000123.456, 110000123.25, -1234.5,
                                3.04, 6144.0, 1e15, 1e22, 1e100, 9.9999999999995e99, 9.99999999999949e99, 1e-99,
                                -1e-99, 9.9999999999995e-100, 1.00000000000005e-99, 1e-100, 1e300, DBL_MAX, -DBL_MAX,
                                DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN, 4.9406564584124654e-324, 0.1, 0.2, 0.3,
                                1.5e-4, -2.3e-12, 1.4e-9, 5153.7, 0.0081, 302400.0, 1e-8, 98304.0, -131072.0};
  // The seed is fixed and the standard defines this engine's sequence, so a value that fails comes
  // up again on the next run.
  std::mt19937_64 random(2300);
  for (int i = 0; i < 15000; ++i) {
    // Random bits spread over the whole exponent range and can form a NaN or an infinity, which
    // the tests expect to be refused.
    uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    values.push_back(value);
    // Decimals near a tie of the third and seventh place, of all sizes.
    const double scale = std::pow(10.0, int(random() % 14) - 3);
    // The draw is unsigned, so it becomes int64_t before the subtraction, or small draws would
    // wrap. With a scale of 1, a draw that leaves 2 gives 2.5 / 1000 = 0.0025, halfway between
    // 0.002 and 0.003.
    values.push_back((double(int64_t(random() % 2000001) - 1000000) + 0.5) * scale / 1000.0);
    values.push_back(double(int64_t(random() % 20000000001) - 10000000000) / 1e7);
    // Code ranges, carrier phases and Doppler shifts, near a tie or not.
    const double measured = double(int64_t(random() % 2000000000001) - 1000000000000) / 1000.0;
    // Half a thousandth is taken off, left out or added. The sum is seldom an exact tie in binary,
    // so the double's own digits decide the rounding.
    values.push_back(measured + double(int64_t(random() % 3) - 1) * 0.0005);
    // The factor shifts the value by up to one part in 1e9, about 0.021 on 21000123.456, so digits
    // beyond the third decimal are filled.
    values.push_back(measured * (1.0 + 1e-12 * double(int64_t(random() % 2001) - 1000)));
  }
  return values;
}

TEST(RinexFields, FixedFieldsAreWhatPrintfWrites) {
  const struct {
    int width, decimals;
  } fields[] = {{14, 3}, {14, 4}, {10, 3}, {11, 7}, {13, 7}, {9, 2}, {6, 3}};
  size_t compared = 0;
  for (double value : EdgeValues()) {
    for (const auto& f : fields) {
      const std::string printed = Printed("%*.*f", f.width, f.decimals, value);
      // A printf width is only a minimum, so a longer text means the field is too small: at 14.3,
      // 9999999999.999 takes 14 characters and fits, 10000000000.0 takes 15 and does not.
      const bool fits = std::isfinite(value) && printed.size() <= size_t(f.width);
      std::string ours = "|";
      ASSERT_EQ(AppendFixed(ours, value, f.width, f.decimals), fits) << printed << " %" << f.width << "." << f.decimals;
      // The leading bar shows that earlier text is kept and that a refused value adds nothing.
      ASSERT_EQ(ours, fits ? "|" + printed : "|") << value << " %" << f.width << "." << f.decimals << "f";
      char room[64];
      // Here the width only limits the length: the number comes without padding, and a length of 0
      // means refused.
      const size_t length = FormatFixed(room, value, f.width, f.decimals);
      ASSERT_EQ(std::string(room, length), fits ? Printed("%*.*f", 0, f.decimals, value) : "")
          << value << " %" << f.width << "." << f.decimals;
      compared += fits ? 1 : 0;
    }
    // The observation field, made the quick way where it can be.
    const std::string printed14 = Printed("%*.*f", 0, 3, value);
    const bool fits14 = std::isfinite(value) && printed14.size() <= 14;
    // The dots show which columns are written: -1234.5 must leave five of them before "-1234.500",
    // so blanks are the caller's to set beforehand. A refused value leaves all fourteen.
    char field[15] = "..............";
    ASSERT_EQ(PutFixed14_3(field, value), fits14) << printed14;
    ASSERT_EQ(std::string(field), fits14 ? std::string(14 - printed14.size(), '.') + printed14 : "..............")
        << value;
    std::string number;
    const std::string printed = Printed("%*.*f", 0, 3, value);
    // Without a field width the limit is 60 characters: 1e22 takes 27 and passes, 1e100 takes 105
    // and is refused.
    const bool fits = std::isfinite(value) && printed.size() <= 60;
    ASSERT_EQ(AppendFixedNumber(number, value, 3), fits) << printed;
    ASSERT_EQ(number, fits ? printed : "") << value;
  }
  // Guards against a sweep in which nearly every value is refused and hardly any digits are
  // compared.
  EXPECT_GT(compared, 40000u);
}

TEST(RinexFields, ExponentFieldsAreWhatPrintfWritesWithTwoExponentDigits) {
  const struct {
    int width, decimals;
  } fields[] = {{19, 12}, {12, 4}};
  size_t compared = 0;
  for (double value : EdgeValues()) {
    for (const auto& f : fields) {
      const std::string printed = Printed("%*.*E", f.width, f.decimals, value);
      // At 19.12 a positive number with a three-digit exponent just fits, while a negative one
      // needs 20 characters and is refused.
      const bool fits = std::isfinite(value) && printed.size() <= size_t(f.width);
      std::string ours;
      ASSERT_EQ(AppendExponent(ours, value, f.width, f.decimals), fits) << printed;
      ASSERT_EQ(ours, fits ? printed : "") << value;
      // The navigation files: below 1e-99 is 0, and the exponent two digits.
      const double shown = std::fabs(value) < 1e-99 ? 0.0 : value;
      // The replacement is a positive zero, so -0.0 and tiny negative values lose their sign here,
      // unlike in the fixed fields.
      const std::string navigation = Printed("%*.*E", f.width, f.decimals, shown);
      // Length alone is not enough: 1e100 prints as 1.000000000000E+100, also 19 characters, but
      // its E stands fifth from the end instead of fourth.
      const bool takes = std::isfinite(value) && navigation.size() == size_t(f.width) &&
                         navigation[navigation.size() - 4] == 'E';
      std::string field = "|";
      ASSERT_EQ(AppendNavigationNumber(field, value, f.width, f.decimals), takes) << navigation;
      ASSERT_EQ(field, takes ? "|" + navigation : "|") << value;
      compared += takes ? 1 : 0;
    }
  }
  EXPECT_GT(compared, 15000u);
}

TEST(RinexFields, IntegerFieldsAreWhatPrintfWrites) {
  const long long values[] = {0, 1, 7, 9, 10, 42, 99, 100, 999, 1000, 2024, 12345, 123456, 1234567,
                              -1, -7, -10, -42, -999, -2024, -123456, 2147483647LL, -2147483648LL};
  // Integers are never refused: 12345 at width 2 comes out whole. With zero fill the sign goes
  // first and counts in the width, so -7 at width 4 is -007.
  for (long long value : values) {
    for (int width : {1, 2, 3, 4, 6}) {
      char spaced[64], zeros[64];
      std::snprintf(spaced, sizeof spaced, "%*lld", width, value);
      std::snprintf(zeros, sizeof zeros, "%0*lld", width, value);
      std::string ours, ourZeros;
      AppendInteger(ours, value, width);
      AppendInteger(ourZeros, value, width, '0');
      EXPECT_EQ(ours, spaced) << value << " width " << width;
      EXPECT_EQ(ourZeros, zeros) << value << " width " << width;
    }
  }
}

// Content is cut or filled to 60 columns and the label to 20. Each control character becomes one
// blank, so the columns after it do not move.
TEST(RinexFields, HeaderLinesAreEightyColumnsWithoutControlCharacters) {
  const struct {
    std::string content, label, line;
  } cases[] = {
      {"BASE", "MARKER NAME", "BASE" + std::string(56, ' ') + "MARKER NAME" + std::string(9, ' ')},
      {"SI\rTE\nA\x7F", "COMMENT", "SI TE A " + std::string(52, ' ') + "COMMENT" + std::string(13, ' ')},
      {std::string(70, 'x'), "A LABEL LONGER THAN TWENTY", std::string(60, 'x') + "A LABEL LONGER THAN "},
      {std::string("a\0b", 3), "", "a b" + std::string(77, ' ')},
  };
  for (const auto& c : cases) {
    std::string out = "before\n";
    AppendHeaderLine(out, c.content, c.label);
    EXPECT_EQ(out, "before\n" + c.line + "\n");
  }
  std::string out;
  AppendVersionLine(out, "OBSERVATION DATA", "M");
  AppendProgramLine(out, "20240207 120000 UTC");
  // The date is passed in, which keeps the expected text constant; the program name comes from
  // AppendProgramLine itself, with columns 21 to 40 left blank.
  EXPECT_EQ(out,
            "     3.04           OBSERVATION DATA    M                   RINEX VERSION / TYPE\n"
            "raw_to_rinex                            20240207 120000 UTC PGM / RUN BY / DATE \n");
}

}  // namespace
}  // namespace ostrel::testing::rinex_fields_test
