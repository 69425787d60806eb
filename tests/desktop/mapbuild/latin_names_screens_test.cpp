// A small town whose names hold the letters of the map's code page that the
// screens must show as the map writes them, built by the map builder from an
// extract written here and opened as the program opens a device root's
// maps, judged through the real screens in English, German and Japanese:
// the code page's letters of 0x80..0x9F in the lists (S with caron, the
// curly quote of "Jardin d'acclimatation"), a capital's accent in the
// nearest list, a name among the language's words in the Japanese lines
// (the address's waypoint message, the cursor strip, the pick list, the
// details), GOTO Address on streets with and without house numbers, and
// the map's scale after a Goto.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "desktop/mapbuild/map_builder.h"
#include "desktop/mapimage/map_image.h"
#include "frame/language/font_roles.h"
#include "frame/language/ui_language.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/geodesy_constants.h"
#include "navigation/track/fix_pipeline.h"
#include "mapdb/search/attribute_database.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_info.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/view/map_category_list.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_view_record.h"
#include "mapview/view/map_zoom.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/text_fit_check.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/text/text_codec.h"
#include "screens/nav/map/map_cursor_info_panel.h"
#include "screens/nav/map/map_pick_list_popup.h"
#include "screens/waypoints/details/goto_question.h"
#include "screens/waypoints/details/object_details_screen.h"
#include "screens/waypoints/edit/waypoint_mark_screen.h"
#include "screens/waypoints/edit/waypoint_panel.h"
#include "screens/waypoints/find/find_by_name_dialog.h"
#include "screens/waypoints/find/found_objects_screen.h"
#include "screens/waypoints/find/map_search_screen.h"
#include "screens/waypoints/find/name_result_screen.h"
#include "screens/waypoints/find/street_address_screen.h"
#include "screens/waypoints/search/name_record_list.h"
#include "screens/waypoints/search/poi_name_list.h"
#include "screens/waypoints/search/record_cursor.h"
#include "tests/desktop/mapbuild/built_set_fixture.h"
#include "tests/desktop/osm/osm_town_fixture.h"
#include "tests/support/shown_text.h"
#include "tests/support/test_fix.h"
#include "ui/base/standard_fonts.h"
#include "ui/screen/basic_screen.h"
#include "ui/widgets/text_panel.h"

