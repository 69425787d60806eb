// The entry readers and the name record list over fixture tables: cities of
// the base map in their one- and two-field forms, streets with number
// ranges on one side and on both sides, a detail table of four attributes,
// and paging through a table in database order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/mapwrite/address_table_writer.h"
#include "desktop/mapwrite/plain_table_writer.h"
#include "desktop/mapwrite/record_stream_writer.h"
#include "frame/window/main_window.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/config/mapset/state_list.h"
#include "mapdb/db/db_engine.h"
#include "mapdb/search/attribute_table.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/core/gui_scroll_bar.h"
#include "screens/waypoints/search/name_record_list.h"
#include "screens/waypoints/search/record_cursor.h"
#include "tests/mapdb/search/attribute_db_fixture.h"
#include "tests/ui/ui_test_kit.h"

namespace ostrel {
namespace {

using mapwrite::AddressTableWriter;
using mapwrite::PlainTableWriter;

// Third value of a column description, given for the columns that hold unsigned numbers.
constexpr int16_t kU = PlainTableWriter::kUnsigned;
// Numbering codes for ShortRange, whose other arguments are the first number and the span:
// ShortRange(kEven, 200, 98) reads back as 200 to 298.
constexpr uint32_t kMixed = 2, kEven = 0, kOdd = 1;

// AddRecord takes its fields as strings, so numbers are packed into strings of two or four bytes
// before they are stored.
std::string S16(uint16_t v) { return PlainTableWriter::U16(v); }
std::string L32(uint32_t v) { return PlainTableWriter::U32(v); }

// Tables: 0 cities (state code), 1 cities (population, state code),
// 2 streets with house-number ranges by side (zip field 0, house field 1),
// 3 streets with plain from and to numbers (zip 0, from 1, to 2), 4 a
// detail table of four texts (zip, city, two numbers), 5 a long street
// name list for paging.
class EntryFixture : public testing::AttributeDbFixture {
 protected:
  // Tables get their numbers from the order of the AddPlainTable calls, and later calls such as
  // UseZip(2, 0) refer to those numbers. Moving a table means changing them all, along with the
  // groups the tests ask for.
  EntryFixture() : w_("entry") {
    auto& states = w_.AddPlainTable({{'s', 2, kU}});
    auto& cities = w_.AddPlainTable({{'l', 4}, {'s', 2, kU}});
    auto& streets = w_.AddPlainTable({{'l', 4, kU}, {'l', 4, kU}});
    auto& simple = w_.AddPlainTable({{'l', 4, kU}, {'c', 8}, {'c', 8}});
    auto& detail = w_.AddPlainTable({{'c', 6}, {'c', 64}, {'c', 40}, {'c', 8}});
    auto& paged = w_.AddPlainTable({{'s', 2, kU}});
    AddressTableWriter& zip = w_.AddZipPosition(false);
    // Each returned reference goes into the zip field of a street record, which is how a street
    // gets its city, state and zip code.
    const uint32_t springfield = zip.AddAddress(62701, zip.AddName("Springfield"));
    const uint32_t shelbyville = zip.AddAddress(62702, zip.AddName("Shelbyville"));
    const uint32_t anchorage = zip.AddAddress(99501, zip.AddName("Anchorage"));
    mapwrite::RecordStreamWriter& marine = w_.AddMarinePosition();
    marine.AddField("Range", 0xA400);
    marine.AddField("Address", 0xD400);
    // The record OAK AVE links to. Field 0 holds the ranges of both sides, 200-298 and 201-299;
    // field 1 gives the second side a city of its own, Shelbyville.
    const uint32_t otherCity = marine.AddRecord({{0, mapwrite::Be32(AddressTableWriter::ShortRange(kEven, 200, 98))},
                                                 {0, mapwrite::Be32(AddressTableWriter::ShortRange(kOdd, 201, 98))},
                                                 {1, mapwrite::Be32(shelbyville)}});
    // In table 2, field 0 leads to the zip position, while field 1 is both the house-number field
    // and the link into the marine position. Table 3 gets only the zip link, since its numbers are
    // plain text.
    w_.UseZip(2, 0);
    w_.UseMarine(2, 1);
    w_.UseHouseNumbers(2, 1);
    w_.UseZip(3, 0);

    states.AddRecord("ALBANY", 1, 1, 0, {S16(36)});
    states.AddRecord("NOWHERE", 2, 1, 0, {S16(75)});
    states.AddRecord("ZERO", 3, 1, 0, {S16(0)});
    cities.AddRecord("BOSTON", 4, 1, 0, {L32(617594), S16(25)});
    cities.AddRecord("GHOST TOWN", 5, 1, 0, {L32(0), S16(2)});
    cities.AddRecord("VADUZ", 6, 1, 0, {L32(5000), S16(3)});
    // The range sits in the field itself: 100 with a span of 98 reads back as 100-198.
    streets.AddRecord("ELM ST", 7, 1, 0, {L32(springfield), L32(AddressTableWriter::ShortRange(kMixed, 100, 98))});
    // Here the same field holds a link to a range record, which is needed when the two sides
    // differ.
    streets.AddRecord("OAK AVE", 8, 1, 0, {L32(springfield), L32(AddressTableWriter::RangeLink(otherCity))});
    streets.AddRecord("MAIN ST", 9, 1, 0, {L32(anchorage), L32(AddressTableWriter::ShortRange(kMixed, 10, 80))});
    simple.AddRecord("FIRST AVE", 10, 1, 0, {L32(anchorage), "1200", "1298"});
    // Table 3 stores both ends as text and not as a start with a span.
    simple.AddRecord("SECOND AVE", 11, 1, 0, {L32(springfield), "100000", "100098"});
    detail.AddRecord("HARBOUR RD", 12, 1, 0, {"99501", "Anchorage", "310", "120"});
    detail.AddRecord("LONG RD", 13, 1, 0, {"10001", std::string(30, 'C'), "1000000", "2000000"});
    detail.AddRecord("NO NUMBER RD", 14, 1, 0, {"123456", "Juneau", "0", "12"});
    detail.AddRecord("WIDE RD", 15, 1, 0, {"99501", std::string(60, 'W'), std::string(40, '7'), "1"});
    // The names are added in alphabetical order, so database order and the index i agree.
    for (int i = 0; i < kPagedRecords; ++i) paged.AddRecord(PagedName(i), 100 + i, 1, 0, {S16(0)});
    w_.AddSimpleAddress(3, 2, 3);  // text numbers: zip code and city come first
    AddDatabase(w_);
    // Layer 60 + t and name table t both refer to table t, so a test's group number is also the
    // table number.
    for (uint16_t t = 0; t < 6; ++t) AddLayer(uint16_t(60 + t), t, 0);
    for (uint16_t t = 0; t < 6; ++t) AddNameTable(t, 0, {t});
    tables_[2].AddressInfo = 1;
    tables_[3].AddressInfo = 1;
    tables_[4].MapIndex = 1;
    tables_[5].MapIndex = 1;
    // A constructor cannot use gtest's ASSERT macros, so a failed build is reported and the tests
    // still run.
    EXPECT_TRUE(Build());
    stateList_.SetBuiltIn();
  }

