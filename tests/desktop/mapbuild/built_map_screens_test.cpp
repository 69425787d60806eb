// A small town built by the map builder and opened as the program opens a
// device root's maps, judged through the real screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "desktop/mapbuild/map_builder.h"
#include "frame/language/font_roles.h"
#include "frame/language/ui_language.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "mapdb/search/attribute_database.h"
#include "mapview/screen/map_cursor_info.h"
#include "mapview/screen/map_update.h"
#include "mapview/view/map_label_state.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_zoom.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/text/text_codec.h"
#include "screens/waypoints/details/object_details_screen.h"
#include "screens/waypoints/edit/waypoint_mark_screen.h"
#include "screens/waypoints/edit/waypoint_panel.h"
#include "screens/waypoints/find/find_by_list_screen.h"
#include "screens/waypoints/find/find_by_name_dialog.h"
#include "screens/waypoints/find/found_objects_screen.h"
#include "screens/waypoints/find/group_category_screen.h"
#include "screens/waypoints/find/name_result_screen.h"
#include "screens/waypoints/find/street_address_screen.h"
#include "screens/waypoints/search/name_record_list.h"
#include "screens/waypoints/search/poi_name_list.h"
#include "mapview/view/map_category_list.h"
#include "screens/waypoints/search/record_cursor.h"
#include "tests/desktop/mapbuild/built_set_fixture.h"
#include "tests/desktop/osm/osm_town_fixture.h"
#include "tests/support/shown_text.h"
#include "ui/base/standard_fonts.h"
#include "ui/dialogs/message_box.h"
#include "ui/entry/masked_edit_field.h"
#include "ui/screen/basic_screen.h"

