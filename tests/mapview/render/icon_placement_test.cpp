// The points of interest's icons placed after the labels: none over a
// placed label, a street name or an icon kept before it (with its clear
// ring), the higher rank kept where icons meet and within a rank the first
// offered, every kept icon drawn and nothing of a left-out one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "mapdb/config/icons/map_bitmap.h"
#include "mapdb/config/icons/poi_icon_tables.h"
#include "mapview/render/icon_placement.h"
#include "mapview/render/street_labeler.h"
#include "tests/mapview/label_fixture.h"

namespace ostrel {
namespace {

using testing::LabelTest;

class IconPlacementTest : public LabelTest {
 protected:
  void SetUp() override {
    LabelTest::SetUp();
    GetIconPlacer().Clear();
  }
  void TearDown() override {
    GetIconPlacer().Clear();
    LabelTest::TearDown();
  }
};

ImageRect LabelBox(const LabelRecord& r) {
  const int32_t left = r.CentreX - r.BoxWidth / 2, top = r.CentreY - r.BoxHeight / 2;
  return {left, top, left + r.BoxWidth, top + r.BoxHeight};
}

TEST_F(IconPlacementTest, KeptIconsCoverNoLabelNoStreetNameAndNoOtherIcon) {
  LabelManager& labels = GetLabelManager();
  ASSERT_EQ(labels.Add(Label(kPointLabel, 100, 100, "Marktplatz")), 1);
  labels.Place();
  ASSERT_EQ(labels.Count(), 1u);
  StreetLabeler& streets = GetStreetLabeler();
  ASSERT_EQ(streets.AddSegment({200, 250}, {300, 250}, "Kaufingerstrasse"), 1);
  streets.Place(labels);
  ASSERT_EQ(streets.NamesUsed(), 1u);

  // A dense quarter: an icon every 12 pixels over the whole image, as a
  // city centre offers them at 0.20 mi, and more on the last one until the
  // render takes no more.
  IconPlacer& icons = GetIconPlacer();
  const MapSymbol& shop = PoiIconRecord(1), &cafe = PoiIconRecord(28);
  for (int32_t y = 10; y < 374; y += 12)
    for (int32_t x = 10; x < 374; x += 12) ASSERT_TRUE(icons.Add(((x + y) / 12) % 2 ? &shop : &cafe, {x, y}, 1));
  while (icons.Count() < IconPlacer::kCapacity) ASSERT_TRUE(icons.Add(&shop, {370, 370}, 1));
  EXPECT_FALSE(icons.Add(&shop, {10, 10}, 1)) << "more are offered than a render keeps";
  icons.Place(labels, streets);

  const ImageRect label = LabelBox(labels[0]);
  const LabelSegment& street = streets.Name(0).Segments[0];
  const int32_t half = streets.CharHeight() / 2;
  const ImageRect streetBand{std::min(street.X1, street.X2), street.Y1 - half, std::max(street.X1, street.X2),
                             street.Y1 + half};
  size_t kept = 0;
  for (size_t n = 0; n < icons.Count(); ++n) {
    const QueuedIcon& a = icons.Icon(n);
    if (!a.kept) continue;
    ++kept;
    EXPECT_FALSE(BoxesWithin(a.box, label, 0)) << "icon " << n << " on the label";
    EXPECT_FALSE(BoxesWithin(a.box, streetBand, 0)) << "icon " << n << " on the street name";
    for (size_t m = n + 1; m < icons.Count(); ++m) {
      if (icons.Icon(m).kept) {
        EXPECT_FALSE(BoxesWithin(a.box, icons.Icon(m).box, IconPlacer::kIconClearance - 1));
      }
    }
  }
  EXPECT_TRUE(icons.Icon(0).kept) << "the first offered goes first";
  EXPECT_FALSE(icons.Icon(1).kept) << "its neighbour 12 pixels on does not";
  // At most one icon in each square of the icon's side and its clearance.
  const int32_t pitch = kPoiIconSize + IconPlacer::kIconClearance;
  EXPECT_GT(kept, 100u);
  EXPECT_LE(kept, size_t((384 / pitch + 1) * (384 / pitch + 1)));
}

TEST_F(IconPlacementTest, OnlyKeptIconsAreDrawn) {
  IconPlacer& icons = GetIconPlacer();
  const MapSymbol& shop = PoiIconRecord(1);
  ASSERT_TRUE(icons.Add(&shop, {100, 100}, 1));
  ASSERT_TRUE(icons.Add(&shop, {104, 102}, 1));  // on the first
  ASSERT_TRUE(icons.Add(&shop, {200, 200}, 1));
  EXPECT_FALSE(icons.Add(nullptr, {300, 300}, 1));
  icons.PlaceAlone();
  EXPECT_TRUE(icons.Icon(0).kept);
  EXPECT_FALSE(icons.Icon(1).kept);
  EXPECT_TRUE(icons.Icon(2).kept);
  icons.Draw();
  // The bag's rim is black: drawn around the kept icons only, and nothing
  // where the left-out one would stick out beyond the first.
  EXPECT_GT(Black(92, 92, 108, 108), 10);
  EXPECT_GT(Black(192, 192, 208, 208), 10);
  EXPECT_EQ(Black(109, 92, 115, 110), 0);
  EXPECT_EQ(Black(0, 0, 80, 383), 0);
}

// Where icons meet, the higher rank stands whichever was offered first
// (the map gives them in the order of its index cells); within a rank the
// first offered. A chain of icons each on the next: the kept ones are the
// ranks' order, not the offer's.
TEST_F(IconPlacementTest, TheHigherRankStandsWhereIconsMeetWhicheverCameFirst) {
  IconPlacer& icons = GetIconPlacer();
  const MapSymbol& shop = PoiIconRecord(1), &station = PoiIconRecord(43);
  struct Case {
    const char* what;
    uint8_t ranks[3];  // icons at x 100, 112 and 124: each meets the next
    bool kept[3];
  } cases[] = {
      {"rising", {1, 2, 3}, {true, false, true}},
      {"the middle highest", {1, 3, 2}, {false, true, false}},
      {"falling", {3, 2, 1}, {true, false, true}},
      {"one rank", {2, 2, 2}, {true, false, true}},
      {"the last two alike", {1, 2, 2}, {false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    icons.Clear();
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(icons.Add(k == 1 ? &station : &shop, {100 + 12 * k, 100}, 1, c.ranks[k]));
    for (const bool alone : {false, true}) {
      if (alone) {
        icons.PlaceAlone();
      } else {
        icons.Place(GetLabelManager(), GetStreetLabeler());
      }
      for (int k = 0; k < 3; ++k) EXPECT_EQ(icons.Icon(size_t(k)).kept, c.kept[k]) << "icon " << k << (alone ? ", alone" : "");
    }
  }
}

// A render full of icons still takes one that ranks above the lowest it
// holds: the last of the lowest gives way, the others keep their order.
TEST_F(IconPlacementTest, AFullRenderTakesAHigherRankInPlaceOfTheLowest) {
  IconPlacer& icons = GetIconPlacer();
  const MapSymbol& shop = PoiIconRecord(1);
  for (size_t n = 0; n < IconPlacer::kCapacity; ++n) {
    ASSERT_TRUE(icons.Add(&shop, {int32_t(n % 300), int32_t(n / 300)}, uint16_t(n % 7), n == 5 ? 1 : 2));
  }
  EXPECT_FALSE(icons.Add(&shop, {350, 350}, 9, 1)) << "no higher than the lowest";
  ASSERT_TRUE(icons.Add(&shop, {350, 350}, 9, 3));
  ASSERT_EQ(icons.Count(), IconPlacer::kCapacity);
  for (size_t n = 0; n + 1 < icons.Count(); ++n) {
    const size_t was = n < 5 ? n : n + 1;
    EXPECT_EQ(icons.Icon(n).at.x, int32_t(was % 300)) << n;
    EXPECT_EQ(icons.Icon(n).rank, 2) << n;
  }
  EXPECT_EQ(icons.Icon(icons.Count() - 1).index, 9);
  EXPECT_EQ(icons.Icon(icons.Count() - 1).rank, 3);
  // Now all of rank 2 and up: the last of rank 2 gives way to another 3.
  ASSERT_TRUE(icons.Add(&shop, {360, 360}, 10, 3));
  EXPECT_EQ(icons.Icon(icons.Count() - 2).index, 9);
  EXPECT_EQ(icons.Icon(icons.Count() - 1).index, 10);
  EXPECT_EQ(icons.Icon(icons.Count() - 3).at.x, int32_t((IconPlacer::kCapacity - 2) % 300));
}

}  // namespace
}  // namespace ostrel
