// The user grid wizard through the real kit, with the program's English
// fonts and texts: the projection and variant lists, the field tests of the
// two pages (values just inside and just outside each bound), the page flow
// with the working copy kept, what "Done" stores and where key 5 goes, and
// positions formatted in the stored user grid as PROJ's cs2cs gives them.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "geodesy/grids/grid_format.h"
#include "geodesy/grids/grid_types.h"
#include "geodesy/grids/user_grid_store.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/core/text_fit_check.h"
#include "screens/setup/coord/dms_entry.h"
#include "screens/setup/coord/grid_selection_screen.h"
#include "screens/setup/coord/user_grid_pages.h"
#include "screens/setup/coord/user_grid_wizard.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "tests/screens/setup/coord/bottom_screen.h"
#include "tests/support/maths_constants.h"
#include "tests/support/tool_filter.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

using testing::BottomScreen;
using testing::kDeg;
using testing::kFoot;
using testing::kPi;
using testing::NavScreenTest;

// Masks go character by character with the text they belong to, so both must have the same length.
// "0.99960127" is a digit, the point and eight digits, ten characters in all.
constexpr const char* kScaleMask = "nsnnnnnnnn";
// Eleven characters for texts such as "+00001000.0": the sign, eight digits, the point and one
// decimal.
constexpr const char* kMetresMask = "tnnnnnnnnsn";

// "dd<degree>mm'ss.fffffH" or "ddd<degree>...".
std::string Dms(const char* degrees, const char* rest) { return std::string(degrees) + '\x0C' + rest; }

class UserGridWizardTest : public NavScreenTest {
 protected:
  UserGridWizardTest() {
    UserGridStore::Validate(2, " ENTER USER GRID");
    bottom_ = new BottomScreen;
    desktop_->Add(bottom_, false);
  }
  // The store is reached through static calls, so a grid put there by one test would still be
  // there for the next one. Validating at both ends keeps the tests independent of their order.
  ~UserGridWizardTest() override { UserGridStore::Validate(2, " ENTER USER GRID"); }

  // Grid 0 belongs to the primary format and grid 1 to the secondary. The wizard is opened
  // directly here, without the grid selection beneath it, so closing it brings back the bottom
  // screen.
  UserGridWizard* OpenWizard(int16_t grid = 0) {
    auto* wizard = new UserGridWizard(0, 0, grid);
    desktop_->Add(wizard, true);
    RunLoop();
    return wizard;
  }
  // Rows down from the preselected projection and variant (-1: none).
  UserGridPage* Choose(UserGridWizard* wizard, int projectionDown, int variantDown) {
    // The Downs start from the projection that UserGridProjection holds, and choosing one writes
    // that setting. Callers that open several wizards therefore set it back to 0 first, or
    // `projectionDown` would no longer be the projection's own number.
    std::vector<int> keys(size_t(projectionDown), gui::kKeyDown);
    keys.push_back(gui::kKeyEnter);
    RunWithKeys(keys);
    // Trans Merc and Polyconic have no variant list and go straight to the first page, so an ENTER
    // sent for them here would land on that page. Their callers pass -1.
    if (variantDown >= 0) {
      keys.assign(size_t(variantDown), gui::kKeyDown);
      keys.push_back(gui::kKeyEnter);
      RunWithKeys(keys);
    }
    // The page has to be asked for again after Next or Back, as the wizard then shows another one.
    return wizard->CurrentPage();
  }
  // Types the text into the field and leaves it downwards; true when the
  // value was refused: the error box showed and the field is open again.
  bool Refused(UserGridPage* page, int id, const std::string& text, const char* mask) {
    MaskedEditField* field = page->Field(id);
    // A function that returns a value cannot use ASSERT, so a missing field is reported with
    // EXPECT and then left by hand before the pointer is used.
    EXPECT_NE(field, nullptr) << id;
    if (!field) return false;
    // The text is put in as a whole and not key by key. The field's test runs when Down leaves the
    // field, so the focus has to be on it first.
    field->SetTextAndMask(text.c_str(), mask);
    desktop_->SetFocus(field);
    bool box = false, shows = false;
    // The error box is looked at while it is open, and the ENTER pushed there closes it. With no
    // box the step pushes nothing, so an accepted value leaves the focus where Down took it.
    Play({K(gui::kKeyDown), [&] {
            auto* window = TopAs<MessageBoxWindow>();
            if (!window) return;
            box = true;
            shows = ShowsText(window->Rect(), "Invalid", DefaultTextFont()) &&
                    ShowsText(window->Rect(), "value", DefaultTextFont());
            PushKey(gui::kKeyEnter);
          }});
    // The absence of a box alone does not prove acceptance. The focus must have left the field as
    // well, or the Down may not have reached it.
    if (!box) {
      EXPECT_NE(desktop_->Focus(), field) << text << ": an accepted value moves on";
      return false;
    }
    EXPECT_TRUE(shows) << text;
    EXPECT_EQ(desktop_->Focus(), field) << text;
    EXPECT_TRUE(field->IsEditing()) << text << ": the refused field is reopened";
    field->SetTextAndMask(field->ShownText(), mask);  // ends the editing
    return true;
  }
  // Sets the focus directly, so a test can press a button from anywhere on the page without
  // depending on the order in which the arrow keys visit the controls.
  void Press(gui::GuiWidget* button) {
    desktop_->SetFocus(button);
    Key(gui::kKeyEnter);
  }

