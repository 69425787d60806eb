// The object details screen through the real kit: the details text over
// attribute records of every shape, the buttons by object kind and Goto
// flag, a waypoint's deletion from an active route and its edit, the ESC
// notice heard by the window beneath, and map objects of a real attribute
// database: a point of interest captioned by its subcategory, a road, and
// Save, View and Goto under a datum other than WGS 84 (checked against
// PROJ's cs2cs).
#include "screens/common/screen_messages.h"
#include "screens/waypoints/details/object_details_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "geodesy/datums/datum_table.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/search/attribute_code_table.h"
#include "mapdb/search/name_records.h"
#include "mapview/view/map_set.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_button.h"
#include "mapview/screen/map_highlight.h"
#include "screens/waypoints/details/map_position_screen.h"
#include "mapview/screen/map_update.h"
#include "screens/waypoints/edit/waypoint_edit_screen.h"
#include "screens/waypoints/edit/waypoint_mark_screen.h"
#include "mapdb/search/map_object.h"
#include "tests/mapview/view/map_search_fixture.h"
#include "tests/screens/waypoints/waypoint_fixture.h"
#include "ui/base/program_messages.h"
#include "ui/widgets/text_panel.h"

namespace ostrel {
namespace {

using mapwrite::IntPoint;
using testing::kDatumNad27;
using testing::kDeg;
using mapwrite::PlacedObject;
using testing::TapNo;
using testing::TapYes;

// ---- The details text ------------------------------------------------------

struct FakeAttribute {
  // FakeRecord copies this label into its descriptor and also returns it whole as a field label.
  std::string label;  // descriptors: the label (kind 1 field, 2 heading)
  uint8_t kind = 1;
  // Borrowed pointer: the record does not copy the characters, so the string behind it must
  // outlive the record. Null stands for no value, as on the heading rows.
  const char* value = nullptr;
};

// An attribute record held in memory behind the DetailsRecord interface, so BuildDetailsText can
// be tried on chosen labels, kinds and values without opening a map database. The two flags given
// to the constructor choose which layout the text builder sees.
class FakeRecord : public DetailsRecord {
 public:
  // Builds one descriptor for each attribute, at the same index, so both vectors have the same
  // length and the bounds checks in the accessors agree.
  FakeRecord(bool cursor, uint16_t address, std::vector<FakeAttribute> attributes)
      : cursor_(cursor), address_(address), attributes_(std::move(attributes)) {
    descriptors_.resize(attributes_.size());
    for (size_t n = 0; n < attributes_.size(); ++n) {
      // Copies at most kPresenceOffset bytes, so a long label cannot run into the kind byte that
      // is written there next.
      std::memcpy(descriptors_[n].bytes, attributes_[n].label.data(),
                  std::min(attributes_[n].label.size(), PartDescriptor::kPresenceOffset));
      descriptors_[n].bytes[PartDescriptor::kPresenceOffset] = attributes_[n].kind;
    }
  }
  bool HasSearchCursor() const override { return cursor_; }
  uint16_t AddressFieldIndex() const override { return address_; }
  uint32_t AttributeCount() const override { return uint32_t(attributes_.size()); }
  // Null past the end, but also for an attribute whose value is null; a caller tells the two apart
  // by AttributeCount.
  const char* AttributeText(uint32_t n) const override { return n < attributes_.size() ? attributes_[n].value : nullptr; }
  // Points into this record's own vector, so the result is good only while the record lives. Past
  // the last attribute it is null, which is how a walk over the fields finds its end.
  const PartDescriptor* AttributeDescriptor(uint32_t n) const override {
    return n < descriptors_.size() ? &descriptors_[n] : nullptr;
  }
  // The label in full, while the descriptor holds at most kPresenceOffset bytes of it.
  const char* FieldLabel(uint32_t n) const override {
    return n < attributes_.size() ? attributes_[n].label.c_str() : nullptr;
  }
  // Values read as fields and values read as attributes come from the same place, so a case needs
  // to state each value once.
  const char* FieldValue(uint32_t n) const override { return AttributeText(n); }