namespace ostrel {
namespace built_map_screens_test {

// The DEM's heights (metres): 42 m at the town's centre, rising gently to
// the north.
double DemHeight(double, double lat) { return 42.0 + 2000.0 * (lat - 46.5); }

// Greyton: a village at the centre of a few streets, one of each kind of
// house-number range the builder writes.
std::string GreytonXml() {
  testing::OsmXmlText osm;
  const auto street = [&](double x0, double y0, double x1, double y1, const std::string& name) {
    osm.Way({osm.Node(x0, y0), osm.Node(x1, y1)}, {{"highway", "residential"}, {"name", name}});
  };
  const auto house = [&](double x, double y, const std::string& number, const std::string& streetName,
                         const std::string& postcode = "", const std::string& city = "") {
    testing::OsmXmlText::Tags tags = {{"addr:housenumber", number}, {"addr:street", streetName}};
    if (!postcode.empty()) tags.push_back({"addr:postcode", postcode});
    if (!city.empty()) tags.push_back({"addr:city", city});
    return osm.Node(x, y, tags);
  };
  // No houses at all.
  street(-300, -200, 300, -200, "Mill Lane");
  // "10b" north of it (its left), an odd interpolation 7 .. 41 south.
  street(-300, 200, 300, 200, "Quarry Road");
  osm.Rectangle(-10, 210, 10, 230, {{"building", "house"}, {"addr:housenumber", "10b"}, {"addr:street", "Quarry Road"}});
  const int64_t from = house(-250, 185, "7", "Quarry Road");
  const int64_t to = house(250, 185, "41", "Quarry Road");
  osm.Way({from, to}, {{"addr:interpolation", "odd"}});
  // Both sides, running north: even east, odd west.
  street(500, -300, 500, 300, "Oak Street");
  for (int k = 1; k <= 5; ++k) {
    house(515, -300 + 100.0 * k, std::to_string(2 * k), "Oak Street", "4100", "Greyton");
    house(485, -300 + 100.0 * k, std::to_string(2 * k - 1), "Oak Street", "4100", "Greyton");
  }
  // One side only: even numbers east of a street running north.
  street(-500, -300, -500, 300, "Wood Street");
  for (int k = 1; k <= 4; ++k) house(-485, -300 + 120.0 * k, std::to_string(2 * k), "Wood Street", "4100", "Greyton");
  // Names with the code page's small letters.
  street(-300, -400, 300, -400, "St\xC3\xA4" "dtle");
  street(-300, -500, 300, -500, "Schl\xC3\xB6\xC3\x9F" "le");
  street(-300, -600, 300, -600, "Rue du Pr\xC3\xA9");
  street(-300, -700, 300, -700, "S\xC3\xB8ndre gate");
  street(-300, -750, 300, -750, "Bre\xC5\xBEice cesta");
  street(-300, -780, 300, -780, "Su\xC3\xB0urgata");
  // Houses along its eastern half only: a western piece without houses.
  street(-300, 350, 300, 350, "Church Street");
  for (int k = 1; k <= 4; ++k) {
    house(60.0 + 60 * k, 335, std::to_string(2 * k - 1), "Church Street");
    house(60.0 + 60 * k, 365, std::to_string(2 * k), "Church Street");
  }
  // Houses of a place whose name has an accented letter.
  street(-300, 600, 300, 600, "Birch Row");
  for (int k = 1; k <= 2; ++k) house(-100.0 + 100 * k, 585, std::to_string(2 * k - 1), "Birch Row", "4200", "Br\xC3\xA9ville");
  // Beyond the village's reach.
  street(2600, 0, 2800, 0, "Far Lane");
  osm.Node(100, 100, {{"amenity", "cafe"}, {"name", "Caf\xC3\xA9 E\xCC\x81lise"}});
  osm.Node(0, 0, {{"place", "village"}, {"name", "Greyton"}});
  osm.Rectangle(-700, -800, 700, 400, {{"landuse", "residential"}});
  return osm.Text();
}

MapUnitPoint MapOf(double x, double y) {
  const testing::TownLonLat g = testing::TownToLonLat(x, y);
  return {g.lon, -g.lat};
}

// Metres between two nearby map points (longitude, negated latitude).
double Metres(MapUnitPoint a, MapUnitPoint b) {
  constexpr double kRadian = 3.141592653589793 / 180, kEarthRadius = 6371008.8;
  const double dx = (a.x - b.x) * kRadian * std::cos(-(a.y + b.y) / 2 * kRadian) * kEarthRadius;
  const double dy = (a.y - b.y) * kRadian * kEarthRadius;
  return std::hypot(dx, dy);
}

class BuiltMapScreensTest : public testing::WithScreens<testing::BuiltSetTest> {
 protected:
  // Greyton and a DEM over it (from 14.48 E, 46.52 N to 14.57 E, 46.48 N,
  // 180 by 80 cells of 0.0005 degrees), built into a set named "grey" once.
  static void SetUpTestSuite() {
    build_ = new testing::SuiteBuild();
    testing::WriteDemTiff(build_->work.Path() / "dem.tif", {14.48, 46.52, 0.0005, 180, 80}, DemHeight);
    ASSERT_FALSE(HasFatalFailure());
    desktop::MapBuildOptions options;
    options.setName = "grey";
    testing::BuildFromExtract(*build_, "grey.osm", GreytonXml(), "dem.tif", options);
  }
  static void TearDownTestSuite() {
    delete build_;
    build_ = nullptr;
  }

  BuiltMapScreensTest() { AddressListMode() = 1; }
  ~BuiltMapScreensTest() override { AddressListMode() = 0; }

  void Open() {
    ASSERT_NO_FATAL_FAILURE(OpenBuilt(build_->files));
    ASSERT_TRUE(set_->AttributeDb != nullptr && set_->AttributeDb->IsReady());
    set_->ShowStartupView();
    ApplyZoomLevel();
  }

  // The builder's restaurants, listed as GOTO lists a category: the list
  // screen, or null (a failure added) when the map has no such category.
  FoundObjectsScreen* OpenRestaurants(uint8_t purpose) {
    const MapCategoryList categories(set_.get());
    for (int i = 0; i < categories.Count(); ++i) {
      const MapCategoryEntry& entry = categories.Entry(i);
      if (std::string(entry.name) != "Restaurant") continue;
      OpenScreen(new FoundObjectsScreen(uint8_t(entry.group), purpose, entry.name, uint8_t(entry.category),
                                        kNoSubcategoryFilter, 1));
      desktop_->Execute();
      return TopAs<FoundObjectsScreen>();
    }
    ADD_FAILURE() << "no Restaurant category";
    return nullptr;
  }

