/*
 * Checks how a view's scale and position decide which layers show. ScaleList finds the nearest
 * step of a ladder of scales and translates layer zoom numbers through a level table. LayerControl
 * holds the sub-maps of a group, each with levels, a rectangle and a range of layers; it picks one
 * for a view and switches off the layers of the others. LayerControlList does so over several
 * groups and reports whether the choice changed. Entries must be reserved and added before a
 * choice, and Apply acts on the last selection.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mapdb/config/map/layer_control.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/map/scale_list.h"

namespace ostrel {
namespace {

// Scales past the last step, 2500000, give -1, while those below the ladder give index 1; index 0
// is not chosen even for 0 or a negative scale. Between steps the nearer one wins: 32.5 still
// gives 1 and 33 gives 2.
TEST(ScaleListTest, NearestScaleOnTheDefaultLadder) {
  ScaleList scales;
  EXPECT_EQ(scales.ScaleCount, 18u);
  EXPECT_EQ(scales.CurrentIndex, 13);
  EXPECT_EQ(scales.Scales[13], 120000);
  struct Case {
    double scale;
    int32_t index;
  } cases[] = {{120000, 13}, {90000, 12}, {2900000, -1}, {2500000, 17}, {2500001, -1}, {2400000, 17},
               {5, 1},       {14, 1},     {33, 2},       {32.5, 1},     {0, 1},        {-7, 1}};
  for (const Case& c : cases) EXPECT_EQ(scales.FindIndex(c.scale), c.index) << c.scale;
  EXPECT_EQ(scales.SelectScale(2900000), -1);
  // SelectScale stores the failed result too, so no current scale remains. SetCurrentIndex instead
  // brings its argument into 1 to 17.
  EXPECT_EQ(scales.CurrentIndex, -1);
  scales.SetCurrentIndex(0);
  EXPECT_EQ(scales.CurrentIndex, 1);
  scales.SetCurrentIndex(40);
  EXPECT_EQ(scales.CurrentIndex, 17);
  scales.ScaleFlags = 9;
  scales.ResetToDefaults();
  EXPECT_EQ(scales.CurrentIndex, 13);
  // The reset restores the current index but leaves the flags as they were.
  EXPECT_EQ(scales.ScaleFlags, 9u);
}

// Each zoom number is an index into the level table and is replaced by the entry found there: 1
// becomes 2 and 4 becomes 8. An index of 200 is held to the last entry, 17, so nothing past the
// table is read.
TEST(ScaleListTest, ZoomNumbersTranslateAndLargeOnesClamp) {
  static const uint32_t levels[18] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 17, 17, 17, 17, 17, 17, 17, 17, 17};
  ScaleList scales;
  scales.LevelTable = levels;
  std::vector<LayerRecord> layers(2);
  std::memset(layers.data(), 0, sizeof(LayerRecord) * layers.size());
  layers[0].DrawFirst[0] = 1;
  layers[0].DrawLast[4] = 4;
  layers[0].LineLast[2] = 200;  // beyond the table
  layers[1].LabelFirst[1] = 3;
  // The count is 1, so the second record must keep its number.
  TranslateLayerZoomLevels(scales, layers.data(), 1);
  EXPECT_EQ(layers[0].DrawFirst[0], 2);
  EXPECT_EQ(layers[0].DrawLast[4], 8);
  EXPECT_EQ(layers[0].LineLast[2], 17);
  EXPECT_EQ(layers[1].LabelFirst[1], 3);  // beyond n: untouched
}

class LayerControlTest : public ::testing::Test {
 protected:
  LayerControlTest() : layers_(40) {
    std::memset(layers_.data(), 0, sizeof(LayerRecord) * layers_.size());
    for (LayerRecord& r : layers_) r.Enabled = 1;
    // The group starts at layer 10 and has 20 layers, so its local layers 0 to 19 are 10 to 29 in
    // the table. Group and control point at each other.
    group_ = {&control_, 10, 20};
    control_.Group = &group_;
  }
  LayerControlEntry Entry(const char* text) {
    // The text is copied with its terminator because ParseEntry is given a writable buffer.
    std::vector<char> value(text, text + std::strlen(text) + 1);
    LayerControlEntry entry{};
    EXPECT_TRUE(LayerControl::ParseEntry(entry, value.data()));
    return entry;
  }
  // The callback notes each layer that is switched. The target points into this fixture's vectors
  // and is meant for immediate use.
  LayerSwitchTarget Target() {
    return {layers_.data(), uint16_t(layers_.size()),
            [](void* user, uint16_t layer, uint8_t) { static_cast<std::vector<int>*>(user)->push_back(layer); },
            &switched_};
  }
  std::vector<int> Enabled() const {
    std::vector<int> out;
    for (size_t i = 0; i < layers_.size(); ++i)
      if (layers_[i].Enabled) out.push_back(int(i));
    return out;
  }

  std::vector<LayerRecord> layers_;
  std::vector<int> switched_;
  MapGroupLayers group_{};
  LayerControl control_;
};

// An entry reads as lowest and highest level, x range, y range, then first and last layer. Level 0
// is raised to 1. The y values change sign and trade places, so 38 to 40 is stored as -40 to -38.
// Fields missing at the end stay zero, and the entry is still accepted.
TEST_F(LayerControlTest, ParsedEntriesAndRefusals) {
  LayerControlEntry e = Entry("0 9 -10.5 20 38 40 2 5");
  EXPECT_EQ(e.MinLevel, 1);
  EXPECT_EQ(e.MaxLevel, 9);
  EXPECT_DOUBLE_EQ(e.MinX, -10.5);
  EXPECT_DOUBLE_EQ(e.MaxX, 20);
  EXPECT_DOUBLE_EQ(e.MinY, -40);
  EXPECT_DOUBLE_EQ(e.MaxY, -38);
  EXPECT_EQ(e.FirstLayer, 2);
  EXPECT_EQ(e.LastLayer, 5);
  LayerControlEntry partial = Entry("3 7");
  EXPECT_EQ(partial.MinLevel, 3);
  EXPECT_EQ(partial.LastLayer, 0);

  // Room for three entries; the refused ones below use none of it.
  ASSERT_TRUE(control_.Reserve(3));
  EXPECT_FALSE(control_.AddEntry(Entry("1 9 0 1 0 1 0 20")));  // layer count reached
  EXPECT_FALSE(control_.AddEntry(Entry("1 9 0 1 0 1 5 4")));
  EXPECT_FALSE(control_.AddEntry(Entry("1 9 0 1 0 1 -3 4")));
  EXPECT_TRUE(control_.AddEntry(Entry("1 9 0 1 0 1 0 19")));
  EXPECT_TRUE(control_.AddEntry(Entry("1 9 -5 0.5 2 3 0 1")));
  EXPECT_TRUE(control_.AddEntry(Entry("1 9 0 1 0 1 0 1")));
  EXPECT_FALSE(control_.AddEntry(Entry("1 9 0 1 0 1 0 1")));  // full
  // The bounds enclose the accepted entries: x from -5 to 1, and y from -3 to 0, since 2 to 3 is
  // stored as -3 to -2 and 0 to 1 as -1 to 0.
  EXPECT_DOUBLE_EQ(control_.Bounds[0], -5);
  EXPECT_DOUBLE_EQ(control_.Bounds[1], 1);
  EXPECT_DOUBLE_EQ(control_.Bounds[2], -3);
  EXPECT_DOUBLE_EQ(control_.Bounds[3], 0);
}

// A layer shared with the selected entry stays on. Entry 0 has local layers 0 to 9 and entry 2 has
// 5 to 14, so just 10 to 19 go off, which are 20 to 29 in the table. With no entry selected, the
// whole range 10 to 29 goes off.
TEST_F(LayerControlTest, SelectingSwitchesOffOnlyTheOtherSubMaps) {
  ASSERT_TRUE(control_.Reserve(3));
  ASSERT_TRUE(control_.AddEntry(Entry("1 9 0 1 0 1 0 9")));
  ASSERT_TRUE(control_.AddEntry(Entry("1 9 0 1 0 1 10 19")));
  ASSERT_TRUE(control_.AddEntry(Entry("1 9 0 1 0 1 5 14")));
  ASSERT_TRUE(control_.Select(0, Target()));
  std::vector<int> expected;
  for (int i = 0; i < 40; ++i)
    if (i < 20 || i > 29) expected.push_back(i);
  EXPECT_EQ(Enabled(), expected);
  EXPECT_EQ(control_.Selected, 0);
  ASSERT_TRUE(control_.Select(kNoLayerControlEntry, Target()));
  expected.clear();
  for (int i = 0; i < 40; ++i)
    if (i < 10 || i > 29) expected.push_back(i);
  EXPECT_EQ(Enabled(), expected);
  LayerControl none;
  // A control without a group or entries has nothing to select.
  EXPECT_FALSE(none.Select(0, Target()));
}

TEST_F(LayerControlTest, ChoosingAnEntryForAView) {
  ASSERT_TRUE(control_.Reserve(3));
  ASSERT_TRUE(control_.AddEntry(Entry("5 9 0 10 -10 0 0 4")));   // y 0..10
  ASSERT_TRUE(control_.AddEntry(Entry("1 4 0 10 -10 0 5 9")));
  ASSERT_TRUE(control_.AddEntry(Entry("1 12 20 30 -10 0 10 14")));
  uint8_t found = 9;
  // A view is its x range, y range and level. Entries 0 and 1 cover the same rectangle at levels 5
  // to 9 and 1 to 4, so level 6 gives entry 0 and level 3 gives entry 1. The flag tells whether
  // the level was truly within the range.
  EXPECT_EQ(control_.ChooseEntry({1, 2, 1, 2, 6}, found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(control_.ChooseEntry({1, 2, 1, 2, 3}, found), 1);  // below entry 0's levels: entry 1
  EXPECT_EQ(found, 1);
  EXPECT_EQ(control_.ChooseEntry({1, 2, 1, 2, 0}, found), 1);  // below every range: the last candidate
  EXPECT_EQ(found, 0);
  // Too high a level has no fallback, unlike too low a one: 10 is past both entries here.
  EXPECT_EQ(control_.ChooseEntry({1, 2, 1, 2, 10}, found), kNoLayerControlEntry);
  EXPECT_EQ(control_.ChooseEntry({21, 22, 1, 2, 11}, found), 2);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(control_.ChooseEntry({100, 200, 1, 2, 6}, found), kNoLayerControlEntry);
  control_.CentreReference = 1;
  EXPECT_EQ(control_.ChooseEntry({-5, 25, 1, 2, 6}, found), kNoLayerControlEntry);  // centre x 10 on the edge
  // The centre is now (-5 + 23) / 2 = 9, inside the rectangle; with CentreReference set it is the
  // centre that decides.
  EXPECT_EQ(control_.ChooseEntry({-5, 23, 1, 2, 6}, found), 0);
}

TEST_F(LayerControlTest, TheListChoosesAndReportsChanges) {
  ASSERT_TRUE(control_.Reserve(2));
  ASSERT_TRUE(control_.AddEntry(Entry("1 9 0 10 -10 0 0 9")));
  ASSERT_TRUE(control_.AddEntry(Entry("1 9 20 30 -10 0 10 19")));
  LayerControl base;
  // The array holds a copy of group_, so both controls are pointed at the array's elements below;
  // otherwise control_ would still refer to the fixture's own group.
  MapGroupLayers groups[2] = {{&base, 0, 10}, group_};
  base.Group = &groups[0];
  control_.Group = &groups[1];
  ASSERT_TRUE(base.Reserve(1));
  ASSERT_TRUE(base.AddEntry(Entry("1 9 0 10 -10 0 0 9")));
  LayerControlList list;
  ASSERT_TRUE(list.Build(groups, 2));
  EXPECT_EQ(list.Count, 2);
  LayerControlContext context{1, nullptr, nullptr};
  // The outputs start at odd values to show which are written: hint and approximate are reset to
  // 0, while hintLevel keeps 42 when there is no hint.
  int16_t changed = 0, hint = 5, approximate = 5;
  uint8_t hintLevel = 42;
  EXPECT_EQ(list.SelectForView({21, 22, 1, 2, 3}, context, changed, hint, hintLevel, approximate), 1);
  EXPECT_EQ(list.SelectedPosition, 1);
  EXPECT_EQ(list.SelectedEntry, 1);
  EXPECT_EQ(hint, 0);
  EXPECT_EQ(hintLevel, 42);
  EXPECT_EQ(approximate, 0);
  // The same view again selects the same entry, so no change is reported.
  EXPECT_EQ(list.SelectForView({21, 22, 1, 2, 3}, context, changed, hint, hintLevel, approximate), 0);
  ASSERT_TRUE(list.Apply(Target()));
  EXPECT_EQ(layers_[15].Enabled, 0);  // entry 0 of the second group: global 10..19
  EXPECT_EQ(layers_[20].Enabled, 1);
  EXPECT_EQ(layers_[29].Enabled, 1);
  EXPECT_EQ(layers_[5].Enabled, 0);   // the base group's only entry, not selected
  // Without the base-map flag the base group's table is not considered.
  context.BaseMapFlag = 0;
  // Hides the second group. With the base group out as well nothing is left to choose, and losing
  // the earlier selection counts as a change.
  context.GroupShown = [](const MapGroupLayers& g, uint8_t, void*) { return g.FirstLayer != 10; };
  EXPECT_EQ(list.SelectForView({1, 2, 1, 2, 3}, context, changed, hint, hintLevel, approximate), 1);
  EXPECT_EQ(list.SelectedPosition, kNoLayerControlEntry);
  // The second group is still hidden, so the base group at position 0 is the one that can be
  // chosen.
  context.BaseMapFlag = 1;
  list.SelectForView({1, 2, 1, 2, 3}, context, changed, hint, hintLevel, approximate);
  EXPECT_EQ(list.SelectedPosition, 0);
}

}  // namespace
}  // namespace ostrel
