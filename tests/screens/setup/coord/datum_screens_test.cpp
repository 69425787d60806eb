// The datum setup, the datum list and the user datum pages through the real
// kit, with the program's English fonts and texts: the boxes of the grids
// bound to one datum, the datum rows and their page and wrap moves, the
// datum written on ENTER and nothing on ESC, the user datum values shown
// and stored with their signs turned, the refused ellipsoids, and a user
// datum typed with NAD27's published shift converting as PROJ's cs2cs does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "geodesy/datums/datum_conversion.h"
#include "geodesy/datums/datum_table.h"
#include "geodesy/datums/user_datum_store.h"
#include "geodesy/grids/grid_types.h"
#include "platform/gui/core/gui_desktop.h"
#include "screens/setup/coord/coord_system_screen.h"
#include "screens/setup/coord/datum_screens.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "tests/support/maths_constants.h"
#include "tests/support/tool_filter.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

using testing::NavScreenTest;
using testing::kDeg;

// Drives the datum screens as a user would: Open and OpenList reach the datum list by keys, Type
// fills fields directly, and the button helpers confirm a page. The user datum store outlives a
// single test, so it is validated both before and after each one; the tests count on finding
// unshifted datums there.
class DatumScreensTest : public NavScreenTest {
 protected:
  DatumScreensTest() {
    UserDatumStore::Validate(2);
    // A plain window stays at the bottom, so the desktop is not left empty when the screen under
    // test closes.
    desktop_->Add(new BasicScreen(gui::GuiRect(0, 0, 239, 319), gui::kFrameThin), false);
  }
  ~DatumScreensTest() override { UserDatumStore::Validate(2); }

  CoordSystemScreen* Open() {
    auto* screen = new CoordSystemScreen;
    desktop_->Add(screen, true);
    RunLoop();
    return screen;
  }
  // Opens the datum list of a format.
  CoordSystemScreen* OpenList(bool primary) {
    // The setup starts on the primary format, so one Down reaches the secondary before ENTER opens
    // the list. Callers set a grid that is not bound to one datum; a bound grid answers the same
    // keys with a message box and has no list to return.
    CoordSystemScreen* screen = Open();
    if (!primary) Key(gui::kKeyDown);
    Key(gui::kKeyEnter);
    return screen;
  }
  // Compares addresses without touching the object, so it may be asked about a screen that has
  // already closed.
  bool IsOpen(const gui::GuiWidget* screen) const {
    for (gui::GuiWidget* w : Windows()) {
      if (w == screen) return true;
    }
    return false;
  }
  int CurrentDatum(const CoordSystemScreen* screen) const {
    // Gives -1 while the list does not exist, which differs from row 0, so a missing list cannot
    // pass for the first datum.
    return screen->DatumList() ? screen->DatumList()->List()->CurrentIndex() : -1;
  }
  // Sets a field's text as if typed, leaving it idle.
  static void Type(MaskedEditField* field, const char* text, const char* mask) {
    // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore
    // check the page pointer themselves before they go on.
    ASSERT_NE(field, nullptr);
    // The mask has one letter for each character of the text: n at a digit, s at the decimal
    // point, t at the sign. "-0008.0000" thus needs "tnnnnsnnnn"; text and mask must keep the same
    // length.
    field->SetTextAndMask(text, mask);
  }
  bool FieldShows(MaskedEditField* field, const char* text) {
    return field && ShowsText(field->Rect(), text, DefaultTextFont());
  }
  // ENTER on the page's button (up from the first field reaches it).
  void PressButton(gui::GuiWidget* button) {
    // Sets the focus directly, so the result does not depend on which field had it before.
    desktop_->SetFocus(button);
    Key(gui::kKeyEnter);
  }
  // Presses the button; a box shown on the way is recorded by its lines.
  std::string PressButtonSeeingBox(gui::GuiWidget* button) {
    std::string seen;
    desktop_->SetFocus(button);
    // The second step looks for a box after ENTER. If there is none it pushes nothing, because a
    // further ENTER would act on the page that opened instead, and the result stays empty. With a
    // box, the words found are joined in the order of the list, as in "Error|Invalid|value|", and
    // ENTER dismisses it.
    Play({K(gui::kKeyEnter), [&] {
            auto* box = TopAs<MessageBoxWindow>();
            if (!box) return;
            for (const char* line : {"Error", "Invalid", "value"}) {
              if (ShowsText(box->Rect(), line, DefaultTextFont())) seen += std::string(line) + "|";
            }
            PushKey(gui::kKeyEnter);
          }});
    return seen;
  }
};