  // Opens GOTO Address, types the letters into the street list's name
  // dialog, walks down the list to the row and chooses it: the screen, or
  // null when the list has no such row.
  StreetAddressScreen* ChooseRow(const char* letters, const std::string& row) {
    auto* screen = new StreetAddressScreen("Address", StreetGroup(), kPurposeGoto, 0);
    OpenScreen(screen);
    desktop_->Execute();
    Type(letters);
    Press(gui::kKeyEnter);
    auto* list = TopAs<NameResultScreen>();
    if (list == nullptr) return nullptr;
    for (int r = 0; r < 12 && list->SelectedRow() != nullptr; ++r) {
      if (list->SelectedRow()->GetFullText() == row) {
        Press(gui::kKeyEnter);
        return TopAs<StreetAddressScreen>() == screen ? screen : nullptr;
      }
      Press(gui::kKeyDown);
    }
    return nullptr;
  }

  static testing::SuiteBuild* build_;
};

testing::SuiteBuild* BuiltMapScreensTest::build_ = nullptr;

// ---- GOTO Address: each kind of row the builder writes -----------------------

struct RowCase {
  const char* letters;      // typed into the street list's name dialog
  const char* row;          // the list's row
  const char* numberLabel;  // the screen's block, as it shows it
  const char* blockLabel;
  const char* proposed;     // the number it proposes
  const char* typed;        // a number the user types
  double x, y;              // where the number is placed: its house's foot
  bool refused;             // "The street number was not within the block."
};

TEST_F(BuiltMapScreensTest, EveryKindOfAddressRowShowsOnItsScreenWhatTheListSays) {
  Open();
  const RowCase cases[] = {
      // Both sides: odd west (the first side of a street running north),
      // even east; the ranges reach on to the block's ends.
      {"OAK", "Oak Street, 1-11, 2-12, Greyton", "11-1", "12-2", "11", "6", 500, 0, false},
      {"OAK", "Oak Street, 1-11, 2-12, Greyton", "11-1", "12-2", "11", "3", 500, -100, false},
      // One side only: the piece turned round so that its houses stand on
      // its first side, and its first side's number proposed; the side
      // without houses leaves the block line empty (not "0-0").
      {"WOOD", "Wood Street, 10-0, Greyton", "0-10", "", "0", "4", -500, -60, false},
      // An interpolation (odd 7 .. 41) south of a street running east, cut
      // where "10b" stands north of it.
      {"QUA", "Quarry Road, 23-7, Greyton", "7-23", "", "7", "15", -250 + 4 * 500.0 / 17, 200, false},
      {"QUA", "Quarry Road, 41-25, Greyton", "25-41", "", "25", "33", -250 + 13 * 500.0 / 17, 200, false},
      // A side with a lettered number: the format writes the letter.
      {"QUA", "Quarry Road, 10B-10B, Greyton", "10B-10B", "", "10B", "10B", 0, 200, false},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(std::string(c.row) + ", typed " + c.typed);
    // The street's other rows lie between: each is another case's.
    StreetAddressScreen* screen = ChooseRow(c.letters, c.row);
    ASSERT_NE(screen, nullptr) << "the list has the row";
    EXPECT_STREQ(screen->Block().numberLabel, c.numberLabel);
    EXPECT_STREQ(screen->Block().blockLabel, c.blockLabel);
    EXPECT_TRUE(Shows(c.numberLabel, ListRowFont())) << c.numberLabel;
    if (c.blockLabel[0] != 0) {
      EXPECT_TRUE(Shows(c.blockLabel, ListRowFont())) << c.blockLabel;
    }
    EXPECT_FALSE(Shows("0-0", ListRowFont())) << "a side without houses";
    std::string proposed = screen->NumberField()->Text();
    proposed.erase(0, proposed.find_first_not_of(' '));
    EXPECT_EQ(proposed, c.proposed);
    // The number typed over the proposed one (the field as wide as the
    // block's longest number).
    ASSERT_TRUE(screen->NumberField()->HasFocus());
    Press(gui::kKeyEnter);
    for (size_t i = 0; i < std::strlen(c.typed); ++i) Press(gui::kKeyLeft);
    Type(std::string(std::strlen(screen->Block().mask) - std::strlen(c.typed), ' ') + c.typed);
    Press(gui::kKeyEnter);
    if (c.refused) {
      EXPECT_NE(TopAs<MessageBoxWindow>(), nullptr) << "the number is refused";
      Press(gui::kKeyEnter);
    } else {
      EXPECT_EQ(TopAs<StreetAddressScreen>(), screen) << "no error: the number is on the block";
    }
    EXPECT_LT(Metres(screen->PlacedPoint(), MapOf(c.x, c.y)), 6.0);
    CloseAll();
  }
}

// ---- Texts of the built map -----------------------------------------------------

// Where the houses name no city and no postcode is mapped, the city is the
// village the street lies in, or none beyond its reach: never the set's
// file name ("grey").
TEST_F(BuiltMapScreensTest, AStreetWithoutPostcodeNamesThePlaceItLiesIn) {
  Open();
  const uint8_t group = StreetGroup();
  struct Case {
    const char* letters;
    const char* row;
  } rows[] = {{"MILL", "Mill Lane, Greyton"}, {"FAR", "Far Lane"}};
  // Streets without houses: Find By's street search lists them, without a
  // range ("0-0" would read as one).
  for (const Case& c : rows) {
    OpenScreen(new NameResultScreen(group, kPurposeGoto, "Streets", -1, -1));
    desktop_->Execute();
    Type(c.letters);
    Press(gui::kKeyEnter);
    auto* list = TopAs<NameResultScreen>();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->SelectedRow(), nullptr);
    EXPECT_EQ(list->SelectedRow()->GetFullText(), c.row);
    EXPECT_TRUE(Shows(c.row, ListRowFont())) << c.row;
    CloseAll();
  }
  // The waypoint an address of such a street becomes: its message names
  // the village.
  StreetAddressScreen* screen = ChooseRow("QUA", "Quarry Road, 23-7, Greyton");
  ASSERT_NE(screen, nullptr);
  EXPECT_STREQ(screen->SummaryText(), "Greyton") << "no comma and blanks for the postcode it lacks";
  Press(gui::kKeyMark);
  auto* mark = TopAs<WaypointMarkScreen>();
  ASSERT_NE(mark, nullptr);
  EXPECT_STREQ(mark->Panel()->MessageField()->Text(), "7 Quarry Road Greyton");
  EXPECT_TRUE(Shows("7 Quarry Road Greyton", mark->Panel()->MessageField()->Font()));
  CloseAll();
}

// "Caf\xE9 \xC9lise" written with a combining accent on its E (as some
// editors write it) keeps its capital's accent in the list.
TEST_F(BuiltMapScreensTest, AnAccentedCapitalWrittenWithACombiningAccentIsListed) {
  Open();
  auto* found = OpenRestaurants(kPurposeGoto);
  ASSERT_NE(found, nullptr);
  ASSERT_NE(found->List(), nullptr);
  ASSERT_GE(found->List()->RowCount(), 1);
  EXPECT_STREQ(found->List()->Row(0)->Name(), "Caf\xE9 \xC9lise");
  EXPECT_TRUE(Shows("Caf\xE9 \xC9lise", ListRowFont()));
  CloseAll();
}

// The street search's name dialog shows the first street with the typed
// letters in capitals, in every language: every small letter of the code
// page in the capital the name index folds it to (the sharp s and the z
// caron as they are), typed letters of the code page included; letters that
// begin no name leave the line below empty. (These streets hold no houses:
// GOTO Address's dialog does not offer them.)
TEST_F(BuiltMapScreensTest, TheStreetEntryShowsTheNameInCapitals) {
  Open();
  const uint8_t group = StreetGroup();
  struct Case {
    const char* typed;
    const char* shown;  // the second line; empty: nothing found
  } cases[] = {
      {"ST\xC4", "ST\xC4" "DTLE"},               // a typed capital A umlaut
      {"SCHL", "SCHL\xD6\xDFLE"},                // o umlaut; the sharp s stays
      {"SCHL\xD6", "SCHL\xD6\xDFLE"},            // a typed capital O umlaut
      {"SCHLO", ""},                             // O is not O umlaut
      {"RUE", "RUE DU PR\xC9"},                  // e acute
      {"S\xD8N", "S\xD8NDRE GATE"},              // o slash
      {"BRE", "BRE\x9EICE CESTA"},               // z caron: the index leaves it
      {"SU\xD0", "SU\xD0URGATA"},                // eth
  };
  // English, German (2), Japanese.
  for (int language : {kLanguageEnglish, 2, kLanguageJapanese}) {
    UseLanguage(language);
    for (const Case& c : cases) {
      SCOPED_TRACE("language " + std::to_string(language) + ": " + c.typed);
      OpenScreen(new NameResultScreen(group, kPurposeGoto, "Streets", -1, -1));
      desktop_->Execute();
      Type(c.typed);
      auto* dialog = TopAs<FindByNameDialog>();
      ASSERT_NE(dialog, nullptr);
      ASSERT_NE(dialog->SecondLine(), nullptr);
      EXPECT_STREQ(dialog->SecondLine()->Text(), c.shown);
      if (c.shown[0] != 0) {
        EXPECT_TRUE(ShowsName(c.shown, dialog->SecondLine()->Font()));
        EXPECT_EQ(std::string(dialog->EditField()->Text()), std::string(c.typed) + " ");
      } else {
        EXPECT_STREQ(dialog->EditField()->Text(), GetUiMessage(text::kNoObjects));
      }
      CloseAll();
    }
    // The name dialog of a category's list writes the first name with the
    // typed letters in the field itself, in the same capitals.
    const MapCategoryList categories(set_.get());
    for (int i = 0; i < categories.Count(); ++i) {
      const MapCategoryEntry& e = categories.Entry(i);
      if (std::string(e.name) != "Restaurant") continue;
      OpenScreen(new FoundObjectsScreen(uint8_t(e.group), kPurposeGoto, e.name, uint8_t(e.category),
                                        kNoSubcategoryFilter, 0));
      desktop_->Execute();
      Type("C");
      auto* dialog = TopAs<FindByNameDialog>();
      ASSERT_NE(dialog, nullptr);
      EXPECT_STREQ(dialog->EditField()->Text(), "CAF\xC9 \xC9LISE");
      EXPECT_TRUE(ShowsName("CAF\xC9 \xC9LISE", dialog->EditField()->Font()));
      CloseAll();
    }
  }
  UseLanguage(kLanguageEnglish);
}

// A built map's names are written in its single-byte code page: every
// language shows them as they are written (the Japanese fonts hold the
// Latin-1 letters) in the lists, the details and the address screen, and
// the letters typed to find one are the code page's.
TEST_F(BuiltMapScreensTest, TheMapsNamesReadAsWrittenInEveryLanguage) {
  Open();
  const uint8_t group = StreetGroup();
  for (int language : {kLanguageEnglish, 2, kLanguageJapanese}) {
    SCOPED_TRACE("language " + std::to_string(language));
    UseLanguage(language);
    // A category's list, browsed, and the details of its row.
    auto* found = OpenRestaurants(kPurposeBrowse);
    ASSERT_NE(found, nullptr);
    ASSERT_NE(found->List(), nullptr);
    ASSERT_GE(found->List()->RowCount(), 1);
    EXPECT_STREQ(found->List()->Row(0)->Name(), "Caf\xE9 \xC9lise");
    EXPECT_TRUE(ShowsName("Caf\xE9 \xC9lise", found->List()->Row(0)->Font()));
    Press(gui::kKeyEnter);
    auto* details = TopAs<ObjectDetailsScreen>();
    ASSERT_NE(details, nullptr) << "the row's details";
    EXPECT_EQ(details->ShortName(), "Caf\xE9 \xC9lise");
    EXPECT_TRUE(ShowsName("Caf\xE9 \xC9lise", DefaultTextFont()));
    // The details text under it begins with the whole name.
    EXPECT_EQ(details->DetailsText().rfind("Caf\xE9 \xC9lise\r\n", 0), 0u) << details->DetailsText();
    EXPECT_TRUE(ShowsName("Caf\xE9 \xC9lise", ListRowFont()));
    CloseAll();
    // Find By's street search: an o umlaut typed finds the street, which
    // the list shows as it is written.
    OpenScreen(new NameResultScreen(group, kPurposeGoto, "Streets", -1, -1));
    desktop_->Execute();
    Type("SCHL\xD6");
    Press(gui::kKeyEnter);
    auto* list = TopAs<NameResultScreen>();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->SelectedRow(), nullptr);
    EXPECT_STREQ(list->SelectedRow()->Name(), "Schl\xF6\xDFle");
    EXPECT_TRUE(ShowsName(list->SelectedRow()->GetFullText().c_str(), list->SelectedRow()->Font()));
    CloseAll();
    // GOTO Address: the street's row names its place, and so does the
    // address block's place line.
    auto* screen = new StreetAddressScreen("Address", group, kPurposeGoto, 0);
    OpenScreen(screen);
    desktop_->Execute();
    Type("BIR");
    Press(gui::kKeyEnter);
    list = TopAs<NameResultScreen>();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->SelectedRow(), nullptr);
    const std::string row = list->SelectedRow()->GetFullText();
    EXPECT_NE(row.find("Br\xE9ville"), std::string::npos) << row;
    EXPECT_TRUE(ShowsName(row.c_str(), list->SelectedRow()->Font())) << row;
    Press(gui::kKeyEnter);
    ASSERT_EQ(TopAs<StreetAddressScreen>(), screen);
    EXPECT_STREQ(screen->SummaryText(), "Br\xE9ville") << "the city, without a comma for the state and postcode it lacks";
    EXPECT_TRUE(ShowsName("Br\xE9ville", ListRowFont()));
    CloseAll();
  }
  UseLanguage(kLanguageEnglish);
}