  static constexpr int kPagedRecords = 30;
  // i = 0 gives "STREET A0", 14 gives "STREET B4" and 29 gives "STREET C9".
  static std::string PagedName(int i) { return "STREET " + std::string(1, char('A' + i / 10)) + std::to_string(i % 10); }

  // The current record belongs to the engine and not to the cursor: a new cursor for the same
  // group sees where the last one left it, which KeysMoveTheSelectionAndReachTheParent relies on.
  RecordCursor Cursor(uint8_t group) {
    return RecordCursor::ForGroup(database_.get(), tables_.data(), tableCount_, group, &stateList_);
  }
  // Makes the record of a name current (a record scan of its type there).
  void MakeCurrent(const RecordCursor& cursor, const std::string& name) {
    // PositionCursorByName returns true on success, the opposite of FindRecordByName below.
    ASSERT_TRUE(PositionCursorByName(cursor, name, 2, 1)) << name;
  }
  // The name of the engine's current record.
  std::string CurrentName(const RecordCursor& cursor) {
    // Only reads the current record, so it can be called between steps to see where the list or a
    // reader left the engine.
    EntryReference ref;
    if (!ReadCurrentReference(cursor, ref)) return "(none)";
    char name[kEntryTextChars + 1];
    ReadEntryName(cursor, ref.name, name, 0);
    return name;
  }