TEST_F(DatumScreensTest, GridsBoundToOneDatumShowWhichAndClose) {
  struct Case {
    int32_t grid;
    std::vector<const char*> lines;
  };
  const Case cases[] = {
      {grid_type::kFrench, {"Only", "FRENC datum", "can be used", "with", "French grid"}},
      {grid_type::kOsgb, {"Only", "GRB36 datum", "OSGB grid"}},
      {grid_type::kIrish, {"IRELA datum", "Irish grid"}},
      {grid_type::kSwiss, {"SWISS datum", "Swiss grid"}},
      {grid_type::kSwedish, {"RT90 datum", "Swedish grid"}},
      {grid_type::kFinnish, {"KKJ datum", "Finnish grid"}},
      {grid_type::kGerman, {"GERMA datum", "German grid"}},
  };
  for (const Case& c : cases) {
    WriteSetting(setting::SecondaryGridType, c.grid);
    // Datum 4 is a marker: it must still be stored at the end, which shows that the box changes
    // nothing.
    WriteSetting(setting::SecondaryDatum, int16_t{4});
    CoordSystemScreen* screen = Open();
    int shown = 0;
    bool info = false;
    // Down and ENTER choose the secondary format, whose grid was set above. If no box is on top,
    // the step returns early and both info and shown keep their starting values, so the checks
    // below fail.
    Play({K(gui::kKeyDown), K(gui::kKeyEnter), [&] {
            auto* box = TopAs<MessageBoxWindow>();
            if (!box) return;
            info = ShowsText(box->Rect(), "INFO", DefaultTextFont());
            for (const char* line : c.lines) shown += ShowsText(box->Rect(), line, DefaultTextFont());
            PushKey(gui::kKeyEnter);
          }});
    EXPECT_TRUE(info) << c.grid;
    // Each line found adds one, so the French grid must reach 5 and the Irish 2; a single missing
    // line fails the case.
    EXPECT_EQ(shown, int(c.lines.size())) << c.grid;
    EXPECT_FALSE(IsOpen(screen)) << "closed after the box";
    EXPECT_EQ(ReadSetting(setting::SecondaryDatum), 4);
  }
}

TEST_F(DatumScreensTest, DatumListShowsTheTableWithTheFormatsDatumAndWritesTheChosenOne) {
  // USNG is not bound: its list opens.
  WriteSetting(setting::PrimaryGridType, grid_type::kUsng);
  WriteSetting(setting::PrimaryDatum, int16_t{60});
  CoordSystemScreen* screen = OpenList(true);
  ASSERT_NE(screen->DatumList(), nullptr);
  EXPECT_EQ(screen->Choice(), nullptr);
  EXPECT_STREQ(screen->DatumList()->Caption()->Text(), "Map Datum");
  const std::vector<gui::GuiWidget*> rows = screen->DatumList()->List()->Rows();
  ASSERT_EQ(rows.size(), 76u);
  // A row's id is its table index plus 2, so the 76 rows carry ids 2 to 77 and index 60 has id 62.
  // Code that takes a row's id for a datum index would be off by two.
  EXPECT_EQ(rows[0]->Id(), 2);
  EXPECT_EQ(rows[75]->Id(), 77);
  EXPECT_EQ(CurrentDatum(screen), 60);
  EXPECT_TRUE(ShowsText(rows[60]->Rect(), "RT90", ListRowFont())) << "the stored datum in view";
  EXPECT_EQ(screen->DatumList()->GetDatumIndex(), 60);
  // Down moves the selection from 60 to 61 without leaving the list; ENTER then stores 61 and
  // closes the whole setup.
  RunWithKeys({gui::kKeyDown, gui::kKeyEnter});
  EXPECT_EQ(ReadSetting(setting::PrimaryDatum), 61);
  EXPECT_FALSE(IsOpen(screen));

  // ESC on the list writes nothing.
  WriteSetting(setting::SecondaryGridType, grid_type::kUtm);
  WriteSetting(setting::SecondaryDatum, int16_t{1});
  screen = OpenList(false);
  EXPECT_EQ(CurrentDatum(screen), 1);
  EXPECT_TRUE(ShowsText(screen->DatumList()->List()->Current()->Rect(), "NAD27", ListRowFont()));
  // Down does move the selection off NAD27 first, so the unchanged setting proves that moving
  // alone writes nothing.
  RunWithKeys({gui::kKeyDown, gui::kKeyEsc});
  EXPECT_FALSE(IsOpen(screen));
  EXPECT_EQ(ReadSetting(setting::SecondaryDatum), 1);
}