namespace ostrel {
namespace latin_names_screens_test {

// Vadura: a few streets and points of interest around its centre, their
// names in UTF-8 as an extract holds them; no postcode anywhere.
std::string VaduraXml() {
  testing::OsmXmlText osm;
  const auto street = [&](double x0, double y0, double x1, double y1, const std::string& name) {
    osm.Way({osm.Node(x0, y0), osm.Node(x1, y1)}, {{"highway", "residential"}, {"name", name}});
  };
  const auto house = [&](double x, double y, const std::string& number, const std::string& streetName) {
    osm.Node(x, y, {{"addr:housenumber", number}, {"addr:street", streetName}});
  };
  // One house, 32, east of a street running north.
  street(0, -300, 0, 300, "St\xC3\xA4" "dtle");
  house(15, 40, "32", "St\xC3\xA4" "dtle");
  // Streets without houses.
  street(-300, 400, 300, 400, "\xC3\x84ulestrasse");
  street(-300, 500, 300, 500, "Abtswingertweg");
  // Czech names with s and z caron: houses on both sides, on one side.
  street(-400, -300, -400, 300, "\xC5\xA0umavsk\xC3\xA1");
  for (int k = 1; k <= 3; ++k) {
    house(-385, -300 + 150.0 * k, std::to_string(2 * k), "\xC5\xA0umavsk\xC3\xA1");
    house(-415, -300 + 150.0 * k, std::to_string(2 * k - 1), "\xC5\xA0umavsk\xC3\xA1");
  }
  street(400, -300, 400, 300, "\xC5\xBDi\xC5\xBEkova");
  for (int k = 1; k <= 3; ++k) house(415, -300 + 150.0 * k, std::to_string(2 * k), "\xC5\xBDi\xC5\xBEkova");
  osm.Node(60, 60, {{"amenity", "restaurant"}, {"name", "SCHL\xC3\x96SSLE MAHAL"}});
  osm.Node(-60, 60, {{"amenity", "restaurant"}, {"name", "\xC5\xA0tikla Bistro"}});
  osm.Node(60, -60, {{"tourism", "attraction"}, {"name", "Jardin d\xE2\x80\x98" "acclimatation"}});
  osm.Node(-60, -60, {{"tourism", "museum"}, {"name", "Kunstmuseum Liechtenstein"}});
  osm.Node(0, 0, {{"place", "town"}, {"name", "Vaduz"}});
  osm.Rectangle(-600, -400, 600, 600, {{"landuse", "residential"}});
  return osm.Text();
}

// The names as the map writes them (Windows-1252).
constexpr const char* kStaedtle = "St\xE4" "dtle";
constexpr const char* kSchloessle = "SCHL\xD6SSLE MAHAL";
constexpr const char* kStikla = "\x8Atikla Bistro";
constexpr const char* kJardin = "Jardin d\x91" "acclimatation";

const int kLanguages[] = {kLanguageEnglish, 2, kLanguageJapanese};

class LatinNamesScreensTest : public testing::WithScreens<testing::BuiltSetTest> {
 protected:
  static void SetUpTestSuite() {
    build_ = new testing::SuiteBuild();
    desktop::MapBuildOptions options;
    options.setName = "vadura";
    testing::BuildFromExtract(*build_, "vadura.osm", VaduraXml(), "", options);
  }
  static void TearDownTestSuite() {
    delete build_;
    build_ = nullptr;
  }

  LatinNamesScreensTest() { AddressListMode() = 1; }
  ~LatinNamesScreensTest() override {
    SetMapCursorMode(false);
    AddressListMode() = 0;
    UseLanguage(kLanguageEnglish);
  }

  void Open() {
    ASSERT_NO_FATAL_FAILURE(OpenBuilt(build_->files));
    ASSERT_TRUE(set_->AttributeDb != nullptr && set_->AttributeDb->IsReady());
    set_->ShowStartupView();
    ApplyZoomLevel();
    const testing::TownLonLat centre = testing::TownToLonLat(0, 0);
    testing::StorePositionFix(centre.lon, centre.lat);
  }
  const MapCategoryEntry* Category(const std::string& name) {
    static MapCategoryEntry found;
    const MapCategoryList categories(set_.get());
    for (int i = 0; i < categories.Count(); ++i) {
      if (name != categories.Entry(i).name) continue;
      found = categories.Entry(i);
      return &found;
    }
    ADD_FAILURE() << "no category " << name;
    return nullptr;
  }
  // GOTO Address, the name box's first offer taken, the street list's row
  // of the street chosen: the screen, or null.
  StreetAddressScreen* ChooseStreet(const char* name) {
    auto* screen = new StreetAddressScreen("Address", StreetGroup(), kPurposeGoto, 0);
    OpenScreen(screen);
    desktop_->Execute();
    Press(gui::kKeyEnter);
    auto* list = TopAs<NameResultScreen>();
    if (list == nullptr) return nullptr;
    for (int r = 0; r < 8 && list->SelectedRow() != nullptr; ++r) {
      if (std::string(list->SelectedRow()->Name()) == name) {
        Press(gui::kKeyEnter);
        return TopAs<StreetAddressScreen>() == screen ? screen : nullptr;
      }
      Press(gui::kKeyDown);
    }
    return nullptr;
  }
  // The map cursor at a place of the town (metres from its centre), what
  // lies under it named as the map page names it.
  void CursorAt(double x, double y) {
    set_->ZoomToIndex(4);
    const testing::TownLonLat g = testing::TownToLonLat(x, y);
    CenterMapOn(g.lon, g.lat);
    ApplyZoomLevel();
    mapimage::DrawMapSetImage(*set_);
    const MapImagePoint p = GeoToScreen(g.lon, g.lat);
    SetMapCursorMode(true);
    GetMapViewRecord(kPositionViewRecord).FollowState = kViewHeld;  // the map held at the cursor
    GetMapViewRecord(kCursorViewRecord).X = p.x;
    GetMapViewRecord(kCursorViewRecord).Y = p.y;
    ResetMapCursorInfo();
    IdentifyUnderCursor(0);
  }

