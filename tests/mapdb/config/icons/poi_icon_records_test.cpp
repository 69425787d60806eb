// The built-in POI icon records (each a distinct masked badge, none beyond
// the artwork) and the icon records of a map's POI categories.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "mapdb/config/icons/map_bitmap.h"
#include "mapdb/config/icons/poi_icon_tables.h"

namespace ostrel {
namespace {

// Map bitmaps are stored by columns, two pixels a byte, the even row in the high half. Pixel (2,
// 5) is the low half of byte 2 in the third column.
uint8_t Pixel(const MapBitmap& bitmap, int x, int y) {
  const uint8_t byte = bitmap.pixels[size_t(x) * MapBitmapColumnBytes(bitmap) + size_t(y) / 2];
  return y % 2 == 0 ? byte >> 4 : byte & 0x0F;
}

TEST(PoiIconRecordsTest, EveryIconWithArtworkIsADistinctMaskedBadge) {
  std::set<std::string> seen;
  for (uint32_t n = 0; n < kPoiIconsWithArt; ++n) {
    SCOPED_TRACE(n);
    const MapSymbol& record = PoiIconRecord(n);
    // These two end the test on null, because the checks below read through both pointers.
    ASSERT_NE(record.image, nullptr);
    ASSERT_NE(record.mask, nullptr);
    for (const MapBitmap* bitmap : {record.image, record.mask}) {
      EXPECT_EQ(bitmap->width, kPoiIconSize);
      EXPECT_EQ(bitmap->height, kPoiIconSize);
      EXPECT_EQ(bitmap->bitsPerPixel, 4);
      EXPECT_EQ(bitmap->size, MapBitmapColumnBytes(*bitmap) * kPoiIconSize);
    }
    int opaque = 0;
    for (int x = 0; x < kPoiIconSize; ++x) {
      for (int y = 0; y < kPoiIconSize; ++y) {
        const uint8_t mask = Pixel(*record.mask, x, y);
        // The mask has just two values: 0 where the badge is drawn and 15 where the map shows
        // through.
        ASSERT_TRUE(mask == 0 || mask == 15);
        // Where the map shows through, the image adds nothing to it.
        if (mask == 15) {
          EXPECT_EQ(Pixel(*record.image, x, y), 0);
        } else {
          ++opaque;
        }
      }
    }
    // Catches a badge that is blank or nearly so.
    EXPECT_GT(opaque, 60);
    EXPECT_EQ(Pixel(*record.mask, kPoiIconSize / 2, kPoiIconSize / 2), 0);  // the centre is drawn
    // Image and mask together are the key, so two badges count as repeats only if both agree. The
    // sizes were checked above, so the join falls at the same place for each icon.
    std::string bytes(reinterpret_cast<const char*>(record.image->pixels), record.image->size);
    bytes.append(reinterpret_cast<const char*>(record.mask->pixels), record.mask->size);
    EXPECT_TRUE(seen.insert(bytes).second) << "icon " << n << " repeats an earlier one";
  }
  // Numbers past the artwork, however large, still give a record, but with null pointers.
  for (uint32_t n : {133u, 150u, 203u, 204u, 100000u}) {
    EXPECT_EQ(PoiIconRecord(n).image, nullptr) << n;
    EXPECT_EQ(PoiIconRecord(n).mask, nullptr) << n;
  }
}

// A category whose icon has no artwork gives a null record, not a record with null bitmaps as
// PoiIconRecord does. Categories not set since Clear, and one as high as 300, also give null.
TEST(PoiIconRecordsTest, CategoryRecords) {
  // Clear comes before the first Set, so category 13 is known to be empty.
  PoiIconMap map;
  map.Clear();
  map.Set(10, IconIndexForName("MARINA"));
  map.Set(11, IconIndexForName(""));
  map.Set(12, 132);
  EXPECT_EQ(map.Record(10), &PoiIconRecord(22));
  EXPECT_EQ(map.Record(11), nullptr);  // 203: no icon
  EXPECT_EQ(map.Record(12), &PoiIconRecord(132));
  EXPECT_EQ(map.Record(13), nullptr);
  EXPECT_EQ(map.Record(300), nullptr);
}

}  // namespace
}  // namespace ostrel