// A stored datum outside the table shows the first row, and ENTER writes
// that row's datum, not the damaged index.
TEST_F(DatumScreensTest, AStoredDatumOutsideTheTableSelectsTheFirstRow) {
  // The rows run from 0 to 75, so 76 is the first index past the end; -1 and 300 cover a negative
  // value and one far outside.
  for (int16_t stored : {int16_t{76}, int16_t{-1}, int16_t{300}}) {
    WriteSetting(setting::PrimaryGridType, grid_type::kUtm);
    WriteSetting(setting::PrimaryDatum, stored);
    CoordSystemScreen* screen = OpenList(true);
    EXPECT_EQ(CurrentDatum(screen), 0) << stored;
    EXPECT_EQ(screen->DatumList()->GetDatumIndex(), 0) << stored;
    Key(gui::kKeyEnter);
    EXPECT_EQ(ReadSetting(setting::PrimaryDatum), 0) << stored;
  }
}

TEST_F(DatumScreensTest, LeftAndRightMoveAPageAndTheListWraps) {
  WriteSetting(setting::PrimaryGridType, grid_type::kLatLon);
  WriteSetting(setting::PrimaryDatum, int16_t{0});
  CoordSystemScreen* screen = OpenList(true);
  gui::GuiVerticalList* list = screen->DatumList()->List();
  gui::GuiScrollInfo info;
  list->VScrollInfo(info);
  // The page length is the number of visible rows, taken from the list so that the test does not
  // depend on the font or the window height.
  const int page = info.visible;
  ASSERT_GT(page, 1);
  Key(gui::kKeyRight);
  EXPECT_EQ(CurrentDatum(screen), page);
  EXPECT_EQ(screen->DatumList()->GetDatumIndex(), page) << "the page move is a selection";
  Key(gui::kKeyRight);
  EXPECT_EQ(CurrentDatum(screen), 2 * page);
  Key(gui::kKeyLeft);
  EXPECT_EQ(CurrentDatum(screen), page);
  // From row page, ten more moves would reach 11 * page. With 7 visible rows that is 77, past the
  // last row 75, so the hold is really tested; with 6 it would be 66 and the check would fail.
  for (int i = 0; i < 10; ++i) Key(gui::kKeyRight);
  EXPECT_EQ(CurrentDatum(screen), 75) << "held at the last row";
  EXPECT_TRUE(ShowsText(list->Current()->Rect(), "ZANDE", ListRowFont()));
  // Single steps wrap at the ends although page moves stop there.
  Key(gui::kKeyDown);
  EXPECT_EQ(CurrentDatum(screen), 0) << "down on ZANDE wraps to WGS84";
  EXPECT_TRUE(ShowsText(list->Current()->Rect(), "WGS84", ListRowFont()));
  Key(gui::kKeyUp);
  EXPECT_EQ(CurrentDatum(screen), 75);
  Key(gui::kKeyLeft);
  EXPECT_EQ(CurrentDatum(screen), 75 - page);
}