 private:
  bool cursor_;
  uint16_t address_;
  std::vector<FakeAttribute> attributes_;
  std::vector<PartDescriptor> descriptors_;
};

// The address index given to records without an address field; the cases that do have one pass 1.
constexpr uint16_t kNone = 0xFFFF;
// The heading mark as a string, so it can be joined into the expected texts directly before the
// heading's words.
const std::string kH = std::string(1, TextPanel::kHeadingUnderlined);

// Runs one record of each layout through BuildDetailsText and compares the whole text, so order,
// line ends and trailing blanks count too.
TEST(DetailsTextTest, EveryShapeOfRecord) {
  AttributeCodeTable& codes = MapAttributeCodes();
  // A code picks the text at code minus lowest: 10 gives Motorway, 11 gives X and 12 gives Track.
  // The cases then use 9 and 13 as the nearest codes outside the range, and 11 for a text too
  // short to be shown.
  codes.lowest = 10;
  codes.highest = 12;
  codes.texts = {"Motorway", "X", "Track"};
  // In the first case the name attribute is passed over and the @ signs are dropped from Contact.
  // Hours vanishes because its one field holds just a carriage return, while Services stays
  // because ATM has a value. With two attributes the population comes first and the code second;
  // with four the order is zip, city and the two block ends, and a zip of 0 or 1 gives no line.
  struct Case {
    const char* what;
    uint8_t type;
    FakeRecord record;
    std::string expected;
  } cases[] = {
      {"point of interest: a heading only before a field that has a value, x and X blank, NONAME without label",
       kDetailsPointOfInterest,
       FakeRecord(true, kNone,
                  {{"name", 1, "n/a"},
                   {"C@onta@ct", kAttributeKindHeading, nullptr},
                   {"Phone", 1, "555-1234"},
                   {"Fax", 1, ""},
                   {"Hours", kAttributeKindHeading, nullptr},
                   {"Open", 1, "\r"},
                   {"Services", kAttributeKindHeading, nullptr},
                   {"ATM", 1, "x"},
                   {"Wash", 1, "X"},
                   {"NONAME", 1, "Free parking"}}),
       "DINER LONG NAME\r\n" + kH + "Contact\r\nPhone:  555-1234\r\n" + kH + "Services\r\nATM \r\nWash \r\nFree parking\r\n"},
      {"point of interest with fewer than 3 attributes: the name alone", kDetailsPointOfInterest,
       FakeRecord(true, kNone, {{"name", 1, "a"}, {"Phone", 1, "1"}}), "DINER LONG NAME\r\n"},
      {"point of interest: a null descriptor ends the fields", kDetailsPointOfInterest,
       FakeRecord(true, kNone, {{"name", 1, "a"}, {"Phone", 1, "1"}, {"Hours", 1, "9-5"}}),
       "DINER LONG NAME\r\nPhone:  1\r\nHours:  9-5\r\n"},
      {"one coded attribute inside the range", 11, FakeRecord(false, kNone, {{"", 1, "10"}}),
       "DINER LONG NAME\r\nMotorway\r\n"},
      {"a code whose text is one character", 11, FakeRecord(false, kNone, {{"", 1, "11"}}), "DINER LONG NAME\r\n"},
      {"a code outside the range", 11, FakeRecord(false, kNone, {{"", 1, "13"}}), "DINER LONG NAME\r\n"},
      {"two attributes: the code and the population", 11, FakeRecord(false, kNone, {{"", 1, "5400"}, {"", 1, "12"}}),
       "DINER LONG NAME\r\nTrack\r\nPop: 5400\r\n"},
      {"no population", 11, FakeRecord(false, kNone, {{"", 1, "0"}, {"", 1, "9"}}), "DINER LONG NAME\r\n"},
      {"four attributes: block larger first, city, zip", 13,
       FakeRecord(false, kNone, {{"", 1, "62701"}, {"", 1, "Springfield"}, {"", 1, "100"}, {"", 1, "98"}}),
       "DINER LONG NAME\r\nBlock: 98 To 100\r\nCity: Springfield\r\nZip: 62701\r\n"},
      {"block numbers past 2^31, the same on a 32-bit build", 13,
       FakeRecord(false, kNone, {{"", 1, "0"}, {"", 1, ""}, {"", 1, "3000000002"}, {"", 1, "3000000000"}}),
       "DINER LONG NAME\r\nBlock: 3000000000 To 3000000002\r\n"},
      {"equal block numbers, no city, zip 1", 13,
       FakeRecord(false, kNone, {{"", 1, "1"}, {"", 1, ""}, {"", 1, "100"}, {"", 1, "100"}}), "DINER LONG NAME\r\n"},
      {"a block that is no number", 13,
       FakeRecord(false, kNone, {{"", 1, "0"}, {"", 1, "Elm"}, {"", 1, "A1"}, {"", 1, "100"}}),
       "DINER LONG NAME\r\nCity: Elm\r\n"},
      {"three attributes of a simple table add nothing", 13,
       FakeRecord(false, kNone, {{"", 1, "1"}, {"", 1, "2"}, {"", 1, "3"}}), "DINER LONG NAME\r\n"},
      {"a table with an address field: labels and values", 13,
       FakeRecord(false, 1, {{"Zip", 1, "62701"}, {"Range", 1, ""}, {"", 1, "Oneway"}}),
       "DINER LONG NAME\r\nZip:62701\r\nRange:\r\nOneway\r\n"},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the table below
  // is still reset.
  for (const Case& c : cases) {
    EXPECT_EQ(ObjectDetailsScreen::BuildDetailsText(c.type, nullptr, "DINER LONG NAME", &c.record), c.expected)
        << c.what;
  }
  // The code table is shared by the whole program and codes is a reference to it, so the test's
  // three texts must not stay for later tests.
  codes = AttributeCodeTable{};
}

// A waypoint's text comes from its message alone: trailing blanks are cut, and a message of blanks
// reads the same as a null one. The other kinds have a fallback text of their own.
TEST(DetailsTextTest, EmptyTextsAndWaypointMessages) {
  EXPECT_EQ(ObjectDetailsScreen::BuildDetailsText(kDetailsWaypoint, "UP THE HILL                   ", nullptr, nullptr),
            "UP THE HILL");
  EXPECT_EQ(ObjectDetailsScreen::BuildDetailsText(kDetailsWaypoint, "                              ", nullptr, nullptr),
            "No Messages");
  EXPECT_EQ(ObjectDetailsScreen::BuildDetailsText(kDetailsWaypoint, nullptr, nullptr, nullptr), "No Messages");
  // A record that exists but has neither label nor value must not leave an empty line or a lone
  // colon; it has to read the same as the null record below.
  const FakeRecord empty(false, 1, {{"", 1, ""}});
  EXPECT_EQ(ObjectDetailsScreen::BuildDetailsText(13, nullptr, "", &empty), "No Additional information");
  EXPECT_EQ(ObjectDetailsScreen::BuildDetailsText(13, nullptr, "", nullptr), "No Additional information");
}

// Checks the two limits on a long text, the cut of each value and the size of the whole, first
// with single-byte and then with double-byte characters.
TEST(DetailsTextTest, ALongRecordStaysWithinItsBytesAndCharacters) {
  // 40 fields of 94 characters and more: far beyond the text's bytes.
  const std::string value(120, 'v');
  // Each line comes to 102 bytes: 6 for the label and colon, 94 of the value and 2 for the line
  // end. Forty of them make 4080 bytes.
  std::vector<FakeAttribute> fields(40, {"Label", 1, value.c_str()});
  const FakeRecord record(false, 1, fields);
  const std::string text = ObjectDetailsScreen::BuildDetailsText(13, nullptr, "ROAD", &record);
  EXPECT_LT(text.size(), kDetailsTextBytes);
  // The slack of 110 is a little more than one 102-byte line, so the text may stop short by the
  // line that no longer fits, but not by two.
  EXPECT_GT(text.size(), kDetailsTextBytes - 110) << "filled up to its end";
  // The label and line end separate the values, so a run of 95 could come only from one value cut
  // too late.
  EXPECT_EQ(text.find(std::string(95, 'v')), std::string::npos) << "values cut at 94 characters";

  // A double-byte character at the cut is left out whole.
  std::string twoByte;
  // Sixty pairs make 120 bytes, past the cut at 94. The two bytes of a pair differ, so the check
  // below can tell a first half from a second.
  for (int k = 0; k < 60; ++k) twoByte += "\x82\xA0";
  std::vector<FakeAttribute> wide(40, {"", 1, twoByte.c_str()});
  const FakeRecord wideRecord(false, 1, wide);
  const std::string cut = ObjectDetailsScreen::BuildDetailsText(13, nullptr, "R", &wideRecord);
  // Counts the first halves so that the pair check below cannot pass just because the text holds
  // no such characters.
  size_t lead = 0;
  for (size_t i = 0; i < cut.size(); ++i)
    if (uint8_t(cut[i]) == 0x82) ++lead;
  for (size_t i = 0; i + 1 < cut.size(); ++i) {
    if (uint8_t(cut[i]) == 0x82) {
      // Were a pair split before a line end, the byte after 0x82 would be a carriage return
      // instead of 0xA0.
      EXPECT_EQ(uint8_t(cut[i + 1]), 0xA0) << "no half character at " << i;
    }
  }
  EXPECT_GT(lead, 0u);
}

// ---- Waypoints ---------------------------------------------------------------

class ObjectDetailsTest : public testing::WaypointScreenTest {
 protected:
  // The recorder goes on the desktop before any screen, so it lies beneath whatever a test opens.
  // Tests use it to see that a screen has closed and which notices it sent.
  ObjectDetailsTest() {
    beneath_ = new testing::StoredRecorder("Results");
    desktop_->Add(beneath_, true);
  }
  // Settings outlive the fixture, so the datum goes back to 0 for the next test.
  ~ObjectDetailsTest() override { WriteSetting(setting::PrimaryDatum, int16_t{0}); }
  // The loop must run before the screen is looked up. The result is null if some other window
  // ended up on top, so tests that use it check it or rely on the screen having opened.
  ObjectDetailsScreen* OpenWaypoint(int slot, uint8_t gotoFlag) {
    desktop_->Add(new ObjectDetailsScreen("User Waypoint", slot, 0, 0, gotoFlag, 0), true);
    RunLoop();
    return TopAs<ObjectDetailsScreen>();
  }
  // The captions of the screen's text buttons from left to right, whatever order their ids have.
  // An id that is absent, or belongs to another kind of widget, is passed over, so the result
  // shows exactly which buttons of the id range were made.
  std::vector<std::string> Buttons(const gui::GuiWidget* screen) const {
    std::vector<std::pair<int, std::string>> found;
    for (uint16_t id = kDetailsSaveId; id <= kDetailsGotoId; ++id)
      if (auto* b = dynamic_cast<gui::GuiTextButton*>(screen->Find(id))) found.push_back({b->Rect().left, b->Text()});
    // Pairs sort by the left edge first; the caption decides only between equal edges.
    std::sort(found.begin(), found.end());
    std::vector<std::string> texts;
    for (const auto& f : found) texts.push_back(f.second);
    return texts;
  }
  // Queues a tap on the middle of a button of the top window. The caller must run the loop or play
  // the answers afterwards for it to take effect. The ASSERT leaves only this function, so a
  // missing button fails the test without stopping it.
  void Click(uint16_t id) {
    gui::GuiWidget* button = desktop_->TopWindow()->Find(id);
    ASSERT_NE(button, nullptr);
    const gui::GuiRect r = button->Rect();
    PushTap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  testing::StoredRecorder* beneath_;
};

TEST_F(ObjectDetailsTest, AWaypointShowsItsNamePositionAndMessage) {
  const int slot = AddWaypoint("CABIN", 46.5, 8.0);
  ASSERT_EQ(WaypointMessageStore::Set(slot, "UP THE HILL"), 1);
  ObjectDetailsScreen* details = OpenWaypoint(slot, 1);
  ASSERT_NE(details, nullptr);
  EXPECT_TRUE(Shows("User Waypoint"));
  EXPECT_TRUE(Shows("CABIN"));
  EXPECT_EQ(details->DetailsText(), "UP THE HILL");
  // 46.5 degrees is 46 degrees and 30.000 minutes; the longitude of 8.0 shows its degrees with
  // three digits, as 008.
  EXPECT_TRUE(Shows("30.000")) << "the position in the primary format";
  EXPECT_TRUE(Shows("008"));
  EXPECT_EQ(Buttons(details), (std::vector<std::string>{"Edit", "Goto", "Del"}));
  EXPECT_FALSE(details->SearchingShown()) << "no searching popup for a waypoint";

  // The first screen has to be gone before the second opens, or both would lie on the desktop. The
  // second waypoint has no message and opens with the Goto flag at 0, which swaps Edit, Goto and
  // Del for Save and View.
  details->Destroy();
  RunLoop();
  const int bare = AddWaypoint("BARE", 1, 1);
  details = OpenWaypoint(bare, 0);
  EXPECT_EQ(details->DetailsText(), "No Messages");
  EXPECT_EQ(Buttons(details), (std::vector<std::string>{"Save", "View"}));
}

TEST_F(ObjectDetailsTest, EscTellsTheWindowBeneathOnceTheScreenIsGone) {
  const int slot = AddWaypoint("CABIN", 46.5, 8.0);
  OpenWaypoint(slot, 1);
  PushKey(gui::kKeyEsc);
  RunLoop();
  EXPECT_EQ(desktop_->TopWindow(), beneath_);
  // Comparing the whole list checks that the notice came exactly once and that no other came with
  // it.
  EXPECT_EQ(beneath_->notices, std::vector<int>{27});
}

// The middle waypoint of three is deleted, first answering No and then Yes, so the same open
// screen shows both that a refusal changes nothing and that consent also ends the navigation.
TEST_F(ObjectDetailsTest, DeletingAWaypointOfTheActiveRouteStopsTheRoute) {
  const int a = AddWaypoint("A", 46.0, 7.0), b = AddWaypoint("B", 46.1, 7.1), c = AddWaypoint("C", 46.2, 7.2);
  ASSERT_TRUE(AddRoute(0, {a, b, c}));
  ActivateRoute(0);
  int active = -1;
  ASSERT_TRUE(GetActiveRoute(active));

  OpenWaypoint(b, 1);
  Click(kDetailsDeleteId);
  Play({testing::Note("B"), TapNo()});
  EXPECT_TRUE(Noted("B")) << "the question names the waypoint";
  EXPECT_NE(Stored(b).status, 0) << "No keeps it";
  EXPECT_TRUE(GetActiveRoute(active));

  // Click looks for the button on the top window, so this second press also depends on No having
  // returned to the details screen.
  Click(kDetailsDeleteId);
  Play({TapYes()});
  EXPECT_EQ(Stored(b).status, 0);
  EXPECT_FALSE(GetActiveRoute(active)) << "route navigation stopped";
  const RouteRecord& route = GetRouteRecords()[0];
  // A route of legCount legs has one point more than legs, hence the inclusive bound; kRoutePoints
  // keeps the index inside the array when the route is full.
  for (int p = 0; p <= route.legCount && p < kRoutePoints; ++p) EXPECT_NE(route.points[p].waypoint, b);
  EXPECT_EQ(desktop_->TopWindow(), beneath_) << "a completed deletion closes the screen";
}

// The target is in no stored route here, so IsInRoute is true through the Goto alone. Deletion has
// to end the Goto as well as free the slot, and the test finishing at all shows that it does not
// go round for ever.
TEST_F(ObjectDetailsTest, DeletingTheGotoTargetEndsTheGotoAndDoesNotLoop) {
  const int w = AddWaypoint("TARGET", 46.0, 7.0);
  SetFix(45.9, 7.0, 100, 3, true);
  ASSERT_EQ(StartGoto(w), 1);
  ASSERT_EQ(GetDestinationWaypoint(), w);
  ASSERT_TRUE(WaypointStore::IsInRoute(w)) << "the Goto bit keeps it in a route for the store";
  OpenWaypoint(w, 1);
  Click(kDetailsDeleteId);
  Play({TapYes()});
  EXPECT_EQ(Stored(w).status, 0);
  EXPECT_EQ(GetDestinationWaypoint(), -1);
}

TEST_F(ObjectDetailsTest, EditReplacesTheScreenWithTheEditScreenWithoutView) {
  const int slot = AddWaypoint("CABIN", 46.5, 8.0);
  OpenWaypoint(slot, 1);
  Click(kDetailsEditId);
  RunLoop();
  auto* edit = TopAs<WaypointEditScreen>();
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(Shows("Edit WPT"));
  EXPECT_FALSE(Shows("View"));
  // Windows lists the top window first: the edit screen and the recorder, with no details screen
  // between them.
  ASSERT_EQ(Windows().size(), 2u) << "the details screen is gone";
  EXPECT_EQ(Windows()[1], beneath_);
}

TEST_F(ObjectDetailsTest, UpAndDownScrollTheDetails) {
  const int slot = AddWaypoint("CABIN", 46.5, 8.0);
  ObjectDetailsScreen* details = OpenWaypoint(slot, 1);
  auto* panel = dynamic_cast<TextPanel*>(details->Find(kDetailsTextId));
  ASSERT_NE(panel, nullptr);
  // Fifteen lines are put straight into the panel, past the waypoint's own message, so that there
  // is something to scroll. One key press moves the text by one line.
  panel->SetText("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n14\r\n15");
  PushKey(gui::kKeyDown);
  RunLoop();
  EXPECT_EQ(panel->TopLine(), 1);
  PushKey(gui::kKeyUp);
  RunLoop();
  EXPECT_EQ(panel->TopLine(), 0);
  EXPECT_EQ(TopAs<ObjectDetailsScreen>(), details) << "the keys do not move the focus off the screen";
}

// ---- Map objects of an attribute database -------------------------------------

class MapObjectDetailsTest : public testing::MapSetSearchFixture {
 protected:
  // The body runs while kit_ and set_ still exist, so the set is released before either member is
  // destroyed.
  ~MapObjectDetailsTest() override {
    WriteSetting(setting::PrimaryDatum, int16_t{0});
    ReleaseSet(set_);
  }
  // Each test calls this before OpenObject, because the object's record is looked up in the
  // current map set.
  void MakeSet() { OpenAsCurrentSet(set_); }
  // Opens the details of one object as a search result would. Map units have y growing southwards,
  // so the latitude is minus y, and kDeg turns degrees into radians. The reference names the
  // object by layer, node and slot. The returned pointer is the new screen itself, without a check
  // that it is on top.
  ObjectDetailsScreen* OpenObject(uint8_t group, uint32_t nameId, IntPoint at, uint16_t layer,
                                  const PlacedObject& object, uint8_t type, uint8_t gotoFlag) {
    const MapUnitPoint p = ToMap(at);
    const uint32_t reference[3] = {layer, object.node, object.slot};
    ObjectDetailsScreen* screen = ObjectDetailsScreen::ObjectDetailsScreenForResult(
        "Detail Info", nameId, group, -p.y * kDeg, p.x * kDeg, gotoFlag, reference, type, 0, 0);
    kit_.desktop_->Add(screen, true);
    kit_.RunLoop();
    return screen;
  }

  testing::WaypointKit kit_;
  MapSet set_;
};

TEST_F(MapObjectDetailsTest, APointOfInterestIsCaptionedByItsSubcategoryAndKeepsItsPlaceInAnotherDatum) {
  MakeSet();
  WriteSetting(setting::PrimaryDatum, int16_t{kDatumNad27});
  // The diner is the table's second record.
  ObjectDetailsScreen* details = OpenObject(uint8_t(poiConfig_), 2, kDiner, kFoodLayer, diner_, 16, 1);
  ASSERT_TRUE(details->RecordFound());
  EXPECT_FALSE(details->SearchingShown()) << "the searching popup went with the first focus";
  // This fixture puts no recorder on the desktop, so the one window is the details screen and the
  // popup is really gone.
  EXPECT_EQ(kit_.Windows().size(), 1u);
  EXPECT_TRUE(kit_.Shows("FOOD")) << "the subcategory as the caption";
  EXPECT_TRUE(kit_.Shows("DINER"));
  // Searching backwards from position 0 can match only at the start, so this asks that the text
  // begin with the name line.
  EXPECT_EQ(details->DetailsText().rfind("DINER\r\n", 0), 0u) << details->DetailsText();

  const MapUnitPoint p = ToMap(kDiner);
  // The WGS 84 position in radians, kept for the check of the stored Goto waypoint at the end.
  const double lat = -p.y * kDeg, lon = p.x * kDeg;
  // The helper takes longitude before latitude, in degrees, but gives back latitude first, in
  // radians.
  const auto [nadLat, nadLon] = testing::Cs2csToDatum(kDatumNad27, p.x, -p.y);
  // A tolerance of 1e-9 radians is about 6 mm on the ground.
  EXPECT_NEAR(details->ShownLatitude(), nadLat, 1e-9) << "shown in the primary datum as cs2cs gives it";
  EXPECT_NEAR(details->ShownLongitude(), nadLon, 1e-9);

  // Save: the mark screen's record in NAD27 terms, the stored point at the
  // object's WGS 84 position.
  const gui::GuiRect save = details->Find(kDetailsSaveId)->Rect();
  kit_.PushTap((save.left + save.right) / 2, (save.top + save.bottom) / 2);
  kit_.RunLoop();
  auto* mark = kit_.TopAs<WaypointMarkScreen>();
  ASSERT_NE(mark, nullptr);
  EXPECT_NEAR(mark->Record().position.latitude, nadLat, 1e-9);
  EXPECT_NEAR(mark->Record().position.longitude, nadLon, 1e-9);
  // Closes whatever Save left above the details screen, one window per turn, since the top window
  // changes once the loop has run. The count keeps the last window from being destroyed if the
  // details screen should not be found.
  while (kit_.desktop_->TopWindow() != details && kit_.Windows().size() > 1) {
    kit_.desktop_->TopWindow()->Destroy();
    kit_.RunLoop();
  }

  // Goto: waypoint 1003 at the WGS 84 point.
  testing::WaypointKit::SetFix(47.0, 10.0, 100, 3, true);
  ASSERT_EQ(kit_.TopAs<ObjectDetailsScreen>(), details);
  auto* go = details->Find(kDetailsGotoId);
  ASSERT_NE(go, nullptr);
  const gui::GuiRect r = go->Rect();
  kit_.PushTap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  kit_.Play({TapYes()});
  WaypointRecord stored{};
  ASSERT_EQ(WaypointStore::Get(stored, kSearchResultWaypoint), 1);
  EXPECT_NEAR(stored.latitude, lat, 1e-8);
  EXPECT_NEAR(stored.longitude, lon, 1e-8);
  EXPECT_EQ(GetDestinationWaypoint(), kSearchResultWaypoint);
  // From here on the details pointer must not be used, because the screen is gone.
  EXPECT_EQ(kit_.TopAs<ObjectDetailsScreen>(), nullptr) << "a started Goto closes the screen";
  // The destination is not part of the fixture, so it would otherwise still be set for the next
  // test.
  ClearGoto();
}

TEST_F(MapObjectDetailsTest, ViewCentresTheMapPositionScreenOnTheWgs84Point) {
  MakeSet();
  WriteSetting(setting::PrimaryDatum, int16_t{kDatumNad27});
  ObjectDetailsScreen* details = OpenObject(uint8_t(poiConfig_), 2, kDiner, kFoodLayer, diner_, 16, 0);
  ASSERT_TRUE(details->RecordFound());
  EXPECT_TRUE(kit_.Shows("Detail Info")) << "without the Goto flag the caption stays";
  // The View button exists here because the screen was opened with the Goto flag at 0.
  gui::GuiWidget* view = details->Find(kDetailsViewId);
  ASSERT_NE(view, nullptr);
  const gui::GuiRect r = view->Rect();
  kit_.PushTap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  kit_.RunLoop();
  auto* map = kit_.TopAs<MapPositionScreen>();
  ASSERT_NE(map, nullptr);
  const MapUnitPoint p = ToMap(kDiner);
  EXPECT_EQ(map->Title(), "DINER");
  // The map screen works with float radians, so the expected value is narrowed the same way before
  // comparing. It is the unconverted position, although the primary datum is NAD27.
  EXPECT_FLOAT_EQ(map->Latitude(), float(-p.y * kDeg));
  EXPECT_FLOAT_EQ(map->Longitude(), float(p.x * kDeg));
  EXPECT_EQ(map->CursorOrigin(), 1);
  map->Destroy();
  kit_.RunLoop();
  // The flag is shared with the map position screen's other users, so closing the screen must
  // bring it back to 0.
  EXPECT_EQ(MarkScreenOpen(), 0);
}

TEST_F(MapObjectDetailsTest, ARoadIsHighlightedWhileItsDetailsAreOpen) {
  MakeSet();
  ObjectDetailsScreen* details = OpenObject(uint8_t(streetConfig_), 2, kStreets[0][0], kStreetLayer, mainStreet_, 13, 1);
  ASSERT_TRUE(details->RecordFound());
  EXPECT_EQ(details->ShortName(), "MAIN ST");
  const HighlightedObject& h = GetHighlightedObject();
  // The highlight keeps node and slot at the same places as the reference passed by OpenObject, at
  // index 1 and 2.
  EXPECT_EQ(h.ids[1], mainStreet_.node);
  EXPECT_EQ(h.ids[2], mainStreet_.slot);
  EXPECT_STREQ(h.name, "MAIN ST");
  EXPECT_EQ(details->RoadProfile(), 0) << "no elevation layer: no profile";
  EXPECT_EQ(details->Find(kDetailsProfileId), nullptr);
  EXPECT_EQ(details->DetailsText(), "MAIN ST\r\n") << "ten attributes of a simple table: the name alone";

  kit_.PushKey(gui::kKeyEsc);
  kit_.RunLoop();
  // The record is fetched again after the screen has closed, and a node of 0xFFFFFFFF means that
  // nothing is highlighted.
  EXPECT_EQ(GetHighlightedObject().ids[1], 0xFFFFFFFFu) << "leaving the screen removes the highlight";
}

TEST_F(MapObjectDetailsTest, ARecordThatIsNotThereShowsOnlyNoObjectsFound) {
  MakeSet();
  // Only node and slot are wrong; the table, name, place and layer are those of the diner. The
  // lookup must therefore fail on the reference and not fall back on the name.
  const PlacedObject nowhere{7777, 9};
  ObjectDetailsScreen* details = OpenObject(uint8_t(poiConfig_), 2, kDiner, kFoodLayer, nowhere, 16, 1);
  EXPECT_FALSE(details->RecordFound());
  EXPECT_TRUE(kit_.Shows("No Objects Found"));
  EXPECT_NE(details->Find(kDetailsNothingFoundId), nullptr);
  // Without a record there is nothing to store, so the notice stands without a Save button.
  EXPECT_EQ(details->Find(kDetailsSaveId), nullptr);
}

}  // namespace
}  // namespace ostrel
