// The points of interest's icons placed after the labels: none over a
// placed label, a street name or an icon kept before it (with its clear
// ring), the first offered kept where icons meet, every kept icon drawn
// and nothing of a left-out one.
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

}  // namespace
}  // namespace ostrel