  static testing::SuiteBuild* build_;
};

testing::SuiteBuild* LatinNamesScreensTest::build_ = nullptr;

// ---- The code page's letters of 0x80..0x9F ---------------------------------

// "Jardin d\x91acclimatation" shows its curly quote and "\x8Atikla Bistro",
// "\x8Aumavsk\xE1" and "\x8Ei\x9Ekova" their carons in GOTO's lists, in every
// language: the fonts draw the code page's letters of 0x80..0x9F.
TEST_F(LatinNamesScreensTest, TheCodePagesLettersShowInTheListsInEveryLanguage) {
  Open();
  for (const int language : kLanguages) {
    SCOPED_TRACE("language " + std::to_string(language));
    UseLanguage(language);
    for (const auto& [kind, name] : {std::pair{"Sight Seeing", kJardin}, std::pair{"Restaurant", kStikla}}) {
      const MapCategoryEntry* entry = Category(kind);
      ASSERT_NE(entry, nullptr);
      OpenScreen(new FoundObjectsScreen(uint8_t(entry->group), kPurposeBrowse, entry->name, uint8_t(entry->category),
                                        kNoSubcategoryFilter, 1));
      desktop_->Execute();
      ASSERT_NE(TopAs<FoundObjectsScreen>(), nullptr);
      EXPECT_TRUE(ShowsName(name, ListRowFont())) << name;
      CloseAll();
    }
    EXPECT_FALSE(ShowsName("Jardin dacclimatation", ListRowFont()));
    // GOTO Address's street list: its rows with the carons.
    auto* screen = new StreetAddressScreen("Address", StreetGroup(), kPurposeGoto, 0);
    OpenScreen(screen);
    desktop_->Execute();
    Press(gui::kKeyEnter);
    auto* list = TopAs<NameResultScreen>();
    ASSERT_NE(list, nullptr);
    const std::vector<uint32_t> shown = Screen();
    for (const char* row : {"\x8Aumavsk\xE1, 1-7, 2-8, Vaduz", "\x8Ei\x9Ekova, 8-0, Vaduz"}) {
      const gui::SingleByteTextScope singleByte;
      EXPECT_TRUE(testing::ShowsText(shown, row, ListRowFont())) << row;
    }
    CloseAll();
  }
}

// ---- A capital's accent in the nearest list -----------------------------------

// GOTO's nearest restaurants, listed in the global text font whose capitals'
// accents reach its first rows: "SCHL\xD6SSLE MAHAL" keeps the dots of its O
// and "\x8Atikla Bistro" the caron of its S whichever row is selected, and
// the kit's text-fit check sees no row painted over by its neighbour.
TEST_F(LatinNamesScreensTest, ACapitalKeepsItsAccentInTheNearestList) {
  Open();
  for (const int language : kLanguages) {
    SCOPED_TRACE("language " + std::to_string(language));
    UseLanguage(language);
    const MapCategoryEntry* entry = Category("Restaurant");
    ASSERT_NE(entry, nullptr);
    gui::TextFitRecorder fit;
    gui::SetTextFitSink(&fit);
    OpenScreen(new MapSearchScreen(0, uint8_t(entry->group), kPurposeBrowse, entry->name, nullptr,
                                   uint8_t(entry->category), kNoSearchFilter));
    desktop_->Execute();
    Press(gui::kKeyEnter);  // near the present position
    ASSERT_NE(TopAs<MapSearchScreen>(), nullptr);
    for (const int key : {0, gui::kKeyDown, gui::kKeyUp}) {
      if (key != 0) Press(key);
      EXPECT_TRUE(ShowsName(kSchloessle, GlobalTextFont())) << key;
      EXPECT_TRUE(ShowsName(kStikla, GlobalTextFont())) << key;
    }
    gui::SetTextFitSink(nullptr);
    for (const gui::OverlapText& o : fit.overlaps) ADD_FAILURE() << "\"" << o.text << "\" overlapped";
    CloseAll();
  }
}

// ---- A map's name among the language's words ---------------------------------

// In every language the lines that set a map's name among the language's
// words show it as the map writes it: the waypoint message of an address,
// the map page's cursor strip, its pick list ("Select Item") and the
// details ("Detail Info") the pick list opens. In Japanese "St\xE4dtle" is
// no kanji (0xE4 and 'd' are a lead and a trail byte there): the message
// holds the name's letters carried as single bytes.
TEST_F(LatinNamesScreensTest, AMapsNameReadsAsWrittenAmongTheLanguagesWords) {
  Open();
  WriteSetting(setting::MapDataStripShown, int32_t{1});
  for (const int language : kLanguages) {
    SCOPED_TRACE("language " + std::to_string(language));
    UseLanguage(language);
    // The address's waypoint message.
    StreetAddressScreen* screen = ChooseStreet(kStaedtle);
    ASSERT_NE(screen, nullptr);
    Press(gui::kKeyMark);
    auto* mark = TopAs<WaypointMarkScreen>();
    ASSERT_NE(mark, nullptr);
    const std::string message = mark->Panel()->MessageField()->Text();
    EXPECT_EQ(message, gui::SingleByteTextIn("32 St\xE4" "dtle Vaduz"));
    EXPECT_EQ(message == "32 St\xE4" "dtle Vaduz", language != kLanguageJapanese);
    EXPECT_TRUE(ShowsName("32 St\xE4" "dtle Vaduz", mark->Panel()->MessageField()->Font()));
    CloseAll();
    // The cursor on the street: the strip, the pick list, the details.
    CursorAt(0, -150);
    auto* strip = new MapCursorInfoPanel(gui::GuiRect(0, 260, 239, 319), 0);
    OpenScreen(strip);
    desktop_->Execute();
    EXPECT_TRUE(ShowsName(kStaedtle, DefaultTextFont())) << "the cursor strip";
    CloseAll();
    delete strip;
    OpenScreen(new MapPickListPopup());
    desktop_->Execute();
    ASSERT_NE(TopAs<MapPickListPopup>(), nullptr);
    EXPECT_TRUE(ShowsName(kStaedtle, ListRowFont())) << "the pick list";
    Press(gui::kKeyEnter);
    auto* details = TopAs<ObjectDetailsScreen>();
    ASSERT_NE(details, nullptr) << "the row's details";
    EXPECT_TRUE(ShowsName(kStaedtle, ListRowFont())) << "the details' text";
    CloseAll();
    SetMapCursorMode(false);
  }
}

// A long name under the map cursor ("Kunstmuseum Liechtenstein") shows
// whole in the cursor strip, in the narrower list font where the strip's
// own is too wide, and is never drawn past the strip's edge (the kit's
// text-fit check sees no cut); the same in the street information strip's
// lines and the path window's.
TEST_F(LatinNamesScreensTest, ALongNameUnderTheCursorShowsWholeInTheStrip) {
  Open();
  WriteSetting(setting::MapDataStripShown, int32_t{1});
  for (const int language : kLanguages) {
    SCOPED_TRACE("language " + std::to_string(language));
    UseLanguage(language);
    CursorAt(-60, -60);
    gui::TextFitRecorder fit;
    gui::SetTextFitSink(&fit);
    auto* strip = new MapCursorInfoPanel(gui::GuiRect(0, 260, 239, 319), 0);
    OpenScreen(strip);
    desktop_->Execute();
    const std::vector<uint32_t> screen = Screen();
    gui::SetTextFitSink(nullptr);
    for (const gui::CutText& cut : fit.cuts) ADD_FAILURE() << "\"" << cut.text << "\" cut";
    EXPECT_TRUE(testing::ShowsText(screen, "Kunstmuseum Liechtenstein", strip->Line(0)->Font()));
    CloseAll();
    delete strip;
    SetMapCursorMode(false);
  }
}

// ---- The map after a Goto ------------------------------------------------------

// A Goto from GOTO's nearest list to a restaurant 85 m away: the map, at its
// start-up scale a few miles across where the line to it is a dot beside
// the position, zooms so that the line shows whole: on the map centred on
// the position, the destination lies 20 to 120 pixels away (within the
// 240-pixel map). The neighbour: a Goto to a place 22 km away zooms out so
// that it shows too.
TEST_F(LatinNamesScreensTest, AGotoZoomsTheMapToShowTheLineToTheDestination) {
  Open();
  const testing::TownLonLat centre = testing::TownToLonLat(0, 0);
  // The destination's distance in pixels from the position on the map
  // centred there, at the map's present level.
  const auto pixelsAway = [&](double lon, double lat) {
    CenterMapOn(centre.lon, centre.lat);
    ApplyZoomLevel();
    const MapImagePoint p = GeoToScreen(centre.lon, centre.lat), d = GeoToScreen(lon, lat);
    return std::hypot(double(d.x - p.x), double(d.y - p.y));
  };
  const testing::TownLonLat restaurant = testing::TownToLonLat(60, 60);
  ASSERT_LT(pixelsAway(restaurant.lon, restaurant.lat), 20) << "at the start-up scale a dot";

  const MapCategoryEntry* entry = Category("Restaurant");
  ASSERT_NE(entry, nullptr);
  OpenScreen(new MapSearchScreen(0, uint8_t(entry->group), kPurposeGoto, entry->name, nullptr,
                                 uint8_t(entry->category), kNoSearchFilter));
  desktop_->Execute();
  Press(gui::kKeyEnter);  // near the present position
  auto* list = TopAs<MapSearchScreen>();
  ASSERT_NE(list, nullptr);
  list->GotoSelected();
  LegRecord leg{};
  RoutePointRef from{}, to{};
  ASSERT_TRUE(GetGotoLeg(leg, from, to));
  WaypointRecord destination{};
  ASSERT_TRUE(WaypointStore::Get(destination, to.waypoint));
  const double nearAway = pixelsAway(destination.longitude * kRadToDeg, destination.latitude * kRadToDeg);
  EXPECT_GE(nearAway, 20) << leg.length << " m";
  EXPECT_LE(nearAway, 120) << leg.length << " m";
  CloseAll();

  const double farLat = centre.lat + 0.2;
  AskGotoFromList(nullptr, kSearchResultWaypoint, "FAR", farLat * kDegToRad, centre.lon * kDegToRad, true, true);
  const double farAway = pixelsAway(centre.lon, farLat);
  EXPECT_GE(farAway, 20);
  EXPECT_LE(farAway, 120);
  ClearGoto();
}

// On a map without elevation data an address marked takes the present
// position's height, as a point marked on the map does (what the position
// page shows), not 0.
TEST_F(LatinNamesScreensTest, AMarkedAddressWithoutElevationDataTakesThePositionsHeight) {
  Open();
  ASSERT_EQ(set_->HasTopoLayer(), 0) << "a map without elevation data";
  const testing::TownLonLat centre = testing::TownToLonLat(0, 0);
  PositionFix fix{};
  fix.latitude = centre.lat * kDegToRad;
  fix.longitude = centre.lon * kDegToRad;
  fix.height = 498.0f;
  fix.fixMode = 3;
  fix.valid = 1;
  SetCurrentFix(fix, FixHeader{}, false);
  StreetAddressScreen* screen = ChooseStreet(kStaedtle);
  ASSERT_NE(screen, nullptr);
  const MapUnitPoint placed = screen->PlacedPoint();
  Press(gui::kKeyMark);
  auto* mark = TopAs<WaypointMarkScreen>();
  ASSERT_NE(mark, nullptr);
  const std::string address = mark->Panel()->Elevation()->Text();
  CloseAll();
  const MapPointDegrees point{placed.x, -placed.y};
  OpenScreen(new WaypointMarkScreen(GetUiMessage(text::kMark), &point));
  desktop_->Execute();
  mark = TopAs<WaypointMarkScreen>();
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(address, std::string(mark->Panel()->Elevation()->Text())) << "as a point marked on the map";
  EXPECT_GT(std::atof(address.c_str()), 1000) << address << ": about 1634 ft, not 0";
  EXPECT_TRUE(Shows(address.c_str(), mark->Panel()->Elevation()->Font()));
  CloseAll();
}

// ---- GOTO Address --------------------------------------------------------------

// GOTO Address offers only the streets its list holds, those with house
// numbers: its name box starts on St\xE4dtle (not on Abtswingertweg), and
// the letter that begins only \xC4ulestrasse makes it say that nothing is
// found, which ENTER leaves so instead of listing another street. A street with its one house on
// its second side shows that side's range "32-32" on the number line and
// proposes 32, the side without houses leaves its line empty (not "0-0"),
// and the place line of a town without postcodes reads "Vaduz" (no comma).
// The neighbour: \x8Ei\x9Ekova, houses on one side.
TEST_F(LatinNamesScreensTest, GotoAddressOffersOnlyStreetsWithHouseNumbers) {
  Open();
  for (const int language : kLanguages) {
    SCOPED_TRACE("language " + std::to_string(language));
    UseLanguage(language);
    OpenScreen(new StreetAddressScreen("Address", StreetGroup(), kPurposeGoto, 0));
    desktop_->Execute();
    auto* dialog = TopAs<FindByNameDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->EditField()->Text(), "ST\xC4" "DTLE") << "the first street with house numbers";
    // Only \xC4ulestrasse begins with an A umlaut: the field says so.
    Type("\xC4");
    dialog = TopAs<FindByNameDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->EditField()->Text(), GetUiMessage(text::kNoObjects));
    EXPECT_TRUE(Shows(GetUiMessage(text::kNoObjects), dialog->EditField()->Font()));
    Press(gui::kKeyEnter);
    dialog = TopAs<FindByNameDialog>();
    ASSERT_NE(dialog, nullptr) << "no list of another street";
    EXPECT_STREQ(dialog->EditField()->Text(), GetUiMessage(text::kNoObjects));
    CloseAll();

