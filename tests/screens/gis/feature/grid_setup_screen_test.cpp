// The grid setup screen through the real kit: its fields in the small
// distance unit, the range tests of OK and the values it keeps, a grid too
// big for the job, values from a library that the entries cannot show, and
// a grid laid out with its first point's logging screen.
#include <gtest/gtest.h>

#include <limits>

#include "frame/settings/settings_store.h"
#include "screens/gis/feature/grid_setup_screen.h"
#include "tests/screens/gis/gis_screen_kit.h"
#include "ui/base/standard_fonts.h"

namespace ostrel::testing {
namespace {

// Fills in the grid setup screen for the soil grid type of a tutorial job and checks what the
// fields show, which box a refused OK raises and what ends up in the type's record and the job's
// entries. The screen takes its texts from the record that Grid() returns, so tests set that
// record before Open(). Submit() writes the fields and taps OK. A refusal leaves the screen open
// and adds no entries, while an accepted grid adds its points, closes the screen and opens the
// first point for logging.
class GridSetupTest : public GisScreenTest {
 protected:
  GridSetupScreen* Open() {
    auto* screen = new GridSetupScreen(kSoilGrid);
    desktop_->Add(screen, true);
    RunLoop();
    return screen;
  }
  // The grid's settings belong to a feature type of the loaded job, so a job must be loaded first.
  // The cast relies on kSoilGrid being a grid type.
  static GridFeatureTypeRecord& Grid() {
    return static_cast<GridFeatureTypeRecord&>(*GetJobDocument().featureTypes[kSoilGrid]);
  }
  // Fills the four fields and clicks OK (then answers the box when one is
  // expected).
  void Submit(GridSetupScreen* screen, const char* spacing, const char* columns, const char* rows,
              const char* heading, bool box = false) {
    // The texts are set directly instead of typed, so focus and edit mode play no part here.
    screen->SpacingField()->SetText(spacing);
    screen->ColumnsField()->SetText(columns);
    screen->RowsField()->SetText(rows);
    screen->HeadingField()->SetText(heading);
    std::vector<Input> inputs{TapOn(screen->OkButton())};
    // Queued behind the tap, so that ENTER reaches the box the tap opens.
    if (box) inputs.push_back(gui::kKeyEnter);
    Run(inputs);
  }
};

TEST_F(GridSetupTest, FieldsInFeetAndTheFocusWalk) {
  WriteSetting(setting::DistanceUnits, int32_t{1});
  ASSERT_TRUE(TutorialJob());
  // 10 m is 32.8 ft, which shows as 0033; the spacing has four digits, the other fields three.
  Grid().spacing = 10.0;
  Grid().columns = 4;
  Grid().rows = 12;
  Grid().rotation = 45.4;
  GridSetupScreen* screen = Open();
  EXPECT_STREQ(screen->SpacingField()->Text(), "0033");
  EXPECT_STREQ(screen->ColumnsField()->Text(), "004");
  EXPECT_STREQ(screen->RowsField()->Text(), "012");
  EXPECT_STREQ(screen->HeadingField()->Text(), "045");
  EXPECT_STREQ(screen->NameLine()->Text(), "Soil dpth");
  EXPECT_TRUE(ShowsText(gui::GuiRect(0, 0, 239, 20), "Grid Setup", DefaultTextFont()));
  EXPECT_TRUE(ShowsText(gui::GuiRect(0, 80, 115, 110), "Spacing:", DefaultTextFont()));
  EXPECT_TRUE(ShowsText(gui::GuiRect(0, 230, 115, 260), "Heading:", DefaultTextFont()));
  EXPECT_TRUE(ShowsText(gui::GuiRect(186, 230, 239, 260), "deg", DefaultTextFont()));

  EXPECT_TRUE(screen->SpacingField()->HasFocus()) << "the first field";
  Run({gui::kKeyDown, gui::kKeyDown, gui::kKeyDown, gui::kKeyDown});
  EXPECT_TRUE(screen->OkButton()->HasFocus());
  Run({gui::kKeyDown});
  EXPECT_TRUE(screen->SpacingField()->HasFocus()) << "wraps";
  Run({gui::kKeyUp});
  EXPECT_TRUE(screen->OkButton()->HasFocus());

  GiveFix();
  // OK stores the spacing from the rounded digits: 33 ft is about 10.058 m, no longer the 10 m set
  // above. One column by one row is the smallest grid the ranges allow.
  Submit(screen, "0033", "001", "001", "045");
  EXPECT_NEAR(Grid().spacing, 33.0 / kFeetPerMetre, 1e-6);
}

// The order is columns, rows, heading, then total size. With 000, 000 and 400 all three values are
// out of range, yet the box names the columns. 100 by 100 passes both ranges but makes 10,000
// points, which is too big.
TEST_F(GridSetupTest, RangesAreTestedInOrderAndRefusedValuesAreKept) {
  WriteSetting(setting::DistanceUnits, int32_t{2});
  ASSERT_TRUE(TutorialJob());
  GiveFix();
  struct Case {
    const char* columns;
    const char* rows;
    const char* heading;
    const char* message;
  } cases[] = {
      {"000", "000", "400", "Error|Please enter|number of|columns|between|1 and 100"},
      {"101", "001", "000", "columns|between|1 and 100"},
      {"100", "000", "000", "Error|Please enter|number of|rows|between|1 and 100"},
      {"001", "101", "000", "rows|between"},
      {"002", "003", "361", "Error|Please enter|heading|between|0 and 360 deg"},
      {"100", "100", "360", "Error|Grid is|too big"},
  };
  for (const Case& c : cases) {
    // Without this, a box from an earlier case could satisfy the check.
    shown_.clear();
    GridSetupScreen* screen = Open();
    Submit(screen, "0000", c.columns, c.rows, c.heading, true);
    EXPECT_TRUE(Showed(c.message)) << c.columns << " " << c.rows << " " << c.heading;
    EXPECT_EQ(TopAs<GridSetupScreen>(), screen) << "the screen stays";
    EXPECT_EQ(GetJobDocument().entries.Count(), 0);
    // A refusal leaves the screen open, so the test removes it before the next case opens its own.
    screen->Destroy();
    RunLoop();
  }
  GridSetupScreen* screen = Open();
  EXPECT_STREQ(screen->ColumnsField()->Text(), "100") << "the refused values come back";
  EXPECT_STREQ(screen->RowsField()->Text(), "100");
  EXPECT_STREQ(screen->HeadingField()->Text(), "360");
  EXPECT_STREQ(screen->SpacingField()->Text(), "0000") << "spacing 0 is not refused";
}

TEST_F(GridSetupTest, ValuesFromALibraryShowClampedToTheirFields) {
  WriteSetting(setting::DistanceUnits, int32_t{2});
  ASSERT_TRUE(TutorialJob());
  GiveFix();
  Grid().spacing = 123456.0;
  Grid().columns = 5000;
  Grid().rows = 2;
  Grid().rotation = -5.0;
  GridSetupScreen* screen = Open();
  EXPECT_STREQ(screen->SpacingField()->Text(), "9999");
  EXPECT_STREQ(screen->ColumnsField()->Text(), "999");
  EXPECT_STREQ(screen->HeadingField()->Text(), "000");
  Run({TapOn(screen->OkButton()), gui::kKeyEnter});
  EXPECT_TRUE(Showed("columns|between|1 and 100"));
  // The record is written even though the range test refuses the value: the library's 5000 is gone
  // and the clamped 999 has taken its place. The offset screen differs here, as it keeps a stored
  // value that its digits cannot show.
  EXPECT_EQ(Grid().columns, 999) << "what the field showed";
  screen->Destroy();
  RunLoop();

  // NaN shows as 0000 and 1e300 as 999. A heading of 999 is above 360 and would be refused, so
  // Submit() enters new values; two columns by one row then give two entries.
  Grid().columns = 2;
  Grid().spacing = std::numeric_limits<double>::quiet_NaN();
  Grid().rotation = 1e300;
  screen = Open();
  EXPECT_STREQ(screen->SpacingField()->Text(), "0000");
  EXPECT_STREQ(screen->HeadingField()->Text(), "999");
  Submit(screen, "0005", "002", "001", "000");
  EXPECT_EQ(Grid().rotation, 0.0);
  EXPECT_EQ(Grid().spacing, 5.0);
  EXPECT_EQ(GetJobDocument().entries.Count(), 2);
}

TEST_F(GridSetupTest, OkLaysOutTheGridAndOpensTheFirstPoint) {
  WriteSetting(setting::DistanceUnits, int32_t{2});
  ASSERT_TRUE(TutorialJob());
  GiveFix();
  GridSetupScreen* screen = Open();
  // Three columns by two rows make six entries at once, but just one point counts as visited, the
  // one whose logging screen opens.
  Submit(screen, "0010", "003", "002", "090");
  ASSERT_EQ(GetJobDocument().entries.Count(), 6);
  EXPECT_EQ(Grid().rotation, 90.0);
  EXPECT_EQ(Grid().spacing, 10.0);
  auto* logging = TopAs<FeatureLoggingScreen>();
  ASSERT_NE(logging, nullptr);
  EXPECT_EQ(logging->Entry(), GetOpenFeature());
  EXPECT_EQ(GetJobState().gridPointsVisited, 1);
  EXPECT_EQ(Windows().size(), 1u) << "the grid setup closed";
}

}  // namespace
}  // namespace ostrel::testing
