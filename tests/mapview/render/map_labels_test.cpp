// Labels on a rendered map: a map set whose streets and towns are named in
// its attribute database, rendered the way the map redraw does. The town
// names are read and placed without two boxes overlapping, and street names
// are written along their streets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "mapview/render/label_manager.h"
#include "mapview/render/street_labeler.h"
#include "tests/mapview/render_fixture.h"
#include "tests/support/render_map_set.h"

namespace ostrel {
namespace {

using testing::kBlack;

class MapLabelsTest : public RenderFixture {
 protected:
  void RenderLabelled() {
    OpenRenderSet(testing::LabelledMapSet());
    ASSERT_NE(Set().AttributeDb, nullptr);
    SetLabelsEnabled(1);
    Render();
  }
  // The placed labels of both halves.
  static std::vector<LabelRecord> Placed() {
    std::vector<LabelRecord> all;
    LabelManager& labels = GetLabelManager();
    for (LabelGroup* half : {&labels.Upper(), &labels.Lower()}) all.insert(all.end(), half->begin(), half->end());
    return all;
  }
  // Black pixels within d of the segment (distance to the segment).
  static int BlackNear(const LabelSegment& s, double d) {
    int n = 0;
    const double dx = s.X2 - s.X1, dy = s.Y2 - s.Y1, length2 = dx * dx + dy * dy;
    for (int y = 0; y < 384; ++y) {
      for (int x = 0; x < 384; ++x) {
        if (!Is(x, y, kBlack)) continue;
        double t = length2 > 0 ? ((x - s.X1) * dx + (y - s.Y1) * dy) / length2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = s.X1 + t * dx - x, ey = s.Y1 + t * dy - y;
        n += ex * ex + ey * ey <= d * d;
      }
    }
    return n;
  }
};

TEST_F(MapLabelsTest, TownNamesArePlacedWithoutOverlaps) {
  RenderLabelled();
  const std::vector<LabelRecord> placed = Placed();
  std::set<std::string> towns;
  for (const testing::NamedPoint& p : testing::LabelledTowns()) towns.insert(p.name);
  int townLabels = 0;
  for (size_t i = 0; i < placed.size(); ++i) {
    const LabelRecord& a = placed[i];
    ASSERT_FALSE(IsDeferredText(a.Text)) << "every placed name was read";
    if (towns.count(a.Text) == 0) continue;
    ++townLabels;
    // The name's text is drawn in its box.
    const int left = a.CentreX - a.BoxWidth / 2, top = a.CentreY - a.BoxHeight / 2;
    EXPECT_GT(Count(kBlack, left, top, left + a.BoxWidth - 1, top + a.BoxHeight - 1), 10) << a.Text;
    for (size_t j = i + 1; j < placed.size(); ++j) {
      const LabelRecord& b = placed[j];
      const int bl = b.CentreX - b.BoxWidth / 2, bt = b.CentreY - b.BoxHeight / 2;
      const bool overlap = left < bl + b.BoxWidth && bl < left + a.BoxWidth && top < bt + b.BoxHeight &&
                           bt < top + a.BoxHeight;
      EXPECT_FALSE(overlap) << a.Text << " / " << b.Text;
    }
  }
  // There is room for every town; Carlton and Dunmore, a few pixels apart,
  // are nudged clear of each other.
  EXPECT_EQ(townLabels, int(towns.size()));
}

TEST_F(MapLabelsTest, StreetNamesAreWrittenAlongTheirStreets) {
  RenderLabelled();
  StreetLabeler& streets = GetStreetLabeler();
  std::set<std::string> named;
  for (uint32_t k = 0; k < streets.NamesUsed(); ++k) {
    const StreetName& name = streets.Name(k);
    ASSERT_FALSE(IsDeferredText(name.Text));
    named.insert(name.Text);
    for (uint32_t i = 0; i < name.SegmentCount; ++i) {
      const LabelSegment& s = name.Segments[i];
      ASSERT_EQ(s.State, kSegmentAccepted) << name.Text;
      // Clear of every placed label.
      for (const LabelRecord& r : Placed()) {
        const int left = r.CentreX - r.BoxWidth / 2, top = r.CentreY - r.BoxHeight / 2;
        EXPECT_FALSE(SegmentHitsRect({s.X1, s.Y1}, {s.X2, s.Y2}, {left, top, left + r.BoxWidth, top + r.BoxHeight}, 0))
            << name.Text << " runs under " << r.Text;
      }
      if (s.X1 < 0 || s.X2 > 383 || std::min(s.Y1, s.Y2) < 0 || std::max(s.Y1, s.Y2) > 383) continue;
      // Its letters lie on the street: black text pixels along the segment.
      EXPECT_GT(BlackNear(s, streets.CharHeight()), 15 * int(std::strlen(name.Text)) / 2) << name.Text;
    }
  }
  EXPECT_EQ(named.size(), testing::LabelledStreets().size()) << "every street keeps its name somewhere";
  // The names cross nowhere.
  for (uint32_t a = 0; a < streets.NamesUsed(); ++a) {
    for (uint32_t b = a + 1; b < streets.NamesUsed(); ++b) {
      for (uint32_t i = 0; i < streets.Name(a).SegmentCount; ++i) {
        for (uint32_t j = 0; j < streets.Name(b).SegmentCount; ++j) {
          const LabelSegment& s = streets.Name(a).Segments[i];
          const LabelSegment& t = streets.Name(b).Segments[j];
          EXPECT_FALSE(SegmentsConflict({s.X1, s.Y1}, {s.X2, s.Y2}, {t.X1, t.Y1}, {t.X2, t.Y2}, 0));
        }
      }
    }
  }
}

}  // namespace
}  // namespace ostrel