  BottomScreen* bottom_;
};

// Every first page in every language: each field lies on the screen and
// shows its whole text with the hemisphere letter, no label runs under a
// field, and nothing is drawn cut.
TEST_F(UserGridWizardTest, EveryOriginFieldShowsItsWholeTextBesideNoLabel) {
  struct Page {
    int projectionDown;
    int variantDown;
  };
  // The eleven first pages: one each for the projections without variants, two for Lambert and
  // Oblique Mercator, and five for Stereographic, whose variants each have a page.
  const Page pages[] = {{0, -1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 0}, {3, 1}, {4, -1}};
  testing::EveryLanguage([&](int language) {
    for (const Page& p : pages) {
      const std::string where = "language " + std::to_string(language) + " projection " +
                                std::to_string(p.projectionDown) + " variant " + std::to_string(p.variantDown);
      // Without this, the projection chosen by the page before would be preselected. After the
      // last entry, Polyconic, the next language's zero rows down would stay on Polyconic instead
      // of Trans Merc.
      WriteSetting(setting::UserGridProjection, int32_t{0});
      UserGridWizard* wizard = OpenWizard();
      UserGridPage* page = Choose(wizard, p.projectionDown, p.variantDown);
      if (!page) {
        ADD_FAILURE() << where;
        continue;
      }
      RunLoop();
      std::vector<gui::GuiRect> fields, labels;
      for (gui::GuiWidget* child : page->Children()) {
        if (auto* field = dynamic_cast<MaskedEditField*>(child)) {
          fields.push_back(field->Rect());
          EXPECT_LE(field->Rect().right, 239) << where;
          // The seconds and the hemisphere letter (the head may show in
          // the editing colours).
          const std::string text = field->ShownText();
          // Cuts the text at its last minute mark: a latitude ending in 30'00.00000N gives
          // "'00.00000N". The text must hold such a mark, since substr throws when rfind finds
          // none.
          const std::string tail = text.substr(text.rfind('\''));
          EXPECT_TRUE(ShowsText(field->Rect(), tail.c_str(), DefaultTextFont())) << where << " " << text;
        } else if (auto* label = dynamic_cast<gui::GuiPrompt*>(child)) {
          labels.push_back(label->Rect());
        }
      }
      // The overlap loop below passes by itself when there are no fields, so a page without any
      // has to fail here.
      EXPECT_FALSE(fields.empty()) << where;
      for (const gui::GuiRect& f : fields) {
        for (const gui::GuiRect& l : labels) EXPECT_FALSE(f.Overlaps(l)) << where;
      }
      // Closes the wizard without Done, so the stored grid is the same for every page and
      // language, and the following RunLoop comes before the next wizard opens.
      wizard->Destroy();
      RunLoop();
    }
  });
}

