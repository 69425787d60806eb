// The grid selection screen through the real kit, with the program's English
// fonts and texts: the rows found on the display, the grid type and datum
// written for each grid row, the follow-up lists with their preselection,
// the settings stored after each list's ENTER, the settings block byte for
// byte as it was after ESC in a follow-up list, and the datum note.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "geodesy/grids/grid_types.h"
#include "geodesy/grids/user_grid_store.h"
#include "platform/gui/core/gui_desktop.h"
#include "screens/setup/coord/grid_selection_screen.h"
#include "screens/setup/coord/user_grid_wizard.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "tests/screens/setup/coord/bottom_screen.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

using testing::BottomScreen;
using testing::NavScreenTest;
using Block = std::array<uint8_t, kSettingsFieldBytes>;

// Copies the settings block from offset 0 into a zeroed array. Comparing two such copies with ==
// also catches a changed field that a test does not name, which checking the fields one by one
// would miss.
Block SettingsBytes() {
  Block bytes{};
  ReadSetting(0, bytes.data(), bytes.size());
  return bytes;
}

class GridSelectionTest : public NavScreenTest {
 protected:
  // Every test starts above a BottomScreen, so that "the grid selection has closed" can be checked
  // as "bottom_ is the top window again", and keys that travel down have a place to be recorded.
  // The fixture keeps a bare pointer and does not delete the screen itself.
  GridSelectionTest() {
    UserGridStore::Validate(2, " ENTER USER GRID");
    bottom_ = new BottomScreen;
    desktop_->Add(bottom_, false);
  }

  // Returns a bare pointer to a screen that a later key may close. After such a key, a test may
  // pass the pointer to IsOpen but must not read through it.
  GridSelectionScreen* Open() {
    auto* screen = new GridSelectionScreen;
    desktop_->Add(screen, true);
    RunLoop();
    return screen;
  }
  // Opens the screen, chooses the format and moves down the grid list by
  // `down` rows from the stored grid's row.
  GridSelectionScreen* OpenOnGrid(bool primary, int down) {
    // The format list opens on Primary, so Secondary takes one extra Down before ENTER.
    // OpenOnGrid(false, 7) therefore sends Down, ENTER and seven more Downs. These start from the
    // row the grid list preselects, so a caller that needs a certain row must know which grid is
    // stored, and most write it first.
    GridSelectionScreen* screen = Open();
    std::vector<int> keys;
    if (!primary) keys.push_back(gui::kKeyDown);
    keys.push_back(gui::kKeyEnter);
    keys.insert(keys.end(), size_t(down), gui::kKeyDown);
    RunWithKeys(keys);
    return screen;
  }
  // The text of the row the list shows highlighted, as found on the display.
  bool ShowsCurrentRow(gui::GuiVerticalList* list, const char* text) {
    // A missing list or a list without a current row gives false, so the calling EXPECT fails with
    // its message instead of the test crashing on a null pointer.
    return list && list->Current() && ShowsText(list->Current()->Rect(), text, ListRowFont());
  }
  // Compares addresses and does not look into the screen, so it also answers for a screen that has
  // already closed.
  bool IsOpen(const GridSelectionScreen* screen) const {
    for (gui::GuiWidget* w : Windows()) {
      if (w == screen) return true;
    }
    return false;
  }

  BottomScreen* bottom_;
};