  mapwrite::AttributeDbWriter w_;
  StateList stateList_;
};

// Each case aims at one rule of the suffix: which parts are shown, in what order, and which are
// dropped once the text gets too long.
TEST_F(EntryFixture, RowsOfCitiesStreetsAndDetailTables) {
  struct Case {
    uint8_t group;
    const char* name;
    std::string suffix;
  } cases[] = {
      {0, "ALBANY", ", NY"},
      {0, "NOWHERE", ""},  // a state code outside the list
      {0, "ZERO", ""},
      {1, "BOSTON", ", MA, pop 617594"},
      {1, "GHOST TOWN", ", AK"},  // population 0: no population part
      {1, "VADUZ", ", pop 5000"},  // code 3 names no state
      {2, "ELM ST", ", Springfield, 100-198"},  // side B of the same city and numbers
      // Side B of another city: its range no longer fits in 42 characters.
      {2, "OAK AVE", ", Springfield, Shelbyville, 200-298"},
      {2, "MAIN ST", ", Anchorage, 10-90"},
      {3, "FIRST AVE", ", Anchorage, 1200-1298"},  // one side only
      {4, "HARBOUR RD", ", Anchorage, 120-310"},  // numbers in ascending order
      // A city of 30 characters leaves no room for the numbers.
      {4, "LONG RD", ", " + std::string(30, 'C')},
      {4, "NO NUMBER RD", ", Juneau"},  // "0" is no number
      {4, "WIDE RD", ", " + std::string(40, 'W')},  // a city longer than the field is cut
  };
  for (const Case& c : cases) {
    const RecordCursor cursor = Cursor(c.group);
    // The formatter works on the engine's current record and takes no name, so the record is made
    // current first.
    MakeCurrent(cursor, c.name);
    EntryReference ref;
    char name[kEntryTextChars + 1], suffix[kEntryTextChars + 1], city[kEntryTextChars + 1];
    ASSERT_TRUE(FormatEntryRow(cursor, ref, name, suffix, city)) << c.name;
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(suffix, c.suffix) << c.name;
    // The limit is 42 characters. OAK AVE's two cities and first range take 35, and a second range
    // of 9 would make 44. LONG RD's city takes 32, and its numbers would add 17. WIDE RD's city is
    // cut to 40, which fills the 42 exactly with the comma and blank.
    EXPECT_LE(std::strlen(suffix), kEntryTextChars);
    EXPECT_STREQ(city, "") << "no city line outside address list mode";
    // A list formats many rows in a run, so reading the linked records must not leave the engine
    // somewhere else.
    EXPECT_EQ(CurrentName(cursor), c.name) << "the current record is kept";
    EXPECT_NE(ref.address, 0u);
  }
}

TEST_F(EntryFixture, CityLinesInAddressListMode) {
  // The mode is shared state outside the fixture. It is set back to 0 at the end, because
  // RowsOfCitiesStreetsAndDetailTables expects an empty city line.
  AddressListMode() = 1;
  struct Case {
    uint8_t group;
    const char* name;
    const char* city;
  } cases[] = {
      {2, "OAK AVE", "Springfield, Shelbyville"},
      {2, "ELM ST", "Springfield"},
      {4, "HARBOUR RD", "Anchorage"},
      {1, "BOSTON", ""},
  };
  for (const Case& c : cases) {
    const RecordCursor cursor = Cursor(c.group);
    MakeCurrent(cursor, c.name);
    EntryReference ref;
    char name[kEntryTextChars + 1], suffix[kEntryTextChars + 1], city[kEntryTextChars + 1];
    ASSERT_TRUE(FormatEntryRow(cursor, ref, name, suffix, city));
    EXPECT_STREQ(city, c.city) << c.name;
  }
  AddressListMode() = 0;
}

// Unlike the row text, the address keeps the stored order and values: HARBOUR RD gives 310 and 120
// here but 120-310 in its row, and the "0" of NO NUMBER RD is passed on.
TEST_F(EntryFixture, AddressesOfStreetsAndDetailRecords) {
  struct Side {
    const char *city, *state, *zip, *first, *second;
  };
  // Named strings, because the cases keep only pointers to their characters and these have to stay
  // valid through the loop.
  const std::string wideCity(41, 'W'), wideNumber(31, '7');
  struct Case {
    uint8_t group;
    const char* name;
    bool ok;
    uint16_t secondSide;
    Side a, b;
  } cases[] = {
      {2, "OAK AVE", true, 1, {"Springfield", "IL", "62701", "200", "298"}, {"Shelbyville", "IL", "62702", "201", "299"}},
      {2, "MAIN ST", true, 1, {"Anchorage", "AK", "99501", "10", "90"}, {"Anchorage", "AK", "99501", "10", "90"}},
      {3, "FIRST AVE", true, 0, {"Anchorage", "AK", "99501", "1200", "1298"}, {"", "", "", "", ""}},
      {4, "HARBOUR RD", true, 0, {"Anchorage", "AK", "99501", "310", "120"}, {"", "", "", "", ""}},
      // A zip code of six characters gives neither zip nor state.
      {4, "NO NUMBER RD", true, 0, {"Juneau", "", "", "0", "12"}, {"", "", "", "", ""}},
      // Texts longer than their fields are cut: city 41, numbers 31.
      {4, "WIDE RD", true, 0, {wideCity.c_str(), "AK", "99501", wideNumber.c_str(), "1"},
       {"", "", "", "", ""}},
      {1, "BOSTON", false, 0, {"", "", "", "", ""}, {"", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    const RecordCursor cursor = Cursor(c.group);
    MakeCurrent(cursor, c.name);
    char street[kEntryTextChars + 1];
    AddressSideTexts a, b;
    // Neither 0 nor 1, so the check below fails if the reader leaves the value unset. BOSTON
    // expects 0 even though the call returns false.
    uint16_t second = 9;
    EntryReference ref;
    ASSERT_EQ(ReadEntryAddress(cursor, street, a, b, second, ref), c.ok) << c.name;
    EXPECT_STREQ(street, c.name);
    EXPECT_EQ(second, c.secondSide) << c.name;
    // Packing both sides into arrays lets one loop compare them. For a street with a single side,
    // the second must come back as empty strings and not unset.
    const Side got[2] = {{a.city, a.state, a.zip, a.first, a.second}, {b.city, b.state, b.zip, b.first, b.second}};
    const Side want[2] = {c.a, c.b};
    for (int s = 0; s < 2; ++s) {
      EXPECT_STREQ(got[s].city, want[s].city) << c.name << " side " << s;
      EXPECT_STREQ(got[s].state, want[s].state) << c.name << " side " << s;
      EXPECT_STREQ(got[s].zip, want[s].zip) << c.name << " side " << s;
      EXPECT_STREQ(got[s].first, want[s].first) << c.name << " side " << s;
      EXPECT_STREQ(got[s].second, want[s].second) << c.name << " side " << s;
    }
    EXPECT_EQ(CurrentName(cursor), c.name);
  }
}

TEST_F(EntryFixture, FindingByInitialAndByName) {
  const RecordCursor cursor = Cursor(5);
  // The result is false when a name was found and true when none was. The last argument is the
  // direction, 1 forward and -1 backward.
  EXPECT_FALSE(FindRecordByName(cursor, "STREET B4", 2, 1));
  EXPECT_EQ(CurrentName(cursor), "STREET B4");
  // No record is called just "STREET C"; the search stops at the first name that begins with it,
  // C0.
  EXPECT_FALSE(FindRecordByName(cursor, "street c", 2, 1)) << "case folded";
  EXPECT_EQ(CurrentName(cursor), "STREET C0");
  EXPECT_FALSE(FindRecordByName(cursor, "S", 0, 1));
  EXPECT_EQ(CurrentName(cursor), "STREET A0");
  // No name begins at or after T: the initial steps on, round through the
  // blank, to the first name.
  EXPECT_FALSE(FindRecordByName(cursor, "T", 0, 1));
  EXPECT_EQ(CurrentName(cursor), "STREET A0");
  EXPECT_FALSE(FindRecordByName(cursor, "B", 1, -1));
  EXPECT_EQ(CurrentName(cursor), "STREET A0") << "backward: the first initial at or before B that has names";
  EXPECT_TRUE(FindRecordByName(Cursor(1), "ZZZ", 2, 1)) << "nothing found";
  EXPECT_EQ(CurrentName(Cursor(1)), "BOSTON") << "the table's first record made current";
  // A cursor made without a group has no table, and the search reports nothing found.
  RecordCursor none;
  EXPECT_TRUE(FindRecordByName(none, "A", 0, 1));
}

// The screen kit (display, queue, desktop) beside the database fixture.
struct Kit : testing::ScreenTest {
  // gtest declares TestBody pure virtual. The empty override lets the screen kit be created as an
  // ordinary member beside another fixture, and the using lines open its protected parts to the
  // tests.
  void TestBody() override {}
  using ScreenTest::desktop_;
  using ScreenTest::PushKey;
  using ScreenTest::RunLoop;
};

// A window that records the up and down keys that reach it.
class KeyRecorder : public gui::GuiWindow {
 public:
  using GuiWindow::GuiWindow;
  // Records and then passes the message on, so the window behaves as an ordinary parent. Other
  // keys, such as Right, are not recorded.
  int Message(const gui::GuiMessage& message) override {
    if (message.type == gui::kMsgKeyDown && (message.parameter == gui::kKeyUp || message.parameter == gui::kKeyDown))
      keys.push_back(message.parameter);
    return GuiWindow::Message(message);
  }
  std::vector<int> keys;
};

class NameListTest : public EntryFixture {
 protected:
  // As a member it is destroyed before the database of the base class, so windows still on its
  // desktop go while the database exists.
  Kit kit_;
};

// Hidden rows are included with whatever text they last held, so an index here matches a row
// number.
std::vector<std::string> Shown(const NameRecordList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.RowCount(); ++i) names.push_back(list.Row(i)->Name());
  return names;
}

TEST_F(NameListTest, PagesWithWrapAndKeepsTheSelectionOnTheCurrentRecord) {
  const RecordCursor cursor = Cursor(5);
  // Set to a real key first, so that the -1 below shows the constructor reset it.
  SetLastKeyCode(gui::kKeyDown);
  auto* list = new NameRecordList(gui::GuiRect(0, 0, 239, 200), 1, 0x2008, 4, false, cursor, 0);
  std::unique_ptr<NameRecordList> owner(list);
  ASSERT_EQ(list->RowCount(), 4);
  EXPECT_EQ(GetLastKeyCode(), -1) << "the last-key word reset";
  EXPECT_EQ(Shown(*list), (std::vector<std::string>{"STREET A0", "STREET A1", "STREET A2", "STREET A3"}));
  EXPECT_EQ(list->SelectedRow(), list->Row(0));
  EXPECT_EQ(CurrentName(cursor), "STREET A0");

  // The rows move down by one and the selection stays on row 0, which now holds C9. The last
  // record and the first stand next to each other.
  list->MoveUp();  // up from the first row wraps to the last record
  EXPECT_EQ(Shown(*list), (std::vector<std::string>{"STREET C9", "STREET A0", "STREET A1", "STREET A2"}));
  EXPECT_EQ(list->SelectedRow(), list->Row(0));
  EXPECT_EQ(CurrentName(cursor), "STREET C9");
  // The selection crosses the rows already shown, so nothing scrolls until it reaches the last
  // one.
  for (int i = 0; i < 3; ++i) list->MoveDown();
  EXPECT_EQ(list->SelectedRow(), list->Row(3));
  EXPECT_EQ(CurrentName(cursor), "STREET A2");

  // To the table's last record in the last row, then one more down.
  MakeCurrent(cursor, "STREET C6");
  // RefreshRows fills the rows starting from the engine's current record, here C6, which becomes
  // row 0.
  list->RefreshRows();
  EXPECT_EQ(Shown(*list), (std::vector<std::string>{"STREET C6", "STREET C7", "STREET C8", "STREET C9"}));
  EXPECT_EQ(CurrentName(cursor), "STREET C6") << "RefreshRows keeps the current record";
  EXPECT_EQ(list->SelectedRow(), list->Row(0));
  for (int i = 0; i < 3; ++i) list->MoveDown();
  EXPECT_EQ(CurrentName(cursor), "STREET C9");
  // From the last row each step scrolls by one record: C6 drops out at the top and A0 follows C9.
  list->MoveDown();
  EXPECT_EQ(Shown(*list), (std::vector<std::string>{"STREET C7", "STREET C8", "STREET C9", "STREET A0"}));
  EXPECT_EQ(list->SelectedRow(), list->Row(3));
  EXPECT_EQ(CurrentName(cursor), "STREET A0");

  // Another reader moving the engine does not move the list.
  MakeCurrent(cursor, "STREET B5");
  // MoveDown goes on from the list's own record, A0, and not from the engine's B5. RefreshRows, by
  // contrast, starts from the engine's record.
  list->MoveDown();
  EXPECT_EQ(CurrentName(cursor), "STREET A1");
  EXPECT_EQ(list->Row(3)->Name(), std::string("STREET A1"));
}

TEST_F(NameListTest, HiddenRowsAreSkipped) {
  const RecordCursor cursor = Cursor(5);
  NameRecordList list(gui::GuiRect(0, 0, 239, 200), 1, 0x2008, 4, false, cursor, 0);
  // With row 1 hidden, three rows take part in paging: 0, 2 and 3. Row 1 keeps the text A1 from
  // its first filling, which is why A1 appears twice below.
  list.Row(1)->SetStatus(gui::kStatusHidden);
  MakeCurrent(cursor, "STREET A0");
  list.RefreshRows();
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"STREET A0", "STREET A1", "STREET A1", "STREET A2"}))
      << "a hidden row keeps what it had and holds no record";
  list.MoveDown();
  EXPECT_EQ(list.SelectedRow(), list.Row(2));
  EXPECT_EQ(CurrentName(cursor), "STREET A1");
  // The first step goes to row 3 with A2; the second finds no further row, so the records scroll
  // by one and row 3 gets A3.
  list.MoveDown();
  list.MoveDown();
  EXPECT_EQ(list.SelectedRow(), list.Row(3));
  EXPECT_EQ(CurrentName(cursor), "STREET A3");
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"STREET A1", "STREET A1", "STREET A2", "STREET A3"}));
  // Up from row 3 passes row 2 with A2 and then skips the hidden row to row 0 with A1.
  list.MoveUp();
  list.MoveUp();
  EXPECT_EQ(list.SelectedRow(), list.Row(0));
  EXPECT_EQ(CurrentName(cursor), "STREET A1");
}