// The builder names its kinds of points of interest with the program's
// English texts where it has one: GOTO's category list shows them in the
// language (the kinds without a text, Transport and Shops, as written).
TEST_F(BuiltMapScreensTest, TheMapsCategoriesReadInTheLanguage) {
  Open();
  int mapGroup = -1;
  for (uint16_t g = 0; g < set_->GroupCount && mapGroup < 0; ++g) {
    const MapCategoryList categories(set_.get(), g);
    for (int i = 0; i < categories.Count(); ++i)
      if (std::string(categories.Entry(i).name) == "Fuel") mapGroup = g;
  }
  ASSERT_GE(mapGroup, 0) << "no map group lists the builder's categories";
  struct Kind {
    int message;  // the program's text the builder named it with
    const char* stored;
  };
  const Kind kinds[] = {{631, "Restaurant"}, {617, "Fuel"}, {620, "Hotel"}, {609, "ATM"}};
  for (int language : {kLanguageEnglish, 2, kLanguageJapanese}) {
    SCOPED_TRACE("language " + std::to_string(language));
    UseLanguage(language);
    auto* screen = new GroupCategoryScreen("Goto", uint16_t(mapGroup), kPurposeGoto, set_.get());
    OpenScreen(screen);
    desktop_->Execute();
    std::vector<std::string> rows;
    for (uint16_t id = kFirstCategoryListRow; screen->RowText(id) != nullptr; ++id) rows.push_back(screen->RowText(id));
    ASSERT_FALSE(rows.empty());
    for (const Kind& kind : kinds) {
      const std::string shown = GetUiMessage(*TextIdFromNumber(kind.message));
      EXPECT_NE(std::find(rows.begin(), rows.end(), shown), rows.end()) << kind.stored << " as " << shown;
      if (language != kLanguageEnglish && shown != kind.stored) {
        EXPECT_EQ(std::find(rows.begin(), rows.end(), kind.stored), rows.end()) << kind.stored << " left in English";
      }
    }
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Shops"), rows.end());
    // The fuel row as drawn, in the language's font.
    EXPECT_TRUE(Shows(GetUiMessage(*TextIdFromNumber(617)), ListRowFont()));
    CloseAll();
  }
  UseLanguage(kLanguageEnglish);
}