TEST_F(DatumScreensTest, UserDatumPagesShowAndStoreTheShiftsWithTheirSignsTurned) {
  WriteSetting(setting::SecondaryGridType, grid_type::kUtm);
  // Starts one row above the user datum, so the Down below lands on it and ENTER has to write a
  // new value instead of confirming the old one.
  WriteSetting(setting::SecondaryDatum, int16_t{kUserDatumIndex - 1});
  CoordSystemScreen* screen = OpenList(false);
  RunWithKeys({gui::kKeyDown, gui::kKeyEnter});
  // The user datum is already stored as the chosen datum while its first page is still open, so
  // leaving that page does not take the choice back.
  EXPECT_EQ(ReadSetting(setting::SecondaryDatum), kUserDatumIndex);
  auto* page = TopAs<UserDatumScreen>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->UserDatum(), 2) << "user datum 2 for the secondary format";
  EXPECT_TRUE(IsOpen(screen)) << "the datum setup stays beneath";
  EXPECT_STREQ(page->Caption()->Text(), "User Datum");
  DatumShiftPanel* panel = page->Panel();
  // A fresh datum: WGS 84's ellipsoid, no shift.
  EXPECT_TRUE(FieldShows(panel->Field(2), "6378137.000"));
  EXPECT_TRUE(FieldShows(panel->Field(3), "298.257223563"));
  // Field ids 4, 5 and 6 are the X, Y and Z shifts; 2 is the axis and 3 the inverse flattening.
  // These ids are used throughout the tests below.
  for (uint16_t id : {4, 5, 6}) EXPECT_TRUE(FieldShows(panel->Field(id), "+0000.0000")) << id;
  EXPECT_TRUE(ShowsText(page->Rect(), "Inverse Flattening", DefaultTextFont()));
  EXPECT_TRUE(ShowsText(page->Rect(), "Delta Z  (meters)", DefaultTextFont()));
  EXPECT_EQ(desktop_->Focus(), panel->Field(2)) << "the axis field first";
  // Down walks the fields in table order, then the button, then round.
  for (uint16_t id : {3, 4, 5, 6}) {
    Key(gui::kKeyDown);
    EXPECT_EQ(desktop_->Focus(), panel->Field(id));
  }
  Key(gui::kKeyDown);
  EXPECT_EQ(desktop_->Focus(), page->Button());
  Key(gui::kKeyDown);
  EXPECT_EQ(desktop_->Focus(), panel->Field(2));
  // Up from the axis field goes to the button, which closes the ring in the other direction too.
  Key(gui::kKeyUp);
  EXPECT_EQ(desktop_->Focus(), page->Button());
  Key(gui::kKeyPage);
  EXPECT_EQ(TopAs<UserDatumScreen>(), page) << "the device keys are ignored";

  // NAD27's published shift to WGS 84 on Clarke 1866.
  Type(panel->Field(2), "6378206.400", "nnnnnnnsnnn");
  Type(panel->Field(3), "294.978698200", "nnnsnnnnnnnnn");
  Type(panel->Field(4), "-0008.0000", "tnnnnsnnnn");
  Type(panel->Field(5), "+0160.0000", "tnnnnsnnnn");
  // 176.25 has an exact binary value, as do 8 and 160, so the stored shifts can be compared below
  // without a tolerance.
  Type(panel->Field(6), "+0176.2500", "tnnnnsnnnn");
  PressButton(page->Button());
  // Pressing the button stores the first page at once, before the rotation page is filled in. The
  // shifts change sign on the way, while the axis and flattening do not.
  DatumRecord stored = UserDatumStore::Get(2);
  EXPECT_EQ(stored.dx, 8.0) << "Delta X -8 stores +8, as the table's NAD27 row";
  EXPECT_EQ(stored.dy, -160.0);
  EXPECT_EQ(stored.dz, -176.25);
  EXPECT_DOUBLE_EQ(stored.semiMajorAxis, 6378206.4);
  // The page takes the inverse flattening but the record holds the flattening itself, so the check
  // turns it back and allows for the rounding of two divisions.
  EXPECT_NEAR(1.0 / stored.flattening, 294.9786982, 1e-9);
  EXPECT_STREQ(stored.name, "USER2") << "the name is kept";
  EXPECT_EQ(UserDatumStore::Get(1).dx, 0.0) << "user datum 1 untouched";

  auto* rotations = TopAs<UserDatumRotationScreen>();
  ASSERT_NE(rotations, nullptr);
  // On this page ids 1 to 3 are the rotations about X, Y and Z, and 4 is the scale.
  for (int id : {1, 2, 3}) EXPECT_TRUE(FieldShows(rotations->Field(id), "+00.000000")) << id;
  EXPECT_TRUE(FieldShows(rotations->Field(4), "+00.000000000000"));
  EXPECT_TRUE(ShowsText(rotations->Rect(), "Scale factor (ppm)", DefaultTextFont()));
  Type(rotations->Field(1), "-00.250000", "tnnsnnnnnn");
  // Field 2 is left as it was, so ry must come back as exactly 0 while its neighbours change.
  Type(rotations->Field(3), "+01.125000", "tnnsnnnnnn");
  Type(rotations->Field(4), "+01.500000000000", "tnnsnnnnnnnnnnnn");
  PressButton(rotations->Button());
  // stored is a copy made before this page was confirmed, so the record has to be read again to
  // see the rotations.
  stored = UserDatumStore::Get(2);
  EXPECT_DOUBLE_EQ(stored.rx, 0.25) << "a rotation -0.25 stores +0.25";
  EXPECT_EQ(stored.ry, 0.0);
  EXPECT_DOUBLE_EQ(stored.rz, -1.125);
  EXPECT_DOUBLE_EQ(stored.scalePpm, -1.5) << "scale +1.5 stores -1.5";
  EXPECT_EQ(stored.dx, 8.0) << "the first page's values stay";
  // Confirming the second page closes both user datum pages, and the setup opened at the start is
  // on top again.
  EXPECT_EQ(TopAs<CoordSystemScreen>(), screen) << "back on the datum list";

  // Opened again, the pages show what was stored, negated back.
  Key(gui::kKeyEnter);
  // The list still stands on the user datum, so ENTER alone opens a new page, and the old page
  // pointer must be replaced before use.
  page = TopAs<UserDatumScreen>();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(FieldShows(page->Panel()->Field(4), "-0008.0000"));
  EXPECT_TRUE(FieldShows(page->Panel()->Field(6), "+0176.2500"));
  EXPECT_TRUE(FieldShows(page->Panel()->Field(2), "6378206.400"));
}

