// The degrees-minutes-seconds parts and entry text of the user grid origin,
// checked against GeographicLib's GeoConvert (-d -p 4: seconds with five
// decimals), and the masks the entry builder hands out.
#include "screens/setup/coord/dms_entry.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstdio>
#include <string>
#include <vector>

#include "geodesy/entry/lat_lon_entry.h"
#include "tests/support/maths_constants.h"
#include "tests/support/tool_filter.h"

namespace ostrel {
namespace {

using testing::kDeg;

// GeoConvert's "DDd MM'SS.SSSSS\"H" turned into the entry text: the degree
// mark is character 12 and the seconds lose their quote.
std::string AsEntryText(std::string dms) {
  std::string text;
  for (char c : dms) {
    if (c == 'd') {
      text += kDegreeMark;
    } else if (c != '"') {
      text += c;
    }
  }
  return text;
}

struct DmsCase {
  double degrees;
  const char* parts;  // the 14 characters of FormatDmsParts, latitude
};

TEST(DmsEntryTest, TextsMatchGeoConvert) {
  const std::vector<double> latitudes = {0.0, -45.5, 89 + 59 / 60.0 + 59.999995 / 3600.0, 12.3456789};
  const std::vector<double> longitudes = {0.0, 179.999999, -179.999999, -0.0000001};
  std::vector<std::string> input;
  for (size_t k = 0; k < latitudes.size(); ++k) {
    char line[96];
    std::snprintf(line, sizeof line, "%.15f %.15f", latitudes[k], longitudes[k]);
    input.push_back(line);
  }
  const std::vector<std::string> reference = testing::RunFilter("GeoConvert -d -p 4", input);
  ASSERT_EQ(reference.size(), input.size()) << "GeoConvert ran";
  for (size_t k = 0; k < latitudes.size(); ++k) {
    const size_t blank = reference[k].find(' ');
    char latitude[kDmsTextBytes], longitude[kDmsTextBytes];
    FormatDmsText(latitudes[k] * kDeg, true, latitude);
    FormatDmsText(longitudes[k] * kDeg, false, longitude);
    EXPECT_EQ(latitude, AsEntryText(reference[k].substr(0, blank))) << input[k];
    EXPECT_EQ(longitude, AsEntryText(reference[k].substr(blank + 1))) << input[k];
  }
}

TEST(DmsEntryTest, PartsAndTheHemisphereOfZero) {
  const DmsCase cases[] = {
      {0.0, "0000000000000N"},
      {-45.5, "0453000000000S"},
      {89 + 59 / 60.0 + 59.999995 / 3600.0, "0900000000000N"},  // rounds up into the next degree
      {-0.0000001, "0000000000036S"},
  };
  for (const DmsCase& c : cases) {
    char parts[kDmsPartsLength];
    FormatDmsParts(c.degrees * kDeg, true, parts);
    EXPECT_EQ(std::string(parts, kDmsPartsLength), c.parts) << c.degrees;
  }
  char parts[kDmsPartsLength];
  FormatDmsParts(0.0, false, parts);
  EXPECT_EQ(parts[13], 'E') << "a zero longitude is east";
}

// A damaged stored angle: no number shows as zero, one beyond the degree
// digits as the largest angle they hold.
TEST(DmsEntryTest, AnglesBeyondTheDigitsAreHeldAtTheirLargest) {
  char parts[kDmsPartsLength];
  FormatDmsParts(std::nan(""), true, parts);
  EXPECT_EQ(std::string(parts, kDmsPartsLength), "0000000000000N");
  for (double radians : {1e12, -1e300, 1e6}) {
    FormatDmsParts(radians, false, parts);
    EXPECT_EQ(std::string(parts, 8), "99959059") << radians;
    EXPECT_EQ(parts[13], radians > 0 ? 'E' : 'W');
  }
}

TEST(DmsEntryTest, EntryHasItsMaskAndReadsBack) {
  const double latitude = -(12 + 34 / 60.0 + 56.78901 / 3600.0) * kDeg;
  const double longitude = (123 + 4 / 60.0 + 5.6 / 3600.0) * kDeg;
  char text[kDmsTextBytes], mask[kDmsTextBytes];
  BuildDmsEntry(false, &latitude, text, mask);
  EXPECT_STREQ(mask, "mnsknsknsnnnnnt");
  EXPECT_EQ(std::string(text).size(), std::string(mask).size());
  double back = 0.0;
  ASSERT_EQ(ParseLatLonEntry(0, back, text, kOriginSeconds5Notation), 1) << text;
  EXPECT_NEAR(back, latitude, 1e-10);
  BuildDmsEntry(true, &longitude, text, mask);
  EXPECT_STREQ(mask, "hnnsknsknsnnnnnt");
  EXPECT_EQ(std::string(text).size(), std::string(mask).size());
  ASSERT_EQ(ParseLatLonEntry(1, back, text, kOriginSeconds5Notation), 1) << text;
  EXPECT_NEAR(back, longitude, 1e-10);
}

}  // namespace
}  // namespace ostrel
