// The offset screen through the real kit: the fields of a point and of a
// line offset in the small distance unit, what OK stores, the side as it
// reaches the job file, values three digits cannot show (kept through an
// edit that leaves them unchanged), and the focus walk.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/settings/settings_store.h"
#include "screens/gis/feature/feature_offset_screen.h"
#include "tests/screens/gis/gis_screen_kit.h"
#include "ui/base/standard_fonts.h"

namespace ostrel::testing {
namespace {

// Drives the offset screen with key presses on a tutorial job and checks the text in its fields,
// the offset record of the open feature and, for the side, the records dumped from the job file. A
// feature has to be started first, since the screen and the accessors Point() and Line() work on
// the open feature's record. Tests that need particular stored values set them before Reopen()
// builds the screen, which fills its fields from them. Run() then plays a list of keys, and the
// record is read again after OK or ESC.
class FeatureOffsetTest : public GisScreenTest {
 protected:
  // Needs a loaded job. A null return means that the feature did not start or its logging did not
  // begin.
  FeatureOffsetScreen* Open(int type) {
    GiveFix();
    if (!StartFeature(type, false) || !BeginFeatureLogging()) return nullptr;
    return Reopen();
  }
  // Puts a new screen over the offset record as it now stands, so a test can change the record, or
  // let an earlier screen close, and look again without starting another feature.
  FeatureOffsetScreen* Reopen() {
    auto* screen = new FeatureOffsetScreen;
    desktop_->Add(screen, true);
    RunLoop();
    return screen;
  }
  // The casts are unchecked: Point() is valid while a point feature is open, Line() while a line
  // feature is.
  static PointOffsetRecord& Point() { return static_cast<PointOffsetRecord&>(*GetFeatureOffsetRecord()); }
  static LineOffsetRecord& Line() { return static_cast<LineOffsetRecord&>(*GetFeatureOffsetRecord()); }
  // Types three digits into a field: ENTER starts editing, ENTER ends it.
  static std::vector<Input> Type(const char* digits) {
    // Reads exactly three characters, so smaller numbers are passed with leading zeros, as in
    // "012".
    return {gui::kKeyEnter, digits[0], digits[1], digits[2], gui::kKeyEnter};
  }
};

TEST_F(FeatureOffsetTest, APointOffsetInFeetShowsAndStoresTheDistancesAndKeepsABearingOf400) {
  WriteSetting(setting::DistanceUnits, int32_t{1});
  ASSERT_TRUE(TutorialJob());
  GiveFix();
  ASSERT_TRUE(StartFeature(kStrLight, false));
  // 10 m is 32.8 ft and shows as 033; 2 m is 6.56 ft and shows as 007. OK stores what the digits
  // say, so the horizontal distance ends as 33 ft, about 10.058 m, though it is never edited.
  Point().horizontal = 10.0;
  Point().vertical = 2.0;
  Point().direction = 45.4;
  FeatureOffsetScreen* screen = Reopen();
  ASSERT_TRUE(screen->IsPointOffset());
  EXPECT_EQ(screen->SideField(), nullptr);
  EXPECT_STREQ(screen->BearingField()->Text(), "045");
  EXPECT_STREQ(screen->HorizontalField()->Text(), "033");
  EXPECT_STREQ(screen->VerticalField()->Text(), "007");
  EXPECT_TRUE(ShowsText(gui::GuiRect(0, 0, 239, 20), "Offset", DefaultTextFont()));
  EXPECT_TRUE(screen->BearingField()->HasFocus()) << "the first field";

  std::vector<Input> inputs = Type("400");
  // The focus runs bearing, horizontal, vertical, OK, so two Downs pass the horizontal field
  // without editing it.
  inputs.push_back(gui::kKeyDown);
  inputs.push_back(gui::kKeyDown);
  for (const Input& i : Type("012")) inputs.push_back(i);
  inputs.push_back(gui::kKeyDown);
  inputs.push_back(gui::kKeyEnter);
  Run(inputs);
  EXPECT_EQ(TopAs<FeatureOffsetScreen>(), nullptr) << "OK closed it";
  EXPECT_EQ(Point().direction, 400.0) << "no range check on the bearing";
  EXPECT_NEAR(Point().horizontal, 33.0 / kFeetPerMetre, 1e-6) << "the untouched field as it showed";
  EXPECT_NEAR(Point().vertical, 12.0 / kFeetPerMetre, 1e-6);
}

TEST_F(FeatureOffsetTest, ALineOffsetChoosesTheSideAndItReachesTheFileAsZeroOrOne) {
  WriteSetting(setting::DistanceUnits, int32_t{2});
  ASSERT_TRUE(TutorialJob());
  FeatureOffsetScreen* screen = Open(kRoad);
  ASSERT_FALSE(screen->IsPointOffset());
  EXPECT_EQ(screen->BearingField(), nullptr);
  ASSERT_NE(screen->SideField(), nullptr);
  EXPECT_STREQ(screen->SideField()->Prompt()->Text(), "Left") << "a side not set yet shows Left";
  // Right is chosen in the list (shown in reverse table order: Right on top).
  std::vector<Input> inputs = {gui::kKeyEnter, gui::kKeyUp, gui::kKeyEnter, gui::kKeyDown};
  for (const Input& i : Type("005")) inputs.push_back(i);
  inputs.push_back(gui::kKeyDown);
  inputs.push_back(gui::kKeyDown);
  inputs.push_back(gui::kKeyEnter);
  Run(inputs);
  EXPECT_EQ(Line().side, LineOffsetRecord::kRight);
  EXPECT_EQ(Line().horizontal, 5.0);
  CloseFeatureTiming();
  std::vector<jobwrite::DumpedRecord> offsets = OfType(Dump(), 16);
  ASSERT_EQ(offsets.size(), 1u);
  EXPECT_EQ(Int(offsets[0], 0), 1) << "Right";

  // Closing the timing ended the logging, so it is begun again before the second screen opens.
  ASSERT_TRUE(BeginFeatureLogging());
  screen = Reopen();
  EXPECT_STREQ(screen->SideField()->Prompt()->Text(), "Right");
  // Down in the reversed list goes from Right to Left. The side is the first field, so Up from it
  // wraps to OK.
  Run({gui::kKeyEnter, gui::kKeyDown, gui::kKeyEnter, gui::kKeyUp, gui::kKeyEnter});
  EXPECT_EQ(Line().side, LineOffsetRecord::kLeft);
  CloseFeatureTiming();
  offsets = OfType(Dump(), 16);
  // The second offset is added behind the first, which stays in the file, so the new side is in
  // the second record.
  ASSERT_EQ(offsets.size(), 2u);
  EXPECT_EQ(Int(offsets[1], 0), 0) << "Left";
}

// The fields clamp what they show: 5000 becomes 999, and -3 and NaN become 000. If OK stored those
// digits, merely opening and confirming the screen would destroy the real values.
TEST_F(FeatureOffsetTest, ValuesThreeDigitsCannotShowAreKeptUnlessChanged) {
  WriteSetting(setting::DistanceUnits, int32_t{2});
  ASSERT_TRUE(TutorialJob());
  GiveFix();
  ASSERT_TRUE(StartFeature(kStrLight, false));
  Point().horizontal = 5000.0;
  Point().vertical = -3.0;
  Point().direction = std::nan("");
  FeatureOffsetScreen* screen = Reopen();
  EXPECT_STREQ(screen->HorizontalField()->Text(), "999");
  EXPECT_STREQ(screen->VerticalField()->Text(), "000");
  EXPECT_STREQ(screen->BearingField()->Text(), "000");
  // Up from the first field wraps to OK.
  Run({gui::kKeyUp, gui::kKeyEnter});
  EXPECT_EQ(Point().horizontal, 5000.0);
  EXPECT_EQ(Point().vertical, -3.0);
  EXPECT_TRUE(std::isnan(Point().direction));

  Reopen();
  std::vector<Input> inputs = {gui::kKeyDown};
  // 250 differs from the 999 shown, so this time the horizontal distance is replaced.
  for (const Input& i : Type("250")) inputs.push_back(i);
  inputs.push_back(gui::kKeyUp);  // the bearing
  inputs.push_back(gui::kKeyUp);  // wraps to OK
  inputs.push_back(gui::kKeyEnter);
  Run(inputs);
  EXPECT_EQ(Point().horizontal, 250.0) << "changed by the user";
  EXPECT_EQ(Point().vertical, -3.0);

  // Rounding comes before the limit: 999.4 rounds to 999 and fits, while 999.6 rounds to 1000, is
  // cut to 999 and sets the flag. The flag pointer may be null.
  EXPECT_EQ(ThreeDigitText(999.4, nullptr), "999");
  bool clamped = false;
  EXPECT_EQ(ThreeDigitText(999.6, &clamped), "999");
  EXPECT_TRUE(clamped);
}

TEST_F(FeatureOffsetTest, AValueThreeDigitsCannotShowIsKeptThroughAnEditLeftUnchanged) {
  WriteSetting(setting::DistanceUnits, int32_t{2});
  ASSERT_TRUE(TutorialJob());
  GiveFix();
  ASSERT_TRUE(StartFeature(kStrLight, false));
  Point().vertical = -3.0;
  Point().direction = std::nan("");
  FeatureOffsetScreen* screen = Reopen();
  // The bearing edited and left with ESC, the vertical distance with ENTER;
  // both keep their "000".
  Run({gui::kKeyEnter, gui::kKeyEsc, gui::kKeyDown, gui::kKeyDown, gui::kKeyEnter, gui::kKeyEnter});
  EXPECT_STREQ(screen->BearingField()->Text(), "000");
  EXPECT_STREQ(screen->VerticalField()->Text(), "000");
  // The focus is still on the vertical field, so one Down reaches OK.
  Run({gui::kKeyDown, gui::kKeyEnter});
  EXPECT_EQ(TopAs<FeatureOffsetScreen>(), nullptr) << "OK closed it";
  EXPECT_EQ(Point().vertical, -3.0);
  EXPECT_TRUE(std::isnan(Point().direction));
}

TEST_F(FeatureOffsetTest, EscClosesWithoutChange) {
  ASSERT_TRUE(TutorialJob());
  Open(kStrLight);
  std::vector<Input> inputs = {gui::kKeyDown};
  for (const Input& i : Type("123")) inputs.push_back(i);
  // The ENTER at the end of Type() has already ended the edit, so this ESC goes to the screen and
  // drops the 123. An ESC during an edit leaves just the field, as in the test above.
  inputs.push_back(gui::kKeyEsc);
  Run(inputs);
  EXPECT_EQ(TopAs<FeatureOffsetScreen>(), nullptr);
  EXPECT_EQ(Point().horizontal, 0.0);
}

}  // namespace
}  // namespace ostrel::testing