TEST_F(UserGridWizardTest, ProjectionAndVariantListsPreselectTheStoredChoice) {
  WriteSetting(setting::UserGridProjection, int32_t{3});
  UserGridRecord stored{};
  UserGridStore::Get(stored, 1);
  // The variant comes from the grid's own record while the projection comes from the setting. The
  // record still says projection 0 here, yet its variant 1 is what the Stereographic list
  // preselects below.
  stored.variant = 1;
  UserGridStore::Put(stored, 1);
  UserGridWizard* wizard = OpenWizard(1);
  EXPECT_STREQ(wizard->Caption()->Text(), "User Grid");
  auto* choice = dynamic_cast<ProjectionChoice*>(wizard->FirstChild());
  ASSERT_NE(choice, nullptr);
  EXPECT_STREQ(choice->Caption()->Text(), "Projection");
  const char* names[] = {"Trans Merc", "Lambert con", "Stereograph", "Oblq Merc", "Polyconic"};
  const std::vector<gui::GuiWidget*> rows = choice->List()->Rows();
  ASSERT_EQ(rows.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(ShowsText(rows[i]->Rect(), names[i], ListRowFont())) << names[i];
  EXPECT_EQ(choice->List()->CurrentIndex(), 3) << "the stored projection";
  // One Up from Oblq Merc (3) to Stereograph (2). The setting changes with this ENTER, before any
  // page is seen, while the record in the store waits for Done.
  RunWithKeys({gui::kKeyUp, gui::kKeyEnter});
  EXPECT_EQ(ReadSetting(setting::UserGridProjection), 2) << "written when chosen";
  auto* variants = TopAs<ProjectionVariantChoice>();
  ASSERT_NE(variants, nullptr);
  EXPECT_STREQ(variants->Caption()->Text(), "Stereograph");
  const char* stereo[] = {"Scale at north pol", "Scale at south pol", "Scale at input par", "Oblique", "Equatorial"};
  const std::vector<gui::GuiWidget*> variantRows = variants->List()->Rows();
  ASSERT_EQ(variantRows.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(ShowsText(variantRows[i]->Rect(), stereo[i], ListRowFont())) << stereo[i];
  EXPECT_EQ(variants->List()->CurrentIndex(), 1) << "the stored variant";
  Key(gui::kKeyEsc);
  EXPECT_EQ(desktop_->TopWindow(), bottom_) << "ESC in the variant list closes the wizard";
  // Reads the record again after ESC. The setting already says 2, so projection 0 here shows that
  // the list did not touch the stored grid.
  EXPECT_EQ(UserGridStore::Get(stored, 1), 1);
  EXPECT_EQ(stored.projection, 0) << "nothing stored";

  // A stored variant without a row preselects the projection's default.
  stored.variant = 7;
  UserGridStore::Put(stored, 0);
  // Projection 9 has no row and falls back to the first one, so the single Down below lands on
  // Lambert. With variant 7 stored, that list then opens on "1 Standard Par".
  WriteSetting(setting::UserGridProjection, int32_t{9});
  wizard = OpenWizard(0);
  choice = dynamic_cast<ProjectionChoice*>(wizard->FirstChild());
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->List()->CurrentIndex(), 0) << "an unknown projection preselects Trans Merc";
  RunWithKeys({gui::kKeyDown, gui::kKeyEnter});
  variants = TopAs<ProjectionVariantChoice>();
  ASSERT_NE(variants, nullptr);
  EXPECT_TRUE(ShowsText(variants->List()->Current()->Rect(), "1 Standard Par", ListRowFont()));
  Key(gui::kKeyEsc);
  wizard = OpenWizard(0);
  Key(gui::kKeyEsc);
  EXPECT_EQ(desktop_->TopWindow(), bottom_) << "ESC in the projection list closes the wizard";
}

// The field tests, one row per rule, with values on both sides of its bound.
TEST_F(UserGridWizardTest, FieldTestsRefuseValuesOutsideTheirBounds) {
  // A value entered ahead of the tested one, for the rules that compare two fields, such as the
  // second parallel against the first. It must be accepted itself, or the case stops there.
  struct Before {
    int id;
    std::string text;
  };
  struct Case {
    int projectionDown;
    int variantDown;
    bool secondPage;
    std::vector<Before> before;  // accepted first
    int id;
    std::string text;
    bool refused;
  };
  const std::string n45 = Dms("45", "00'00.00000N");
  const std::string s45 = Dms("45", "00'00.00000S");
  // Most rules have a pair of values close to the bound. One arc-second from the pole is 89
  // degrees 59'59", so 58.5 seconds passes and 59.5 is refused. 89.9 degrees is 89 degrees 54', so
  // 53'59" passes and 54'01" does not. Two parallels half a second apart count as equal, those 1.5
  // seconds apart do not. With two points, the second latitude is refused in the other hemisphere.
  // An azimuth of 90 degrees is refused to the east but accepted to the west, where it means 270.
  const Case cases[] = {
      // Origin latitude: one arc-second from a pole.
      {0, -1, false, {}, 1, Dms("89", "59'58.50000N"), false},
      {0, -1, false, {}, 1, Dms("89", "59'59.50000N"), true},
      {4, -1, false, {}, 1, Dms("89", "59'59.50000S"), true},
      {0, -1, false, {}, 1, Dms("00", "00'00.00000N"), false},
      {0, -1, false, {}, 1, Dms("45", "60'00.00000N"), true},  // does not parse
      // Stereographic oblique: also one arc-second from the equator.
      {2, 3, false, {}, 1, Dms("00", "00'00.50000N"), true},
      {2, 3, false, {}, 1, Dms("00", "00'01.50000S"), false},
      // Stereographic at an input parallel: no pole test.
      {2, 2, false, {}, 1, Dms("89", "59'59.90000N"), false},
      // Lambert, one parallel: 89.9 degrees and the equator.
      {1, 1, false, {}, 3, Dms("89", "53'59.00000N"), false},
      {1, 1, false, {}, 3, Dms("89", "54'01.00000N"), true},
      {1, 1, false, {}, 3, Dms("00", "00'00.50000S"), true},
      {1, 1, false, {}, 3, Dms("00", "00'01.50000N"), false},
      // Lambert, two parallels.
      {1, 0, false, {}, 3, Dms("89", "54'01.00000S"), true},
      {1, 0, false, {}, 3, Dms("00", "00'00.00000N"), false},
      {1, 0, false, {{3, n45}}, 4, n45, true},
      {1, 0, false, {{3, n45}}, 4, Dms("45", "00'00.50000N"), true},
      {1, 0, false, {{3, n45}}, 4, Dms("45", "00'01.50000N"), false},
      {1, 0, false, {{3, n45}}, 4, Dms("89", "54'01.00000N"), true},
      // Oblique Mercator by point and azimuth: 89.5 < azimuth < 90.5.
      {3, 0, false, {}, 3, Dms("089", "29'59.00000E"), false},
      {3, 0, false, {}, 3, Dms("089", "30'01.00000E"), true},
      {3, 0, false, {}, 3, Dms("090", "00'00.00000E"), true},
      {3, 0, false, {}, 3, Dms("090", "29'59.00000E"), true},
      {3, 0, false, {}, 3, Dms("090", "30'01.00000E"), false},
      {3, 0, false, {}, 3, Dms("090", "00'00.00000W"), false},
      // Oblique Mercator by two points.
      {3, 1, false, {}, 2, Dms("00", "00'00.50000N"), true},
      {3, 1, false, {}, 2, Dms("89", "59'59.50000N"), true},
      {3, 1, false, {}, 2, n45, false},
      {3, 1, false, {{2, n45}}, 3, Dms("10", "00'00.00000S"), true},
      {3, 1, false, {{2, n45}}, 3, Dms("45", "00'00.50000N"), true},
      {3, 1, false, {{2, n45}}, 3, Dms("50", "00'00.00000N"), false},
      {3, 1, false, {{2, s45}}, 3, Dms("89", "59'59.50000S"), true},
      {3, 1, false, {{2, s45}}, 3, Dms("89", "59'58.50000S"), false},
      {3, 1, false, {{2, s45}}, 3, Dms("10", "00'00.00000N"), true},
      // Second page: scale 0.5 to 1.5, factors from 0.01.
      {0, -1, true, {}, 1, "0.49999999", true},
      {0, -1, true, {}, 1, "0.50000000", false},
      {0, -1, true, {}, 1, "1.50000000", false},
      {0, -1, true, {}, 1, "1.50000001", true},
      {0, -1, true, {}, 1, "0.00500000", true},
      {0, -1, true, {}, 1, "0.99960000", false},
      {0, -1, true, {}, 2, "0.01000000", false},
      {0, -1, true, {}, 2, "0.00999999", true},
  };
  for (const Case& c : cases) {
    // Together with the projection written next, this gives each case the same starting grid. The
    // variant rows are counted from the preselected variant, so a changed record would shift them.
    UserGridStore::Validate(2, " ENTER USER GRID");
    WriteSetting(setting::UserGridProjection, int32_t{0});
    UserGridWizard* wizard = OpenWizard();
    UserGridPage* page = Choose(wizard, c.projectionDown, c.variantDown);
    ASSERT_NE(page, nullptr) << c.text;
    if (c.secondPage) {
      // Leaves the first page with the values it opened with, so those have to pass its tests for
      // the second page to appear.
      Press(page->NextButton());
      page = wizard->CurrentPage();
      ASSERT_NE(page, nullptr);
      ASSERT_NE(page->DoneButton(), nullptr) << "the second page";
    }
    // Picks the mask that fits the field. On the second page ids 1 and 2 are factors, 3 and 4 are
    // lengths. On the first page the length of the shown text decides: three degree digits make 16
    // characters, two make 15. The azimuth is written with three and so takes the longitude mask.
    auto maskOf = [&](int id) -> const char* {
      if (c.secondPage) return id <= 2 ? kScaleMask : kMetresMask;
      const MaskedEditField* field = page->Field(id);
      return std::strlen(field->ShownText()) == 16 ? kDmsLongitudeMask : kDmsLatitudeMask;
    };
    for (const Before& b : c.before) ASSERT_FALSE(Refused(page, b.id, b.text, maskOf(b.id))) << b.text;
    EXPECT_EQ(Refused(page, c.id, c.text, maskOf(c.id)), c.refused)
        << "projection row " << c.projectionDown << " variant row " << c.variantDown << " field " << c.id << ": "
        << c.text;
    // Closes the wizard without storing, so the next case opens above the bottom screen and not
    // above this wizard.
    Key(gui::kKeyEsc);
    ASSERT_EQ(desktop_->TopWindow(), bottom_) << "ESC closed the wizard";
  }
}

TEST_F(UserGridWizardTest, AzimuthWestIsStoredAsThreeQuarterTurnAndShownWestAgain) {
  UserGridWizard* wizard = OpenWizard();
  UserGridPage* page = Choose(wizard, 3, 0);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(Refused(page, 1, Dms("30", "00'00.00000N"), kDmsLatitudeMask));
  EXPECT_FALSE(Refused(page, 3, Dms("090", "00'00.00000W"), kDmsLongitudeMask));
  // The working copy takes the angle as soon as the field accepts it, before Next or Done. West 90
  // degrees is a full turn less 90, which is 270 degrees or 1.5 pi.
  EXPECT_DOUBLE_EQ(UserGridWorkingCopy().azimuth, 1.5 * kPi);
  // Going to the second page and back makes the first page build its text again from the stored
  // number. 1.5 pi has to come out as 90 degrees W, because 270 degrees E is not how the user
  // entered it.
  Press(page->NextButton());
  Press(wizard->CurrentPage()->BackButton());
  page = wizard->CurrentPage();
  ASSERT_NE(page->Field(3), nullptr);
  EXPECT_STREQ(page->Field(3)->ShownText(), Dms("090", "00'00.00000W").c_str());
  EXPECT_TRUE(ShowsText(page->Field(3)->Rect(), Dms("090", "00'00.00000W").c_str(), DefaultTextFont()));
}

// Next, back and done with the working copy kept; "Done" stores the grid
// and hands key 5 down through the grid selection to the page at the bottom.
TEST_F(UserGridWizardTest, PagesKeepTheWorkingCopyAndDoneStoresAndHandsKeyFiveDown) {
  WriteSetting(setting::PrimaryGridType, grid_type::kLatLon);
  // Opens the wizard by way of the grid selection, unlike the other tests, because key 5 must pass
  // through that screen after Done. ENTER takes Primary, and eleven Downs from Lat/Lon reach User
  // Grid.
  auto* grids = new GridSelectionScreen;
  desktop_->Add(grids, true);
  RunLoop();
  std::vector<int> keys = {gui::kKeyEnter};
  keys.insert(keys.end(), 11, gui::kKeyDown);
  keys.push_back(gui::kKeyEnter);
  RunWithKeys(keys);
  auto* wizard = TopAs<UserGridWizard>();
  ASSERT_NE(wizard, nullptr);
  EXPECT_EQ(wizard->GridNumber(), 0);
  UserGridPage* page = Choose(wizard, 0, -1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(desktop_->Focus(), page->Field(1));
  EXPECT_TRUE(page->Field(1)->IsEditing()) << "the first field opens for editing";
  EXPECT_TRUE(ShowsText(page->Rect(), "Latitude of origin", DefaultTextFont()));
  EXPECT_TRUE(ShowsText(page->Rect(), "Longitude of origin", DefaultTextFont()));
  EXPECT_TRUE(ShowsText(page->NextButton()->Rect(), "Next >", ListRowFont()));
  EXPECT_FALSE(Refused(page, 1, Dms("49", "00'00.00000N"), kDmsLatitudeMask));
  EXPECT_FALSE(Refused(page, 2, Dms("002", "00'00.00000W"), kDmsLongitudeMask));
  EXPECT_EQ(desktop_->Focus(), page->NextButton()) << "after the last field, Next";
  Key(gui::kKeyUp);
  EXPECT_EQ(desktop_->Focus(), page->Field(2));
  Press(page->NextButton());

  // Next has put up another page, so the pointer is fetched again. Field ids start over on each
  // page: Field(1) was the latitude of origin and is now the scale factor.
  page = wizard->CurrentPage();
  ASSERT_NE(page->DoneButton(), nullptr);
  EXPECT_EQ(desktop_->Focus(), page->Field(1)) << "the scale factor first";
  EXPECT_STREQ(page->Field(1)->ShownText(), "1.00000000");
  EXPECT_TRUE(ShowsText(page->Field(2)->Rect(), "1.00000000", DefaultTextFont())) << "the unit factor";
  EXPECT_TRUE(ShowsText(page->Rect(), "Unit to meters conv", DefaultTextFont()));
  EXPECT_FALSE(Refused(page, 1, "0.99960127", kScaleMask));
  // The unit factor is entered before the false easting and northing, because those are typed in
  // user units and kept in metres. With 0.3048, +1000.0 becomes 304.8 and -10.0 becomes -3.048.
  EXPECT_FALSE(Refused(page, 2, "0.30480000", kScaleMask));
  EXPECT_FALSE(Refused(page, 3, "+00001000.0", kMetresMask));
  EXPECT_FALSE(Refused(page, 4, "-00000010.0", kMetresMask));
  EXPECT_EQ(desktop_->Focus(), page->DoneButton());
  Key(gui::kKeyLeft);
  EXPECT_EQ(desktop_->Focus(), page->BackButton());
  EXPECT_NEAR(UserGridWorkingCopy().falseEasting, 304.8, 1e-9) << "1000 user units of a foot";
  Press(page->BackButton());

  page = wizard->CurrentPage();
  ASSERT_NE(page->NextButton(), nullptr) << "the first page again";
  EXPECT_STREQ(page->Field(1)->ShownText(), Dms("49", "00'00.00000N").c_str());
  EXPECT_STREQ(page->Field(2)->ShownText(), Dms("002", "00'00.00000W").c_str());
  Press(page->NextButton());
  page = wizard->CurrentPage();
  // The way back from metres: 304.8 divided by 0.3048 shows as 1000 again, so a page that printed
  // the kept metres directly would fail.
  EXPECT_STREQ(page->Field(3)->ShownText(), "+00001000.0") << "shown in user units";
  EXPECT_TRUE(ShowsText(page->Field(2)->Rect(), "0.30480000", DefaultTextFont()));
  UserGridRecord stored{};
  UserGridStore::Get(stored, 0);
  // The working copy already holds 0.3048 as its unit factor. The 1.0 read here shows that the
  // pages have not written through to the store.
  EXPECT_EQ(stored.unitToMetres, 1.0) << "nothing stored before Done";

  Press(page->DoneButton());
  EXPECT_EQ(desktop_->TopWindow(), bottom_) << "the wizard and the grid selection closed";
  // Comparing the whole key list shows that key 5 arrived exactly once and that no other key came
  // down with it.
  EXPECT_EQ(bottom_->keys, std::vector<int>{gui::kKeyPage});
  UserGridStore::Get(stored, 0);
  EXPECT_EQ(stored.projection, 0);
  EXPECT_DOUBLE_EQ(stored.latitudeOfOrigin, 49 * kDeg);
  // West longitudes are stored as negative radians, so 2 degrees W becomes -2 degrees. The azimuth
  // differs, as its west half is kept as a positive angle above pi.
  EXPECT_DOUBLE_EQ(stored.longitudeOfOrigin, -2 * kDeg);
  EXPECT_NEAR(stored.scaleFactor, 0.99960127, 1e-12);
  EXPECT_NEAR(stored.unitToMetres, kFoot, 1e-12);
  EXPECT_NEAR(stored.falseEasting, 304.8, 1e-9);
  EXPECT_NEAR(stored.falseNorthing, -3.048, 1e-9);
  EXPECT_STREQ(stored.name, " ENTER USER GRID") << "the name is not edited";
  EXPECT_EQ(ReadSetting(setting::PrimaryGridType), grid_type::kUser);
}

// Whole units of a user grid line: "ddd-dd-dddE".
std::string GridLine(double value, char letter) {
  char digits[16];
  // Pads to eight digits and splits them 3-2-3, so 530000 becomes "00530000" and then
  // "005-30-000E". The value must not be negative and must stay below 100 million: a minus sign
  // would take a digit's place and a ninth digit would be cut off.
  std::snprintf(digits, sizeof digits, "%08lld", std::llround(value));
  return std::string(digits, 3) + "-" + std::string(digits + 3, 2) + "-" + std::string(digits + 5, 3) + letter;
}

// After "Done", a position formatted in the user grid is what cs2cs gives
// with the typed parameters.
TEST_F(UserGridWizardTest, StoredGridsFormatPositionsAsProjDoes) {
  struct Case {
    const char* name;
    int projectionDown;
    int variantDown;
    std::vector<std::string> firstPage;   // field texts by id
    std::vector<std::string> secondPage;  // field texts from field 1 or 2 on
    const char* proj;                     // cs2cs target
    double lat, lon;                      // degrees
  };
  // The typed texts and the cs2cs string must describe the same grid, so change them together.
  // PROJ takes x_0 and y_0 in metres while the page takes user units: 1000000 x 0.3048 = 304800
  // and 500000 x 0.3048 = 152400. The Lambert case uses metres, so its numbers are the same on
  // both sides, and 46 degrees 30' is 46.5.
  const Case cases[] = {
      {"tmerc",
       0,
       -1,
       {Dms("49", "00'00.00000N"), Dms("002", "00'00.00000W")},
       {"0.99960127", "0.30480000", "+01000000.0", "+00500000.0"},
       "+proj=tmerc +lat_0=49 +lon_0=-2 +k_0=0.99960127 +x_0=304800 +y_0=152400 +ellps=WGS84 +to_meter=0.3048",
       51.5,
       -0.55},
      {"lcc",
       1,
       0,
       {Dms("46", "30'00.00000N"), Dms("003", "00'00.00000E"), Dms("44", "00'00.00000N"), Dms("49", "00'00.00000N")},
       {"1.00000000", "+00700000.0", "+06600000.0"},
       "+proj=lcc +lat_0=46.5 +lon_0=3 +lat_1=44 +lat_2=49 +x_0=700000 +y_0=6600000 +ellps=WGS84",
       48.85,
       2.35},
  };
  for (const Case& c : cases) {
    // The projection setting is not written back here. The first case leaves it on Trans Merc, so
    // one row down reaches Lambert; a case added after Lambert would count its rows from Lambert.
    UserGridStore::Validate(2, " ENTER USER GRID");
    UserGridWizard* wizard = OpenWizard();
    UserGridPage* page = Choose(wizard, c.projectionDown, c.variantDown);
    ASSERT_NE(page, nullptr) << c.name;
    for (size_t i = 0; i < c.firstPage.size(); ++i) {
      const int id = int(i) + 1;
      // The field at index 1 is the longitude of origin and takes the longer mask. The others on
      // these two pages are latitudes.
      ASSERT_FALSE(Refused(page, id, c.firstPage[i], i == 1 ? kDmsLongitudeMask : kDmsLatitudeMask)) << c.name;
    }
    Press(page->NextButton());
    page = wizard->CurrentPage();
    // Field ids stay the same when a field is left out. With two parallels there is no Field(1),
    // so the texts go to ids 2, 3 and 4, and the choice of mask by id still holds.
    const int first = page->Field(1) ? 1 : 2;
    EXPECT_EQ(first, c.projectionDown == 1 ? 2 : 1) << "no scale factor with two parallels";
    for (size_t i = 0; i < c.secondPage.size(); ++i) {
      const int id = first + int(i);
      ASSERT_FALSE(Refused(page, id, c.secondPage[i], id <= 2 ? kScaleMask : kMetresMask)) << c.name;
    }
    Press(page->DoneButton());
    ASSERT_EQ(desktop_->TopWindow(), bottom_);

    // cs2cs reads longitude before latitude, the reverse of the order in Case, so the pair is
    // swapped here. The first case is sent as "-0.550000 51.500000".
    const std::vector<std::string> out = testing::RunFilter(
        std::string("cs2cs -f %.4f +proj=longlat +datum=WGS84 +to ") + c.proj,
        {std::to_string(c.lon) + " " + std::to_string(c.lat)});
    ASSERT_EQ(out.size(), 1u) << "cs2cs ran";
    double east = 0, north = 0;
    std::istringstream(out[0]) >> east >> north;
    // Both sides are compared as rounded whole units, so a tiny difference between the two
    // calculations could turn a value near a half the other way. A fraction of .504 is only 0.004
    // from the half and would fail here, asking for another position.
    for (double v : {east, north}) {
      EXPECT_GT(std::fabs(v - std::floor(v) - 0.5), 0.01) << c.name << ": away from the rounding edge";
    }
    // Done, pressed in a wizard opened directly, has stored the parameters of grid 0. The grid
    // type and datum of the primary format are set by hand, to go with the primary selector passed
    // below.
    WriteSetting(setting::PrimaryGridType, grid_type::kUser);
    WriteSetting(setting::PrimaryDatum, int16_t{0});
    char line1[kGridLineBytes] = {}, line2[kGridLineBytes] = {};
    uint16_t lines = 0;
    // Takes radians, hence the factor on the degrees of the case. The easting comes back in line1
    // and the northing in line2, the same order as in the output of cs2cs.
    FormatPositionInGrid(c.lat * kDeg, c.lon * kDeg, grid_type::kUser,
                         kPrimaryFormatSelector, line1, line2, lines);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(std::string(line1), GridLine(east, 'E')) << c.name << " " << out[0];
    EXPECT_EQ(std::string(line2), GridLine(north, 'N')) << c.name << " " << out[0];
  }
}

}  // namespace
}  // namespace ostrel