// ---- The height of a marked address ------------------------------------------

// The Mark screen of an address shows the height of the map's elevation
// data where the number is placed (about 138 ft in the town).
TEST_F(BuiltMapScreensTest, AMarkedAddressHasTheHeightOfTheElevationData) {
  Open();
  ASSERT_EQ(set_->HasTopoLayer(), 1);
  StreetAddressScreen* screen = ChooseRow("OAK", "Oak Street, 1-11, 2-12, Greyton");
  ASSERT_NE(screen, nullptr);
  const MapUnitPoint placed = screen->PlacedPoint();
  Press(gui::kKeyMark);
  auto* mark = TopAs<WaypointMarkScreen>();
  ASSERT_NE(mark, nullptr);
  const char* shown = mark->Panel()->Elevation()->Text();
  ASSERT_NE(shown, nullptr);
  const double feet = std::atof(shown);
  // Whole metres of the tiles, interpolated: within 2 m.
  EXPECT_NEAR(feet, DemHeight(placed.x, -placed.y) / 0.3048, 2 / 0.3048) << shown;
  EXPECT_GT(feet, 100) << "not the height 0";
  EXPECT_TRUE(Shows(shown, mark->Panel()->Elevation()->Font())) << shown;
  CloseAll();
}

// ---- The address list -------------------------------------------------------------