TEST_F(GridSelectionTest, FormatListThenTheTwelveGridRowsWithTheStoredGridSelected) {
  // Stored before the screen opens, because the preselected row is taken from the setting. MGRS is
  // far down the list, so a list that simply opened on its first row would fail here.
  WriteSetting(setting::SecondaryGridType, grid_type::kMgrs);
  GridSelectionScreen* screen = Open();
  EXPECT_STREQ(screen->Caption()->Text(), "Coord System");
  const std::vector<gui::GuiWidget*> formats = screen->FormatList()->Rows();
  ASSERT_EQ(formats.size(), 2u);
  EXPECT_TRUE(ShowsText(formats[0]->Rect(), "Primary", ListRowFont()));
  EXPECT_TRUE(ShowsText(formats[1]->Rect(), "Secondary", ListRowFont()));
  EXPECT_EQ(screen->HighlightedRow(), GridSelectionScreen::kPrimaryRow);

  RunWithKeys({gui::kKeyDown, gui::kKeyEnter});
  EXPECT_FALSE(screen->EditsPrimary());
  // Choosing a format replaces the format list, so from here on the screen answers null for it and
  // rows must be read through GridList().
  EXPECT_EQ(screen->FormatList(), nullptr);
  const char* texts[] = {"Lat/Lon", "UTM",    "OSGB", "Irish", "Swiss", "Swedish",
                         "Finnish", "German", "French", "USNG", "MGRS",  "User Grid"};
  // Row ids are not row positions. They run downwards from 12 to 3 for the national and later
  // rows, with 44 and 43 for the first two. HighlightedRow() answers with the id, so MGRS, at
  // position 10, is reported as 4.
  const uint16_t ids[] = {44, 43, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3};
  const std::vector<gui::GuiWidget*> rows = screen->GridList()->Rows();
  ASSERT_EQ(rows.size(), 12u);
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->Id(), ids[i]) << texts[i];
  for (size_t i = 0; i < 6; ++i) EXPECT_TRUE(ShowsText(rows[i]->Rect(), texts[i], ListRowFont())) << texts[i];
  EXPECT_TRUE(ShowsCurrentRow(screen->GridList(), "MGRS")) << "the secondary format's stored grid";
  EXPECT_EQ(screen->HighlightedRow(), 4);
}

TEST_F(GridSelectionTest, AStoredGridWithoutARowSelectsUtmOrLatLon) {
  // Type 3 has no row in the grid list. The two formats fall back differently: the primary one to
  // Lat/Lon (id 44), the secondary one to UTM (id 43). Both are written up front, since each pass
  // of the loop opens another format.
  WriteSetting(setting::PrimaryGridType, int32_t{3});
  WriteSetting(setting::SecondaryGridType, int32_t{3});
  for (bool primary : {true, false}) {
    GridSelectionScreen* screen = OpenOnGrid(primary, 0);
    EXPECT_TRUE(ShowsCurrentRow(screen->GridList(), primary ? "Lat/Lon" : "UTM")) << primary;
    EXPECT_EQ(screen->HighlightedRow(), primary ? 44 : 43);
    Key(gui::kKeyEsc);
    EXPECT_EQ(ReadSetting(setting::PrimaryGridType), 3) << "ESC on the grid list writes nothing";
  }
}