TEST_F(NameListTest, ShortTablesAndGroupsWithoutATable) {
  NameRecordList cities(gui::GuiRect(0, 0, 239, 200), 1, 0x2008, 10, true, Cursor(1), 0);
  // Ten rows were asked for, but the table has three records. No rows are made for the rest, and a
  // list this short does not wrap records round to fill the space.
  EXPECT_EQ(cities.RowCount(), 3) << "fewer records than rows";
  EXPECT_EQ(cities.Row(1)->GetFullText(), "GHOST TOWN, AK");
  gui::GuiScrollInfo info;
  ASSERT_TRUE(cities.VScrollInfo(info));
  EXPECT_EQ(info.max, 3);
  EXPECT_EQ(info.visible, 3);
  RecordCursor none;
  NameRecordList empty(gui::GuiRect(0, 0, 239, 200), 1, 0x2008, 10, true, none, 0);
  EXPECT_EQ(empty.RowCount(), 0);
  // With no rows there is no selected one either; both calls have to cope with that.
  empty.MoveDown();
  empty.RefreshRows();
  EXPECT_FALSE(empty.VScrollInfo(info));
}

TEST_F(NameListTest, KeysMoveTheSelectionAndReachTheParent) {
  auto* screen = new KeyRecorder(gui::GuiRect(0, 0, 239, 319));
  auto* list = new NameRecordList(gui::GuiRect(0, 20, 239, 200), 1, 0x2008, 4, true, Cursor(5), 0);
  screen->Add(list, false);
  kit_.desktop_->Add(screen);
  // The list has the focus and gets the keys first; the recorder above it sees what the list
  // passes on.
  kit_.desktop_->SetFocus(list);
  kit_.PushKey(gui::kKeyDown);
  kit_.PushKey(gui::kKeyDown);
  kit_.PushKey(gui::kKeyRight);
  kit_.RunLoop();
  EXPECT_EQ(list->SelectedRow(), list->Row(2));
  EXPECT_EQ(CurrentName(Cursor(5)), "STREET A2");
  EXPECT_EQ(screen->keys, (std::vector<int>{gui::kKeyDown, gui::kKeyDown}));
  // One press of Right moved the row texts by 3.
  EXPECT_EQ(list->Row(0)->ScrollOffset(), 3);
  // The bar's arrow moves the selection as a key does.
  ASSERT_NE(list->VerticalBar(), nullptr);
  // Sends the bar the signal a click on its lower arrow produces, so the path from the bar to the
  // list is tested without tapping at a screen position.
  list->VerticalBar()->Message(gui::GuiMessage(gui::SignalType(gui::kIdScrollDown, gui::kSignalClicked),
                                               gui::kIdScrollDown, list->VerticalBar()));
  kit_.RunLoop();
  EXPECT_EQ(list->SelectedRow(), list->Row(3));
  kit_.PushKey(gui::kKeyUp);
  kit_.RunLoop();
  EXPECT_EQ(list->SelectedRow(), list->Row(2));
  // Moving the selection leaves the sideways offset as it was; only the refresh below takes it
  // back to 0.
  EXPECT_EQ(list->Row(0)->ScrollOffset(), 3);
  list->RefreshRows();
  EXPECT_EQ(list->Row(0)->ScrollOffset(), 0) << "texts back at their start";
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

// A table of 100,000 names and one of 201 for the scroll description.
class LargeTableTest : public testing::AttributeDbFixture {
 protected:
  // One size is large enough for the scroll values to be scaled down, the other small enough to be
  // given as it is.
  static constexpr uint32_t kLarge = 100000, kMedium = 201;

  LargeTableTest() : w_("large") {
    auto& large = w_.AddPlainTable({});
    auto& medium = w_.AddPlainTable({});
    char name[16];
    for (uint32_t i = 0; i < kLarge; ++i) {
      // Padded with zeros so that alphabetical order is numerical order: record 50000 is
      // "N050000", and "N050009" stands nine places later.
      std::snprintf(name, sizeof name, "N%06u", i);
      large.AddRecord(name, int32_t(i + 1), 1, 0);
    }
    for (uint32_t i = 0; i < kMedium; ++i) {
      std::snprintf(name, sizeof name, "M%03u", i);
      medium.AddRecord(name, int32_t(i + 1), 1, 0);
    }
    AddDatabase(w_);
    AddLayer(70, 0, 0);
    AddLayer(71, 1, 0);
    AddNameTable(0, 0, {0});
    AddNameTable(1, 0, {1});
    EXPECT_TRUE(Build());
  }

  // No state list is passed, since these tables have no fields besides the name.
  RecordCursor Cursor(uint8_t group) { return RecordCursor::ForGroup(database_.get(), tables_.data(), tableCount_, group, nullptr); }

  mapwrite::AttributeDbWriter w_;
};

TEST_F(LargeTableTest, ScrollDescriptionAndWrapOverOneHundredThousandRecords) {
  const RecordCursor large = Cursor(0);
  NameRecordList list(gui::GuiRect(0, 0, 239, 200), 1, 0x2008, 10, true, large, 0);
  ASSERT_EQ(list.RowCount(), 10);
  gui::GuiScrollInfo info;
  ASSERT_TRUE(list.VScrollInfo(info));
  // 100,000 records are described in units of 32: 100000 / 32 = 3125. The visible part, 156, is a
  // twentieth of that rounded down, the same share as 10 of 201 in the smaller table.
  EXPECT_EQ(info.max, 3125);
  EXPECT_EQ(info.visible, 156);
  EXPECT_EQ(info.position, 0);
  EXPECT_EQ(info.step, 1);
  ASSERT_TRUE(PositionCursorByName(large, "N050000", 2, 1));
  uint32_t current = 0;
  ASSERT_EQ(DbGetCurrentRecord(current, large.Database), kDbOk);
  const uint32_t slot = DbAddressSlot(current);
  // Only the engine was moved, not the list, and the position follows: it is worked out from the
  // current record at each call.
  ASSERT_TRUE(list.VScrollInfo(info));
  // Worked out in whole numbers from left to right, so the slot is multiplied before anything is
  // rounded down. The last division brings it to the same units of 32 as max.
  EXPECT_EQ(info.position, int(slot * 29 / 30 / 32));
  list.RefreshRows();
  EXPECT_STREQ(list.Row(0)->Name(), "N050000");
  EXPECT_STREQ(list.Row(9)->Name(), "N050009");
  ASSERT_TRUE(PositionCursorByName(large, "N099999", 2, 1));
  ASSERT_TRUE(list.VScrollInfo(info));
  // That is 2969. The last record lies close to 3125 in these units, and without the cap the
  // visible part would reach past the end of the bar.
  EXPECT_EQ(info.position, 3125 - 156) << "capped at max - visible";

  const RecordCursor medium = Cursor(1);
  NameRecordList mediumList(gui::GuiRect(0, 0, 239, 200), 1, 0x2008, 10, true, medium, 0);
  ASSERT_TRUE(mediumList.VScrollInfo(info));
  // Given as it is: divided by 32, only 6 steps would be left.
  EXPECT_EQ(info.max, 201);
  EXPECT_EQ(info.visible, 10);

  // Started near the end: the last record moves on to the first.
  ASSERT_TRUE(PositionCursorByName(large, "N099990", 2, 1));
  // The address of N099990 goes to the list as its start record, where the other lists pass 0 and
  // begin with the first one.
  uint32_t start = 0;
  ASSERT_EQ(DbGetCurrentRecord(start, large.Database), kDbOk);
  NameRecordList tail(gui::GuiRect(0, 0, 239, 200), 1, 0x2008, 10, false, large, start);
  ASSERT_EQ(tail.RowCount(), 10);
  // Nine steps cross the ten rows, from N099990 on row 0 to N099999 on row 9.
  for (int i = 0; i < 9; ++i) tail.MoveDown();
  EXPECT_STREQ(tail.SelectedRow()->Name(), "N099999");
  tail.MoveDown();
  EXPECT_EQ(tail.SelectedRow(), tail.Row(9));
  EXPECT_STREQ(tail.Row(9)->Name(), "N000000");
  EXPECT_STREQ(tail.Row(0)->Name(), "N099991");
  // After the scroll row 9 holds N000000, row 8 N099999 and row 7 N099998, so two steps up cross
  // the wrap inside the rows without scrolling.
  tail.MoveUp();
  tail.MoveUp();
  EXPECT_EQ(tail.SelectedRow(), tail.Row(7));
  EXPECT_STREQ(tail.SelectedRow()->Name(), "N099998");
}

}  // namespace
}  // namespace ostrel