// The street list of GOTO Address lists the pieces of a street that hold
// house numbers, and what each row shows of its text in every language
// (cut by the row in the wide Japanese font) holds its ranges, so that a
// street's rows read apart; a piece without houses, where every number
// would be refused, stays out of it and in the street search of Find By.
TEST_F(BuiltMapScreensTest, TheAddressListsNumberedPiecesWhoseRowsReadApartInEveryLanguage) {
  Open();
  const uint8_t group = StreetGroup();
  // Rows of the list that name the street, as the list holds them.
  const auto rowsOf = [](NameResultScreen* list, const std::string& street) {
    std::vector<AddressListItem*> rows;
    for (int i = 0; i < list->List()->RowCount(); ++i) {
      AddressListItem* row = list->List()->Row(i);
      if (row != nullptr && std::string(row->Name()) == street) rows.push_back(row);
    }
    return rows;
  };
  // A suffix without a digit other than 0: no house number.
  const auto numberless = [](const std::string& suffix) {
    return suffix.find_first_of("123456789") == std::string::npos;
  };
  // English, German (2), Japanese.
  for (int language : {kLanguageEnglish, 2, kLanguageJapanese}) {
    SCOPED_TRACE("language " + std::to_string(language));
    WriteSetting(setting::UiLanguage, int32_t(language));
    SetCurrentLanguage(language);
    LoadUiMessages();
    ApplyLanguageFonts();
    for (const char* street : {"Church Street", "Quarry Road"}) {
      SCOPED_TRACE(street);
      OpenScreen(new StreetAddressScreen("Address", group, kPurposeGoto, 0));
      desktop_->Execute();
      Type(std::string(street, 3));
      Press(gui::kKeyEnter);
      auto* list = TopAs<NameResultScreen>();
      ASSERT_NE(list, nullptr);
      ASSERT_NE(list->SelectedRow(), nullptr);
      EXPECT_EQ(std::string(list->SelectedRow()->Name()), street) << "the first row is the street's";
      const std::vector<uint32_t> screen = Screen();
      // What a row shows: the longest beginning of its text on the screen.
      std::vector<std::string> shown;
      for (AddressListItem* row : rowsOf(list, street)) {
        const std::string whole = row->GetFullText();
        EXPECT_FALSE(numberless(row->Suffix())) << whole;
        std::string text = whole;
        while (!text.empty() && !testing::ShowsText(screen, text.c_str(), row->Font())) text.pop_back();
        ASSERT_GE(text.size(), std::strlen(row->Name())) << "the name shows: " << whole;
        EXPECT_FALSE(numberless(text.substr(std::strlen(row->Name())))) << "its range shows: " << text;
        EXPECT_EQ(std::count(shown.begin(), shown.end(), text), 0) << "two rows read " << text;
        shown.push_back(text);
      }
      EXPECT_EQ(shown.size(), std::string(street) == "Quarry Road" ? 3u : 1u) << "the street's numbered pieces";
      CloseAll();
    }
    // Mill Lane has no houses: GOTO Address's name box never offers it,
    // and ENTER on its letters says that nothing is found and stays,
    // rather than listing another street.
    OpenScreen(new StreetAddressScreen("Address", group, kPurposeGoto, 0));
    desktop_->Execute();
    Type("MILL");
    ASSERT_NE(TopAs<FindByNameDialog>(), nullptr);
    EXPECT_EQ(std::string(TopAs<FindByNameDialog>()->EditField()->Text()).find("MILL LANE"), std::string::npos);
    for (int enter = 0; enter < 2; ++enter) {
      Press(gui::kKeyEnter);
      auto* dialog = TopAs<FindByNameDialog>();
      ASSERT_NE(dialog, nullptr) << "the name box stays for other letters";
      EXPECT_STREQ(dialog->EditField()->Text(), GetUiMessage(text::kNoObjects)) << "and says so";
      EXPECT_TRUE(Shows(GetUiMessage(text::kNoObjects), dialog->EditField()->Font()));
    }
    EXPECT_EQ(TopAs<NameResultScreen>(), nullptr);
    CloseAll();
    // The street search of Find By still finds it.
    OpenScreen(new NameResultScreen(group, kPurposeGoto, "Streets", -1, -1));
    desktop_->Execute();
    Type("MILL");
    Press(gui::kKeyEnter);
    auto* list = TopAs<NameResultScreen>();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->SelectedRow(), nullptr);
    EXPECT_EQ(std::string(list->SelectedRow()->Name()), "Mill Lane");
    CloseAll();
  }
  WriteSetting(setting::UiLanguage, int32_t(kLanguageEnglish));
  SetCurrentLanguage(kLanguageEnglish);
  LoadUiMessages();
  ApplyLanguageFonts();
}

