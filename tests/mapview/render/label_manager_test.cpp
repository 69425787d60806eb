// The label lists and the label manager: full lists keep the labels nearest
// the view centre, each half keeps its own anchors (the middle row of an
// odd height belongs to both), anchors on the right or bottom edge are
// refused, and drawing shows only boxes wholly inside the rectangle and
// stops at once on the stop flag.
#include <gtest/gtest.h>

#include <string>

#include "mapview/render/label_manager.h"
#include "mapview/render/symbology.h"
#include "tests/mapview/label_fixture.h"

namespace ostrel {
namespace {

using testing::LabelTest;

// The point labels of a half: ten at x = 191 + 10 .. 191 + 100 on row 150
// (Manhattan distances 51 .. 141 from the centre (191, 191)).
void FillUpperPoints(uint8_t priority = 5) {
  for (int d = 10; d <= 100; d += 10) {
    ASSERT_EQ(GetLabelManager().Add(LabelTest::Label(kPointLabel, 191 + d, 150, "P", priority)), 1);
  }
}

bool HoldsAnchor(LabelList& list, int32_t x, int32_t y, const char* text = nullptr) {
  for (const LabelRecord& r : list) {
    if (r.AnchorX == x && r.AnchorY == y && (text == nullptr || std::string(r.Text) == text)) return true;
  }
  return false;
}

TEST_F(LabelTest, AFullPointListKeepsTheLabelsNearestTheCentre) {
  struct Case {
    const char* what;
    int32_t x, y;
    uint8_t priority;
    bool replaces;
  } cases[] = {
      {"nearer than the farthest", 191 + 95, 150, 0, true},
      {"farther", 191 + 105, 150, 9, false},
      {"as far, higher priority", 191 + 100, 150, 6, true},
      {"as far, same priority", 191 + 100, 150, 5, false},
      {"as far on the other side, lower priority", 191 - 100, 150, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LabelManager& labels = GetLabelManager();
    labels.Reset();
    FillUpperPoints();
    LabelList& points = labels.Upper().Points();
    ASSERT_EQ(points.Count(), 10u);
    EXPECT_EQ(labels.Add(Label(kPointLabel, c.x, c.y, "N", c.priority)), c.replaces ? 1 : 0);
    EXPECT_EQ(points.Count(), 10u);
    EXPECT_EQ(HoldsAnchor(points, c.x, c.y, "N"), c.replaces);
    EXPECT_EQ(HoldsAnchor(points, 191 + 100, 150, "P"), !c.replaces);
    EXPECT_EQ(labels.Lower().Points().Count(), 0u) << "an upper anchor never enters the lower half";
  }
}

TEST_F(LabelTest, AmongEquallyFarLabelsTheLowerPriorityIsReplaced) {
  LabelManager& labels = GetLabelManager();
  for (int d = 10; d <= 80; d += 10) labels.Add(Label(kPointLabel, 191 + d, 150, "P", 5));
  labels.Add(Label(kPointLabel, 191 + 100, 150, "P", 5));
  labels.Add(Label(kPointLabel, 191 - 100, 150, "P", 3));
  ASSERT_EQ(labels.Upper().Points().Count(), 10u);
  EXPECT_EQ(labels.Add(Label(kPointLabel, 191, 150, "N", 0)), 1);
  EXPECT_FALSE(HoldsAnchor(labels.Upper().Points(), 191 - 100, 150));
  EXPECT_TRUE(HoldsAnchor(labels.Upper().Points(), 191 + 100, 150));
}

TEST_F(LabelTest, EachHalfKeepsItsOwnAnchors) {
  LabelManager& labels = GetLabelManager();
  FillUpperPoints();
  // The upper half is full: a far lower-half label goes to the lower half,
  // never into the upper lists.
  EXPECT_EQ(labels.Add(Label(kPointLabel, 380, 300, "L")), 1);
  EXPECT_FALSE(HoldsAnchor(labels.Upper().Points(), 380, 300));
  EXPECT_TRUE(HoldsAnchor(labels.Lower().Points(), 380, 300));
  // A far upper label rejected by its full list is refused by the lower
  // half as well.
  EXPECT_EQ(labels.Add(Label(kPointLabel, 380, 20, "F")), 0);
  EXPECT_EQ(labels.Lower().Points().Count(), 1u);
  // The middle row (383 rows: the halves share row 191) goes to the lower
  // half when the upper one rejects it.
  EXPECT_EQ(labels.Add(Label(kPointLabel, 380, 191, "M")), 1);
  EXPECT_TRUE(HoldsAnchor(labels.Lower().Points(), 380, 191));
  // Kinds go to their own lists; an unknown kind is refused.
  EXPECT_EQ(labels.Add(Label(kSegmentLabel, 50, 300, "S")), 1);
  EXPECT_EQ(labels.Add(Label(kAreaLabel, 50, 310, "A")), 1);
  EXPECT_EQ(labels.Add(Label(7, 50, 320, "?")), 0);
  EXPECT_EQ(labels.Lower().Lines().Count(), 1u);
  EXPECT_EQ(labels.Lower().Areas().Count(), 1u);
  EXPECT_EQ(labels.CollectedCount(), 14u);
  EXPECT_EQ(PendingLabelCount(), 14u);
}

TEST_F(LabelTest, AnchorsOnTheRightOrBottomEdgeAreRefused) {
  struct Case {
    int32_t x, y;
    int stored;
  } cases[] = {{383, 100, 0}, {100, 383, 0}, {382, 382, 1}, {0, 0, 1}, {-1, 10, 0}, {10, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    GetLabelManager().Reset();
    EXPECT_EQ(GetLabelManager().Add(Label(kAreaLabel, c.x, c.y, "A")), c.stored);
  }
}

TEST_F(LabelTest, OnlyBoxesWhollyInsideTheRectangleAreDrawn) {
  struct Case {
    const char* what;
    int32_t left, top;
    bool drawn;
  } cases[] = {
      {"inside", 100, 100, true},
      {"one pixel out on the left", -1, 100, false},
      {"one pixel out at the top", 100, -1, false},
      {"touching the right limit", 383 - 40, 100, true},
      {"one pixel out on the right", 383 - 39, 100, false},
      {"one pixel out at the bottom", 100, 383 - 19, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FillSurface(kWhite);
    LabelRecord r = Label(kPointLabel, 0, 0, "Mill");
    r.BoxWidth = 40;
    r.BoxHeight = 20;
    r.CentreX = c.left + 20;
    r.CentreY = c.top + 10;
    LabelRecord pool[1];
    LabelList list(pool, 1, 1);
    list.SetRect({0, 0, 383, 383});
    ASSERT_EQ(list.Add(Label(kPointLabel, 5, 5, "")), 1);
    list[0] = r;
    list.Draw({});
    const int inside = Black(std::max(0, c.left), std::max(0, c.top), std::min(383, c.left + 39), std::min(383, c.top + 19));
    EXPECT_EQ(inside > 5, c.drawn);
    EXPECT_EQ(AllBlack(), inside) << "nothing outside the box";
  }
}

TEST_F(LabelTest, DrawingStopsAtOnceOnTheStopFlag) {
  LabelManager& labels = GetLabelManager();
  LabelRecord pool[3];
  LabelList three(pool, 3, 3);
  three.SetRect(kMapImageRect);
  for (int k = 0; k < 3; ++k) {
    LabelRecord r = Label(kPointLabel, 40 + 100 * k, 60, "Oak");
    r.BoxWidth = 30;
    r.BoxHeight = 14;
    ASSERT_EQ(three.Add(r), 1);
  }
  labels.Upper().Append(three);
  ASSERT_EQ(labels.Upper().Count(), 3u);

  MapRenderStopFlag() = 1;
  labels.Draw({});
  EXPECT_EQ(AllBlack(), 0) << "the stop flag set: nothing drawn";

  // A key press seen by the poll before the second record stops the rest.
  MapRenderStopFlag() = 0;
  MapRenderAborted() = 1;
  labels.Draw({});
  EXPECT_GT(Black(0, 0, 100, 100), 5);
  EXPECT_EQ(Black(101, 0, 383, 383), 0);
  EXPECT_EQ(MapRenderStopFlag(), 1);
}

TEST_F(LabelTest, AShieldIsDrawnInItsBoxWithItsNumber) {
  LabelRecord pool[1];
  LabelList list(pool, 1, 1);
  list.SetRect(kMapImageRect);
  LabelRecord r = Label(kSegmentLabel, 200, 200, "95");
  r.Drawer = &PointStyleEntry(2);
  ASSERT_EQ(CompleteLabelText(nullptr, nullptr, r), 1);
  EXPECT_GE(r.BoxWidth, 18);
  EXPECT_GE(r.BoxHeight, 16);
  ASSERT_EQ(list.Add(r), 1);
  list.Draw({});
  const int left = 200 - r.BoxWidth / 2, top = 200 - r.BoxHeight / 2;
  // Symbols sit on even columns: the shield may start one column left of
  // an odd box.
  const int inBox = Count(Logical(kWhite), left - 1, top, left + r.BoxWidth - 1, top + r.BoxHeight - 1);
  const int boxArea = (r.BoxWidth + 1) * r.BoxHeight;
  EXPECT_LT(inBox, boxArea / 2) << "the shield covers its box";
  EXPECT_EQ(Count(Logical(kWhite), 0, 0, 383, 383) + boxArea - inBox, 384 * 384) << "nothing drawn outside the box";
}

}  // namespace
}  // namespace ostrel