TEST_F(DatumScreensTest, EscStoresNothingOnTheFirstPageAndKeepsItOnTheSecond) {
  WriteSetting(setting::PrimaryGridType, grid_type::kUtm);
  WriteSetting(setting::PrimaryDatum, int16_t{kUserDatumIndex});
  CoordSystemScreen* screen = OpenList(true);
  Key(gui::kKeyEnter);
  auto* page = TopAs<UserDatumScreen>();
  ASSERT_NE(page, nullptr);
  // The primary format edits user datum 1 and the secondary user datum 2, so the two formats can
  // hold different user datums.
  EXPECT_EQ(page->UserDatum(), 1);
  Type(page->Panel()->Field(4), "+0100.0000", "tnnnnsnnnn");
  // Type leaves the field idle, so a single ESC leaves the page. A field being edited would take
  // the first ESC for itself.
  Key(gui::kKeyEsc);
  EXPECT_EQ(TopAs<CoordSystemScreen>(), screen);
  EXPECT_EQ(UserDatumStore::Get(1).dx, 0.0) << "ESC on the first page stores nothing";
  EXPECT_EQ(ReadSetting(setting::PrimaryDatum), kUserDatumIndex) << "USER stays chosen";

  Key(gui::kKeyEnter);
  page = TopAs<UserDatumScreen>();
  ASSERT_NE(page, nullptr);
  // This is a new page filled from the store, where the shift is still zero, so the value has to
  // be typed again.
  Type(page->Panel()->Field(4), "+0100.0000", "tnnnnsnnnn");
  PressButton(page->Button());
  auto* rotations = TopAs<UserDatumRotationScreen>();
  ASSERT_NE(rotations, nullptr);
  Type(rotations->Field(2), "+10.000000", "tnnsnnnnnn");
  Key(gui::kKeyEsc);
  EXPECT_EQ(TopAs<CoordSystemScreen>(), screen);
  // Typed as +100 and stored as -100 when the first page's button was pressed; the later ESC does
  // not undo it.
  EXPECT_EQ(UserDatumStore::Get(1).dx, -100.0) << "the first page was stored";
  EXPECT_EQ(UserDatumStore::Get(1).ry, 0.0) << "the second was not";
}