// ---- Addresses of any country ------------------------------------------------------

// Streets with two houses each in München, Denver, Tijuana and San Ysidro
// (either side of the Mexican border), and one in München whose houses say
// they are in the United States.
std::string CountriesXml() {
  testing::OsmXmlText osm;
  const auto street = [&](double lon, double lat, const std::string& name, const std::string& postcode,
                          const std::string& city, const std::string& country) {
    const testing::TownMetres m = testing::TownMetresOf(lon, lat);
    osm.Way({osm.Node(m.x, m.y), osm.Node(m.x + 200, m.y)}, {{"highway", "residential"}, {"name", name}});
    for (const char* number : {"1", "3"}) {
      testing::OsmXmlText::Tags tags = {{"addr:housenumber", number}, {"addr:street", name},
                                        {"addr:postcode", postcode}, {"addr:city", city}};
      if (!country.empty()) tags.push_back({"addr:country", country});
      osm.Node(m.x + (number[0] == '1' ? 50 : 150), m.y + 15, tags);
    }
  };
  street(11.5755, 48.1374, "Leostr", "80331", "M\xC3\xBCnchen", "");
  street(11.5855, 48.1374, "Amistr", "80331", "M\xC3\xBCnchen", "US");
  street(-104.9903, 39.7525, "Larimer St", "80202", "Denver", "");
  street(-117.0357, 32.5310, "Av Juarez", "22000", "Tijuana", "");
  street(-117.0530, 32.5455, "Plaza Way", "92173", "SD", "");
  return osm.Text(false);
}