// Each grid row: what ENTER writes at once, the follow-up list it opens with
// its preselected row, and ESC there restoring the settings block.
TEST_F(GridSelectionTest, EachGridRowWritesItsGridAndDatumAndEscRestoresTheBlock) {
  struct Case {
    int down;             // rows below Lat/Lon (the stored grid)
    bool primary;
    int32_t grid;
    int16_t datum;        // -1: the stored datum stays
    const char* caption;  // of the follow-up list; null: none
    std::function<void()> store;  // a stored value the list preselects
    const char* preselected;
  };
  // Stored values are not always row positions. The German zone counts from Zone 2, so 3
  // preselects Zone 5, while 9 lies beyond the last row and falls back to the first, as the Swiss
  // precision 7 does. Precisions are powers of ten: 4 is 10000 Meters. The Lat/Lon notations have
  // values of their own, 3 for DEG/MIN.MM and 5 for DEG.DDDDD. USNG has no precision field of its
  // own and preselects from the MGRS one.
  const Case cases[] = {
      {0, true, 0, -1, "Lat/Lon", [] { WriteSetting(setting::PrimaryLatLonFormat, int32_t{5}); }, "DEG.DDDDD"},
      {0, false, 0, -1, "Lat/Lon", [] { WriteSetting(setting::SecondaryLatLonFormat, int32_t{3}); }, "DEG/MIN.MM"},
      {2, true, 5, 31, "OSGB", [] { WriteSetting(setting::PrimaryOsgbPrecision, int32_t{2}); }, "100 Meters"},
      {3, false, 6, 41, "Irish", [] { WriteSetting(setting::SecondaryIrishPrecision, int32_t{1}); }, "10 Meters"},
      {4, true, 8, 66, "Swiss", [] { WriteSetting(setting::PrimarySwissPrecision, int32_t{7}); }, "1 Meter"},
      {5, true, 12, 60, "Swedish", [] { WriteSetting(setting::PrimarySwedishPrecision, int32_t{1}); }, "10 Meters"},
      {6, false, 13, 44, "Finnish", [] { WriteSetting(setting::SecondaryFinnishPrecision, int32_t{2}); }, "100 Meters"},
      {7, true, 14, 29, "German", [] { WriteSetting(setting::PrimaryGermanZone, int32_t{3}); }, "Zone 5"},
      {7, false, 14, 29, "German", [] { WriteSetting(setting::SecondaryGermanZone, int32_t{9}); }, "Zone 2"},
      {8, true, 2, 26, "French", [] { WriteSetting(setting::PrimaryFrenchZone, int32_t{2}); }, "Zone III"},
      {9, true, 16, -1, "USNG", [] { WriteSetting(setting::PrimaryMgrsPrecision, int32_t{4}); }, "10000 Meters"},
      {10, false, 15, -1, "MGRS", [] { WriteSetting(setting::SecondaryMgrsPrecision, int32_t{3}); }, "1000 Meters"},
  };
  for (const Case& c : cases) {
    // Starts each case from the same block, so a precision or zone stored by an earlier case
    // cannot decide what this one preselects.
    ResetSettingsToFactory();
    // Both formats start on Lat/Lon because the table counts its `down` from that row.
    WriteSetting(setting::PrimaryGridType, int32_t{0});
    WriteSetting(setting::SecondaryGridType, int32_t{0});
    // The two datums differ from each other and from every national datum in the table. A datum
    // left alone, one written to the wrong format and one written correctly can thus be told
    // apart.
    WriteSetting(setting::PrimaryDatum, int16_t{7});
    WriteSetting(setting::SecondaryDatum, int16_t{8});
    c.store();
    // Taken after store() and before the screen opens. Taken earlier, the copy would lack the
    // preselected value and the comparison after ESC would fail; taken after ENTER, it would
    // already hold the new grid.
    const Block before = SettingsBytes();
    GridSelectionScreen* screen = OpenOnGrid(c.primary, c.down);
    Key(gui::kKeyEnter);
    const int16_t oldDatum = c.primary ? 7 : 8;
    EXPECT_EQ(ReadSetting(c.primary ? setting::PrimaryGridType : setting::SecondaryGridType), c.grid) << c.caption;
    EXPECT_EQ(ReadSetting(c.primary ? setting::PrimaryDatum : setting::SecondaryDatum),
              c.datum >= 0 ? c.datum : oldDatum)
        << c.caption;
    // The follow-up list is a window of its own above the grid selection. It must be on top and
    // also be the one the screen reports, otherwise the ESC below would go to another window.
    auto* list = TopAs<TitledListScreen>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list, screen->FollowUpScreen()) << c.caption;
    EXPECT_STREQ(list->Caption()->Text(), c.caption);
    EXPECT_TRUE(ShowsCurrentRow(screen->FollowUpList(), c.preselected)) << c.caption << ": " << c.preselected;

    Key(gui::kKeyEsc);
    EXPECT_EQ(TopAs<GridSelectionScreen>(), screen) << "ESC returns to the grid list";
    EXPECT_TRUE(SettingsBytes() == before) << c.caption << ": the settings block as it was";
    EXPECT_EQ(screen->HighlightedRow(), 44) << "the restored grid's row";
    EXPECT_TRUE(ShowsCurrentRow(screen->GridList(), "Lat/Lon"));
    // A second ESC, now on the grid list, closes the selection, so the next case opens above the
    // bottom screen again.
    Key(gui::kKeyEsc);
    EXPECT_FALSE(IsOpen(screen));
  }
}

TEST_F(GridSelectionTest, UtmFinishesAtOnceAndUserGridOpensTheWizard) {
  // One row down from the stored grid is UTM as long as Lat/Lon is stored, which this test takes
  // from the starting settings.
  GridSelectionScreen* screen = OpenOnGrid(true, 1);
  Key(gui::kKeyEnter);
  EXPECT_EQ(ReadSetting(setting::PrimaryGridType), grid_type::kUtm);
  EXPECT_FALSE(IsOpen(screen)) << "UTM has no follow-up list";
  EXPECT_EQ(desktop_->TopWindow(), bottom_);

  // Puts the secondary format on Lat/Lon, the first of twelve rows, so that eleven Downs end on
  // User Grid, the last.
  WriteSetting(setting::SecondaryGridType, int32_t{0});
  screen = OpenOnGrid(false, 11);
  Key(gui::kKeyEnter);
  EXPECT_EQ(ReadSetting(setting::SecondaryGridType), grid_type::kUser);
  auto* wizard = TopAs<UserGridWizard>();
  ASSERT_NE(wizard, nullptr);
  EXPECT_EQ(wizard->GridNumber(), 1) << "user grid 1 for the secondary format";
  // Unlike the follow-up lists, the wizard does not take the grid choice back on ESC: the type
  // written by ENTER stays and its row stays highlighted.
  Key(gui::kKeyEsc);
  EXPECT_EQ(TopAs<GridSelectionScreen>(), screen) << "ESC closed the wizard only";
  EXPECT_EQ(ReadSetting(setting::SecondaryGridType), grid_type::kUser) << "grid type 10 stays";
  EXPECT_TRUE(ShowsCurrentRow(screen->GridList(), "User Grid"));
  EXPECT_EQ(screen->HighlightedRow(), 3);
}