// An ellipsoid no datum can have is refused, its field reopened.
TEST_F(DatumScreensTest, ImpossibleEllipsoidsAreRefused) {
  // The axis and inverse texts are typed as they stand, so they must fit the masks used in the
  // loop. refusedField is the id of the field that must be reopened, 2 for the axis and 3 for the
  // inverse flattening.
  struct Case {
    const char* axis;
    const char* inverse;
    int refusedField;  // 0: accepted
  };
  // The rows sit on both sides of the limits: an axis of 6000000 and of 7000000 passes while one
  // thousandth of a metre beyond either is refused, and an inverse of 100 passes while
  // 099.999999999 is refused. 999.999999999 is the largest inverse the mask can hold.
  const Case cases[] = {
      {"0000000.000", "298.257223563", 2},
      {"5999999.999", "298.257223563", 2},
      {"7000000.001", "298.257223563", 2},
      {"6378137.000", "000.000000000", 3},
      {"6378137.000", "099.999999999", 3},
      {"6000000.000", "100.000000000", 0},
      {"7000000.000", "999.999999999", 0},
  };
  WriteSetting(setting::PrimaryGridType, grid_type::kUtm);
  WriteSetting(setting::PrimaryDatum, int16_t{kUserDatumIndex});
  // The list is opened once, and each case must return to it, because the next one begins with
  // ENTER on its user datum row.
  OpenList(true);
  for (const Case& c : cases) {
    UserDatumStore::Validate(2);
    Key(gui::kKeyEnter);
    auto* page = TopAs<UserDatumScreen>();
    ASSERT_NE(page, nullptr);
    Type(page->Panel()->Field(2), c.axis, "nnnnnnnsnnn");
    Type(page->Panel()->Field(3), c.inverse, "nnnsnnnnnnnnn");
    // A shift of +1 marks whether anything was written: an accepted case stores -1, and a refused
    // one must leave 0.
    Type(page->Panel()->Field(4), "+0001.0000", "tnnnnsnnnn");
    const std::string seen = PressButtonSeeingBox(page->Button());
    if (c.refusedField == 0) {
      EXPECT_EQ(seen, "") << c.axis << " " << c.inverse;
      EXPECT_NE(TopAs<UserDatumRotationScreen>(), nullptr);
      EXPECT_EQ(UserDatumStore::Get(1).dx, -1.0);
      // Leaves the rotation page, which returns to the datum list for the next case.
      Key(gui::kKeyEsc);
      continue;
    }
    EXPECT_EQ(seen, "Error|Invalid|value|") << c.axis << " " << c.inverse;
    EXPECT_EQ(TopAs<UserDatumScreen>(), page) << "the page stays";
    MaskedEditField* field = page->Panel()->Field(uint16_t(c.refusedField));
    // The focus must go to the field at fault, not stay on the button that was pressed.
    EXPECT_EQ(desktop_->Focus(), field);
    EXPECT_TRUE(field->IsEditing()) << "the refused field is reopened";
    EXPECT_EQ(UserDatumStore::Get(1).dx, 0.0) << "nothing stored";
    EXPECT_DOUBLE_EQ(UserDatumStore::Get(1).semiMajorAxis, 6378137.0);
    Key(gui::kKeyEsc);  // ends the editing
    Key(gui::kKeyEsc);  // leaves the page
    ASSERT_NE(TopAs<CoordSystemScreen>(), nullptr);
  }
}