class AddressCountryTest : public BuiltMapScreensTest {
 protected:
  static void SetUpTestSuite() {
    build_ = new testing::SuiteBuild();
    desktop::MapBuildOptions options;
    options.setName = "world";
    testing::BuildFromExtract(*build_, "world.osm", CountriesXml(), "", options);
  }
};

// A US state goes only with an address in the United States: a five-digit
// postcode elsewhere ("80331" in München, "22000" in Tijuana) is no zip
// code of a state, on the address screen and in the waypoint it marks;
// where the houses name their country, that decides.
TEST_F(AddressCountryTest, AUsStateOnlyForAnAddressInTheUnitedStates) {
  Open();
  const struct Case {
    const char* street;
    const char* summary;  // the address screen's city line
    const char* message;  // the marked waypoint's, after the number
  } cases[] = {
      {"Leostr", "M\xFCnchen 80331", "Leostr M\xFCnchen 80331"},
      {"Amistr", "M\xFCnchen, CO 80331", "Amistr M\xFCnchen, CO 80331"},
      {"Larimer St", "Denver, CO 80202", "Larimer St Denver, CO 80202"},
      {"Av Juarez", "Tijuana 22000", "Av Juarez Tijuana 22000"},
      {"Plaza Way", "SD, CA 92173", "Plaza Way SD, CA 92173"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.street);
    OpenScreen(new StreetAddressScreen("Address", StreetGroup(), kPurposeGoto, 0));
    desktop_->Execute();
    Type(std::string(c.street, 3));
    Press(gui::kKeyEnter);
    auto* list = TopAs<NameResultScreen>();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->SelectedRow(), nullptr);
    ASSERT_EQ(std::string(list->SelectedRow()->Name()), c.street);
    Press(gui::kKeyEnter);
    auto* screen = TopAs<StreetAddressScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_STREQ(screen->SummaryText(), c.summary);
    Press(gui::kKeyMark);
    auto* mark = TopAs<WaypointMarkScreen>();
    ASSERT_NE(mark, nullptr);
    const std::string message = mark->Panel()->MessageField()->Text();
    EXPECT_EQ(message.substr(message.find(' ') + 1), c.message);
    CloseAll();
  }
}

}  // namespace built_map_screens_test
}  // namespace ostrel