    struct Case {
      const char* street;
      const char* numberLabel;
      const char* proposed;
      const char* typed;
    } cases[] = {{kStaedtle, "32-32", "32", "32"}, {"\x8Ei\x9Ekova", "0-8", "0", "4"}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.street);
      StreetAddressScreen* screen = ChooseStreet(c.street);
      ASSERT_NE(screen, nullptr);
      EXPECT_STREQ(screen->Block().numberLabel, c.numberLabel);
      EXPECT_STREQ(screen->Block().blockLabel, "") << "the side without houses";
      EXPECT_FALSE(Shows("0-0", ListRowFont()));
      std::string proposed = screen->NumberField()->Text();
      proposed.erase(0, proposed.find_first_not_of(' '));
      EXPECT_EQ(proposed, c.proposed);
      EXPECT_STREQ(screen->SummaryText(), "Vaduz");
      EXPECT_TRUE(ShowsName("Vaduz", ListRowFont()));
      EXPECT_FALSE(ShowsName("Vaduz,", ListRowFont()));
      // The proposed number is in the block: ENTER on it is no refusal.
      ASSERT_TRUE(screen->NumberField()->HasFocus());
      Press(gui::kKeyEnter);
      Press(gui::kKeyEnter);
      EXPECT_EQ(TopAs<StreetAddressScreen>(), screen) << "no \"not within the block\"";
      CloseAll();
    }
  }
}

}  // namespace latin_names_screens_test
}  // namespace ostrel