// A user datum typed with NAD27's published shift, used as the primary
// datum, converts a position as cs2cs does with +towgs84 of the typed values.
TEST_F(DatumScreensTest, TypedNad27ConvertsAsProjDoes) {
  WriteSetting(setting::PrimaryGridType, grid_type::kLatLon);
  WriteSetting(setting::PrimaryDatum, int16_t{kUserDatumIndex});
  // The user datum was stored as the primary datum above, so the list opens on its row and ENTER
  // goes straight to the user datum page.
  OpenList(true);
  Key(gui::kKeyEnter);
  auto* page = TopAs<UserDatumScreen>();
  ASSERT_NE(page, nullptr);
  Type(page->Panel()->Field(2), "6378206.400", "nnnnnnnsnnn");
  Type(page->Panel()->Field(3), "294.978698200", "nnnsnnnnnnnnn");
  Type(page->Panel()->Field(4), "-0008.0000", "tnnnnsnnnn");
  Type(page->Panel()->Field(5), "+0160.0000", "tnnnnsnnnn");
  Type(page->Panel()->Field(6), "+0176.0000", "tnnnnsnnnn");
  PressButton(page->Button());
  auto* rotations = TopAs<UserDatumRotationScreen>();
  ASSERT_NE(rotations, nullptr);
  // The rotation page is confirmed unchanged, so rotations and scale stay zero and the three
  // shifts given to +towgs84 describe the whole conversion.
  PressButton(rotations->Button());

  const double points[][2] = {{39.5, -98.25}, {47.61, -122.33}, {25.77, -80.19}};
  std::vector<std::string> input;
  // cs2cs reads longitude first for these definitions, while the points are written latitude
  // first, so the two are swapped here.
  for (const auto& p : points) input.push_back(std::to_string(p[1]) + " " + std::to_string(p[0]));
  const std::vector<std::string> out =
      testing::RunFilter("cs2cs -f %.10f +proj=longlat +datum=WGS84 +to +proj=longlat +a=6378206.4 "
                         "+rf=294.9786982 +towgs84=-8,160,176 +no_defs",
                         input);
  // Stops the test if the counts differ, since the loop pairs each output line with the point of
  // the same index.
  ASSERT_EQ(out.size(), input.size()) << "cs2cs ran";
  for (size_t i = 0; i < out.size(); ++i) {
    double lonRef = 0, latRef = 0;
    std::istringstream(out[i]) >> lonRef >> latRef;
    // ConvertDatum changes both values in place and works in radians, so they are fresh variables
    // for each point and are divided by kDeg again for the comparison.
    double lat = points[i][0] * kDeg, lon = points[i][1] * kDeg;
    ConvertDatum(kWgs84ToDatum, ReadSetting(setting::PrimaryDatum), 1, lat, lon);
    // A centimetre, in degrees of latitude.
    EXPECT_NEAR(lat / kDeg, latRef, 1e-7) << out[i];
    // A degree of longitude shrinks with the cosine of the latitude, so the tolerance grows to
    // keep the same distance on the ground: at 47.61 degrees it is about 1.5e-7 instead of 1e-7.
    EXPECT_NEAR(lon / kDeg, lonRef, 1e-7 / std::cos(latRef * kDeg)) << out[i];
    // Well away from WGS 84: the shift is some tens of metres.
    EXPECT_GT(std::fabs(lat / kDeg - points[i][0]) + std::fabs(lon / kDeg - points[i][1]),
              1e-4);
  }
}

}  // namespace
}  // namespace ostrel
