// The waypoint icon table: codes both ways and the built-in pictures. The
// lookups of an index outside the table, the icon set's among them, are
// tested with the waypoint icon set (tests/mapdb/config/icons).
#include "navigation/stores/waypoint_icon_table.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "navigation/stores/waypoint_icon_images.h"

namespace ostrel {
namespace {

// The position in this list is the expected index: "a" to "z" are 0 to 25 and "aa" to "ap" are 26
// to 41. More than kWaypointIconRows entries would not compile; with fewer, the rest would be null
// and fail the comparison.
constexpr const char* kCodes[kWaypointIconRows] = {
    "a",  "b",  "c",  "d",  "e",  "f",  "g",  "h",  "i",  "j",  "k",  "l",  "m",  "n",
    "o",  "p",  "q",  "r",  "s",  "t",  "u",  "v",  "w",  "x",  "y",  "z",  "aa", "ab",
    "ac", "ad", "ae", "af", "ag", "ah", "ai", "aj", "ak", "al", "am", "an", "ao", "ap"};

TEST(WaypointIconTable, EveryCodeMapsToItsIndexAndBack) {
  for (int i = 0; i < kWaypointIconRows; ++i) {
    EXPECT_STREQ(GetWaypointIconByIndex(i), kCodes[i]) << i;
    EXPECT_EQ(GetWaypointIconIndexByCode(kCodes[i]), i) << kCodes[i];
  }
  // "zz" is not among the table's codes but has an index of its own, so it must not fall back to 0
  // like an unknown code.
  EXPECT_EQ(GetWaypointIconIndexByCode("zz"), kWaypointIconIndexZz);
  // The unknown codes are near misses: wrong case, one past the last code, a known code with a
  // letter added, a leading blank. The answer 0 is also the index of "a", so a caller cannot tell
  // an unknown code from the first icon by the result.
  for (const char* unknown : {"qq", "", "A", "aq", "apx", " a"}) EXPECT_EQ(GetWaypointIconIndexByCode(unknown), 0) << unknown;
  EXPECT_EQ(GetWaypointIconIndexByCode(nullptr), 0);
}

TEST(WaypointIconTable, BuiltInPicturesAreSixteenColourImagesEachOfItsOwn) {
  // Holds the pixels of the pictures seen so far. Inserting an equal set of pixels fails, which
  // reveals two icons that look alike.
  std::set<std::vector<uint8_t>> seen;
  for (int i = 0; i < kWaypointIconRows; ++i) {
    const gui::GuiBitmap* picture = GetWaypointIconBuiltIn(i);
    ASSERT_NE(picture, nullptr);
    // The three smaller city dots share one size and the major city has another; the other icons
    // use the common size.
    int size = kWaypointIconSize;
    if (i == kIconLargeCity || i == kIconMediumCity || i == kIconSmallCity) size = kCityDotSize;
    if (i == kIconMajorCity) size = kMajorCityDotSize;
    EXPECT_EQ(picture->width, size) << i;
    EXPECT_EQ(picture->height, size) << i;
    EXPECT_EQ(picture->transparent, 255) << i;
    ASSERT_EQ(picture->pixels.size(), size_t(size * size)) << i;
    // Counts the pixels that are not transparent, so that a blank picture fails. A pixel is either
    // a colour index from 0 to 15 or 255 for transparent.
    int shown = 0;
    for (uint8_t p : picture->pixels) {
      EXPECT_TRUE(p < 16 || p == 255) << i;
      shown += p != 255;
    }
    EXPECT_GT(shown, 0) << i;
    EXPECT_TRUE(seen.insert(picture->pixels).second) << "icon " << i << " looks like another one";
    // The lookup must lead back from the built-in picture to its own index.
    EXPECT_EQ(GetWaypointIconIndexByBitmap(picture), i);
  }
  // A bitmap that is not one of the table's gives 0, as null does, which is again the index of the
  // first icon.
  gui::GuiBitmap other(13, 13);
  EXPECT_EQ(GetWaypointIconIndexByBitmap(&other), 0);
  EXPECT_EQ(GetWaypointIconIndexByBitmap(nullptr), 0);
}

}  // namespace
}  // namespace ostrel