// The follow-up chains to the end: the values written, the lists' rows, and
// the screen closing after the last one.
TEST_F(GridSelectionTest, FollowUpChainsWriteTheirFieldsAndClose) {
  // OSGB at 10 m for the primary format.
  GridSelectionScreen* screen = OpenOnGrid(true, 2);
  // ENTER takes OSGB, Down moves from the preselected 1 Meter (0) to 10 Meters (1), and the last
  // ENTER stores it and closes the screen.
  RunWithKeys({gui::kKeyEnter, gui::kKeyDown, gui::kKeyEnter});
  EXPECT_FALSE(IsOpen(screen));
  EXPECT_EQ(ReadSetting(setting::PrimaryGridType), 5);
  EXPECT_EQ(ReadSetting(setting::PrimaryDatum), 31);
  EXPECT_EQ(ReadSetting(setting::PrimaryOsgbPrecision), 1);

  // German for the secondary format: Zone 4, then 100 Meters.
  WriteSetting(setting::SecondaryGridType, int32_t{0});
  screen = OpenOnGrid(false, 7);
  // Stops before the ENTER on the zone, so the zone rows can be read while their list is still
  // open. Two Downs from Zone 2 reach Zone 4, which is stored as 2.
  RunWithKeys({gui::kKeyEnter, gui::kKeyDown, gui::kKeyDown});
  ASSERT_EQ(screen->OpenFollowUp(), GridSelectionScreen::FollowUp::kGermanZone);
  const std::vector<gui::GuiWidget*> zones = screen->FollowUpList()->Rows();
  ASSERT_EQ(zones.size(), 5u);
  EXPECT_TRUE(ShowsText(zones[0]->Rect(), "Zone 2", ListRowFont()));
  EXPECT_TRUE(ShowsText(zones[4]->Rect(), "Zone 6", ListRowFont()));
  Key(gui::kKeyEnter);
  // The zone's ENTER opens a second list in place of the first, so FollowUpList() has to be
  // fetched again after each step of a chain.
  ASSERT_EQ(screen->OpenFollowUp(), GridSelectionScreen::FollowUp::kGermanPrecision);
  EXPECT_EQ(screen->GetColor(gui::GuiWidget::kColorNormalBack), gui::kColorGray);
  RunWithKeys({gui::kKeyDown, gui::kKeyDown, gui::kKeyEnter});
  EXPECT_FALSE(IsOpen(screen));
  EXPECT_EQ(ReadSetting(setting::SecondaryGridType), 14);
  EXPECT_EQ(ReadSetting(setting::SecondaryDatum), 29);
  EXPECT_EQ(ReadSetting(setting::SecondaryGermanZone), 2);
  EXPECT_EQ(ReadSetting(setting::SecondaryGermanPrecision), 2);
  EXPECT_EQ(ReadSetting(setting::PrimaryGermanZone), 0) << "the other format's fields untouched";

  // French for the primary: Zone I .. Zone IV, then 1 Meter.
  screen = OpenOnGrid(true, 8 - 2);  // OSGB is stored now: French is six rows below it
  RunWithKeys({gui::kKeyEnter});
  const std::vector<gui::GuiWidget*> french = screen->FollowUpList()->Rows();
  ASSERT_EQ(french.size(), 4u);
  EXPECT_TRUE(ShowsText(french[3]->Rect(), "Zone IV", ListRowFont()));
  RunWithKeys({gui::kKeyUp, gui::kKeyEnter, gui::kKeyEnter});
  EXPECT_EQ(ReadSetting(setting::PrimaryGridType), 2);
  EXPECT_EQ(ReadSetting(setting::PrimaryDatum), 26);
  EXPECT_EQ(ReadSetting(setting::PrimaryFrenchZone), 3) << "up from Zone I wraps to Zone IV";
  EXPECT_EQ(ReadSetting(setting::PrimaryFrenchPrecision), 0);

  // Lat/Lon for the secondary: the notation rows and their values.
  WriteSetting(setting::SecondaryGridType, int32_t{0});
  screen = OpenOnGrid(false, 0);
  Key(gui::kKeyEnter);
  const char* notations[] = {"DEG/MIN.MM", "DEG/MIN.MMM", "DEG/MIN/SEC.SS", "DEG.DDDDD"};
  const std::vector<gui::GuiWidget*> rows = screen->FollowUpList()->Rows();
  ASSERT_EQ(rows.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(ShowsText(rows[i]->Rect(), notations[i], ListRowFont())) << notations[i];
  EXPECT_TRUE(ShowsCurrentRow(screen->FollowUpList(), "DEG/MIN.MMM")) << "the stored notation 0";
  // The rows stand in reading order, not in the order of their values. Notation 0 is the second
  // row, and one Down from it reaches DEG/MIN/SEC.SS, which is stored as 6.
  RunWithKeys({gui::kKeyDown, gui::kKeyEnter});
  EXPECT_EQ(ReadSetting(setting::SecondaryLatLonFormat), 6);
  EXPECT_FALSE(IsOpen(screen));
}

TEST_F(GridSelectionTest, UsngSetsStyleOneAndNad83WithoutTheStyleListAndMgrsAsksForTheStyle) {
  // Begins with style 0 so that the 1 found at the end must have been written by the USNG choice.
  WriteSetting(setting::PrimaryMgrsStyle, int32_t{0});
  GridSelectionScreen* screen = OpenOnGrid(true, 9);
  RunWithKeys({gui::kKeyEnter});
  const std::vector<gui::GuiWidget*> precisions = screen->FollowUpList()->Rows();
  ASSERT_EQ(precisions.size(), 5u);
  EXPECT_TRUE(ShowsText(precisions[4]->Rect(), "10000 Meters", ListRowFont()));
  // Three Downs from the preselected 1 Meter give precision 3, which is 1000 Meters. USNG's datum
  // 2 is checked after this ENTER; the table test above shows that choosing the USNG row by itself
  // leaves the datum as it was.
  RunWithKeys({gui::kKeyDown, gui::kKeyDown, gui::kKeyDown, gui::kKeyEnter});
  EXPECT_FALSE(IsOpen(screen)) << "no style list for USNG";
  EXPECT_EQ(ReadSetting(setting::PrimaryGridType), 16);
  EXPECT_EQ(ReadSetting(setting::PrimaryMgrsPrecision), 3);
  EXPECT_EQ(ReadSetting(setting::PrimaryMgrsStyle), 1);
  EXPECT_EQ(ReadSetting(setting::PrimaryDatum), 2);

  WriteSetting(setting::SecondaryGridType, int32_t{0});
  // Style 1 makes the style list open on its second row, and datum 5 would show any datum written
  // along with MGRS.
  WriteSetting(setting::SecondaryMgrsStyle, int32_t{1});
  WriteSetting(setting::SecondaryDatum, int16_t{5});
  screen = OpenOnGrid(false, 10);
  // The first ENTER takes MGRS, the second accepts the preselected precision, and that opens the
  // style list.
  RunWithKeys({gui::kKeyEnter, gui::kKeyEnter});
  ASSERT_EQ(screen->OpenFollowUp(), GridSelectionScreen::FollowUp::kMgrsStyle);
  EXPECT_STREQ(screen->FollowUpScreen()->Caption()->Text(), "Grid Type");
  const std::vector<gui::GuiWidget*> styles = screen->FollowUpList()->Rows();
  ASSERT_EQ(styles.size(), 3u);
  const char* names[] = {"MGRS-1", "MGRS-2", "MGRS-3"};
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(ShowsText(styles[i]->Rect(), names[i], ListRowFont())) << names[i];
  EXPECT_TRUE(ShowsCurrentRow(screen->FollowUpList(), "MGRS-2")) << "the stored style";
  RunWithKeys({gui::kKeyUp, gui::kKeyEnter});
  EXPECT_FALSE(IsOpen(screen));
  EXPECT_EQ(ReadSetting(setting::SecondaryGridType), 15);
  EXPECT_EQ(ReadSetting(setting::SecondaryMgrsStyle), 0);
  EXPECT_EQ(ReadSetting(setting::SecondaryDatum), 5) << "MGRS keeps the datum";
}

TEST_F(GridSelectionTest, CancelInTheStyleListRestoresEveryField) {
  WriteSetting(setting::PrimaryGridType, int32_t{0});
  const Block before = SettingsBytes();
  GridSelectionScreen* screen = OpenOnGrid(true, 10);
  // Goes two lists deep: ENTER takes MGRS, Down and ENTER store precision 1. By then the grid type
  // and the precision have both been written, so the ESC must undo the choices of two lists and go
  // back past the precision list to the grid list.
  RunWithKeys({gui::kKeyEnter, gui::kKeyDown, gui::kKeyEnter});
  ASSERT_EQ(screen->OpenFollowUp(), GridSelectionScreen::FollowUp::kMgrsStyle);
  EXPECT_EQ(ReadSetting(setting::PrimaryMgrsPrecision), 1) << "written by the precision list";
  Key(gui::kKeyEsc);
  EXPECT_TRUE(SettingsBytes() == before);
  EXPECT_TRUE(ShowsCurrentRow(screen->GridList(), "Lat/Lon"));
}

TEST_F(GridSelectionTest, LeavingANationalGridShowsTheDatumNote) {
  struct Case {
    int32_t stored;
    int16_t datum;
    int down;  // from the stored grid's row to the new one
    bool note;
  };
  // OSGB stored, UTM chosen: the note; Lat/Lon stored, UTM chosen: none.
  const Case cases[] = {{grid_type::kOsgb, 31, -1, true}, {grid_type::kLatLon, 0, 1, false}};
  // Each case writes both settings itself, because the case before it leaves UTM stored and the
  // row count starts from the stored grid.
  for (const Case& c : cases) {
    WriteSetting(setting::PrimaryGridType, c.stored);
    WriteSetting(setting::PrimaryDatum, c.datum);
    GridSelectionScreen* screen = Open();
    std::vector<int> keys = {gui::kKeyEnter};
    // A negative `down` means Up: from OSGB, the third row, -1 goes up to UTM, and from Lat/Lon,
    // +1 goes down to it.
    for (int i = 0; i < (c.down < 0 ? -c.down : c.down); ++i) keys.push_back(c.down < 0 ? gui::kKeyUp : gui::kKeyDown);
    RunWithKeys(keys);
    std::string shown;
    bool boxShown = false;
    // The second step runs while the note is still open, reads it from the display and pushes the
    // ENTER that closes it. Without a box it returns early, since an ENTER pushed then would go to
    // whatever window is on top.
    Play({K(gui::kKeyEnter), [&] {
            auto* box = TopAs<MessageBoxWindow>();
            boxShown = box != nullptr;
            if (!box) return;
            // The note is drawn in several pieces, with the grid and datum names set between fixed
            // words, so each piece is looked for by itself. Joining the found ones with "|" lets a
            // failure show which piece is absent.
            for (const char* line : {"Note", "Your current", "grid is", "UTM", "and datum is", "GRB36", "."}) {
              if (ShowsText(box->Rect(), line, DefaultTextFont())) shown += std::string(line) + "|";
            }
            PushKey(gui::kKeyEnter);
          }});
    EXPECT_EQ(boxShown, c.note);
    if (c.note) {
      EXPECT_EQ(shown, "Note|Your current|grid is|UTM|and datum is|GRB36|.|");
    }
    EXPECT_FALSE(IsOpen(screen));
    EXPECT_EQ(ReadSetting(setting::PrimaryGridType), grid_type::kUtm);
    EXPECT_EQ(ReadSetting(setting::PrimaryDatum), c.datum) << "the national datum stays";
  }
}

TEST_F(GridSelectionTest, DeviceKeyInAFollowUpListClosesBothWithoutRestoring) {
  GridSelectionScreen* screen = OpenOnGrid(true, 3);
  Key(gui::kKeyEnter);
  ASSERT_NE(screen->FollowUpScreen(), nullptr);
  // The page key differs from ESC in two ways: it closes the list and the grid selection together,
  // and it keeps the grid and datum that ENTER on the Irish row wrote.
  Key(gui::kKeyPage);
  EXPECT_FALSE(IsOpen(screen));
  EXPECT_EQ(desktop_->TopWindow(), bottom_);
  EXPECT_EQ(bottom_->keys, std::vector<int>{gui::kKeyPage}) << "key 5 went on to the page beneath";
  EXPECT_EQ(ReadSetting(setting::PrimaryGridType), grid_type::kIrish) << "nothing restored";
  EXPECT_EQ(ReadSetting(setting::PrimaryDatum), 41);
}

}  // namespace
}  // namespace ostrel
