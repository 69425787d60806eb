// Data-field boxes, the Customize popup and the map page's two strips,
// through the real kit with the program's fonts.
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "frame/window/main_window.h"
#include "mapview/screen/map_cursor_info.h"
#include "platform/gui/controls/gui_text_item.h"
#include "screens/common/screen_messages.h"
#include "screens/nav/menu/customize_popup.h"
#include "screens/nav/map/street_info_panel.h"
#include "screens/nav/pages/two_field_panel.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "tests/screens/nav/page_recorder.h"
#include "tests/support/block_font.h"
#include "tests/ui/widgets_recorder.h"
#include "screens/nav/pages/data_field_box.h"
#include "screens/nav/pages/nav_page_screen.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

using testing::BlockFont;
using testing::NavScreenTest;

// Changes a settings field behind the screens' backs (check word kept).
void StoreKindDirectly(uint32_t offset, int32_t kind) {
  // The bytes go straight into the settings block, not through WriteSetting, so the tests can
  // change a kind while a popup is already open.
  std::memcpy(GetSettingsBlock().fields + offset, &kind, sizeof kind);
  // This has to follow the copy: the check word must cover the new bytes, or the later
  // CheckWordValid() expectations would fail because of this helper and not the popup.
  StoreSettingsCheckWord();
}

// Starts from -1, so a read that leaves the variable alone yields a number that none of the
// expected kinds equals.
int32_t StoredKind(uint32_t offset) {
  int32_t kind = -1;
  ReadSetting(offset, &kind, sizeof kind);
  return kind;
}

// ---- DataFieldBox ----------------------------------------------------------

struct LayoutCase {
  // Font heights in pixels, then the first and last row of the box, both inclusive.
  int headerHeight, valueHeight;
  int top, bottom;
};

class DataFieldLayoutTest : public NavScreenTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(DataFieldLayoutTest, SplitsTheRowsByTheFontHeights) {
  const LayoutCase& c = GetParam();
  BlockFont header(1, 255, 6, c.headerHeight);
  BlockFont value(1, 255, 6, c.valueHeight);
  // The holder is declared before the box, so it is destroyed after it and the box never outlives
  // its parent.
  gui::GuiWindow holder(gui::GuiRect(0, 0, 239, 319), 0, gui::kFrameNone);
  DataFieldBox box(gui::GuiRect(10, c.top, 109, c.bottom), "1", &holder);
  // The split depends on both heights, so both fonts are set before a rectangle is read.
  box.HeaderPrompt()->SetFont(header.Get());
  box.SetValueFont(value.Get());
  // The header ends at int((bottom - top) * hH / (hH + hV) - 0.5 + top):
  // product and ratio in single precision, the rest in double.
  const float share = float(c.bottom - c.top) * float(c.headerHeight) / float(c.headerHeight + c.valueHeight);
  // For heights 18 and 21 over rows 100 to 152 the share is 52 * 18 / 39 = 24, and 24 - 0.5 + 100
  // = 123.5 is cut to 123, so the value starts at row 124.
  const int end = int(double(share) - 0.5 + double(c.top));
  EXPECT_EQ(box.HeaderPrompt()->Rect(), gui::GuiRect(10, c.top, 109, end));
  EXPECT_EQ(box.ValuePrompt()->Rect(), gui::GuiRect(10, end + 1, 109, c.bottom));
}

// The tiny boxes are edge cases: rows 5 to 6 end the header at 4 and rows 50 to 50 end it at 49,
// one row above the box, so the header is empty and the value gets the whole box. Two fonts of 21
// over rows 0 to 41 land exactly on 20, with nothing to cut off.
INSTANTIATE_TEST_SUITE_P(Cases, DataFieldLayoutTest,
                         ::testing::Values(LayoutCase{10, 10, 0, 40}, LayoutCase{18, 21, 100, 152},
                                           LayoutCase{13, 37, 5, 6}, LayoutCase{21, 21, 0, 41},
                                           LayoutCase{23, 19, 3, 70}, LayoutCase{16, 21, 50, 50},
                                           LayoutCase{18, 37, 198, 250}));

TEST_F(NavScreenTest, EqualFontsOverRowsZeroToFortySplitAtNineteen) {
  gui::GuiWindow holder(gui::GuiRect(0, 0, 239, 319), 0, gui::kFrameNone);
  DataFieldBox box(gui::GuiRect(0, 0, 99, 40), "1", &holder);
  // Sharing the header's font makes the two heights equal whatever that font is: the share is 40 /
  // 2 = 20, and 19.5 is cut to 19.
  box.SetValueFont(box.HeaderPrompt()->Font());
  EXPECT_EQ(box.HeaderPrompt()->Rect(), gui::GuiRect(0, 0, 99, 19));
  EXPECT_EQ(box.ValuePrompt()->Rect(), gui::GuiRect(0, 20, 99, 40));
}

TEST_F(NavScreenTest, LabelForKindComesFromTheChoiceTableAndOtherKindsKeepTheirLabel) {
  // Kind 4 is missing on purpose, as it has no row. Kind 16 must stay last, because the loop over
  // the kinds without a row expects its label to be still showing.
  const std::vector<std::pair<int32_t, std::string>> labels = {
      {0, "Bearing"}, {1, "Distance"}, {2, "Speed"},  {3, "Heading"},     {5, "VMG"},       {6, "CTS"},
      {7, "ETA"},     {8, "ETE"},      {9, "XTE"},    {10, "Turn"},       {11, "Elevation"}, {12, "Time"},
      {13, "Date"},   {14, "EPE"},     {15, "Avg. Speed"}, {16, "Max Speed"}};
  gui::GuiWindow holder(gui::GuiRect(0, 0, 239, 319), 0, gui::kFrameNone);
  DataFieldBox box(gui::GuiRect(0, 0, 99, 40), "1", &holder);
  for (const auto& [kind, label] : labels) {
    box.SetLabelForKind(kind);
    EXPECT_EQ(box.HeaderPrompt()->Text(), label) << "kind " << kind;
  }
  // Covers the gap at 4, the numbers after the last row and a negative kind. None of them may
  // blank the header or change it.
  for (int32_t kind : {4, 17, 18, 19, 20, 21, 22, 23, 24, -1, 25}) {
    box.SetLabelForKind(kind);
    EXPECT_STREQ(box.HeaderPrompt()->Text(), "Max Speed") << "kind " << kind << " has no row";
  }
}

// ---- CustomizePopup --------------------------------------------------------

const uint32_t kTripField0 = setting::PositionPageFields.offset;
// The kinds are stored as consecutive 32-bit integers, so the second element lies 4 bytes after
// the first.
const uint32_t kTripField1 = setting::PositionPageFields.offset + 4;

// The cast is unchecked, so this holds only while the popup's rows are GuiTextItem objects.
std::vector<std::string> RowTexts(const CustomizePopup& popup) {
  std::vector<std::string> texts;
  for (gui::GuiWidget* row : popup.List()->Rows()) texts.push_back(static_cast<gui::GuiTextItem*>(row)->Text());
  return texts;
}

TEST_F(NavScreenTest, PopupListsTheKindsInTableOrderWithTheCurrentOneHighlighted) {
  auto* popup = new CustomizePopup(kTripField1);  // factory kind 2, "Speed"
  desktop_->Add(popup, true);
  EXPECT_EQ(popup->Rect(), gui::GuiRect(10, 12, 229, 306));
  const std::vector<std::string> expected = {"Bearing", "Distance", "Speed", "Heading", "VMG",       "CTS",
                                             "ETA",     "ETE",      "XTE",   "Turn",    "Elevation", "Time",
                                             "Date",    "EPE",      "Avg. Speed", "Max Speed"};
  EXPECT_EQ(RowTexts(*popup), expected);
  std::vector<int> ids;
  for (gui::GuiWidget* row : popup->List()->Rows()) ids.push_back(row->Id());
  // Ids count from 1 while CurrentIndex() counts from 0, so Speed is index 2 and id 3. Neither is
  // the kind in general: with kind 4 absent, VMG is kind 5 at index 4.
  EXPECT_EQ(ids, std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(popup->List()->CurrentIndex(), 2);
  EXPECT_EQ(popup->HighlightedRow(), 3);
  EXPECT_TRUE(ShowsText(popup->Caption()->Rect(), "Customize", DefaultTextFont())) << "the caption";
  EXPECT_TRUE(ShowsText(popup->List()->Rows()[0]->Rect(), "Bearing", ListRowFont()));
  EXPECT_TRUE(ShowsText(popup->List()->Rows()[15]->Rect(), "Max Speed", ListRowFont()));
}

TEST_F(NavScreenTest, PopupOverAKindWithoutARowHighlightsTheTopRow) {
  // Stored before the popup is built, so that it opens on a kind missing from its list.
  StoreKindDirectly(kTripField0, 4);
  auto* popup = new CustomizePopup(kTripField0);
  desktop_->Add(popup, true);
  EXPECT_EQ(popup->List()->CurrentIndex(), 0);
  // No arrow was pressed, yet ENTER replaces the unlisted kind 4 by the kind of the top row.
  Key(gui::kKeyEnter);
  EXPECT_EQ(StoredKind(kTripField0), 0) << "ENTER chose Bearing";
  EXPECT_TRUE(CheckWordValid());
  EXPECT_TRUE(desktop_->Children().empty()) << "the popup closed";
}

TEST_F(NavScreenTest, PopupEnterWritesTheHighlightedKindEvenWhenItWasTheStoredOne) {
  desktop_->Add(new CustomizePopup(kTripField1), true);  // Speed highlighted
  // If ENTER skipped the write because the highlighted row equals the opening value, this 9 would
  // survive.
  StoreKindDirectly(kTripField1, 9);                     // changed beneath the popup
  Key(gui::kKeyEnter);
  EXPECT_EQ(StoredKind(kTripField1), 2) << "no comparison with the value the popup opened on";
  EXPECT_TRUE(CheckWordValid());
}

TEST_F(NavScreenTest, PopupArrowsMoveAndWrapAndEnterWritesThatRow) {
  desktop_->Add(new CustomizePopup(kTripField1), true);
  RunWithKeys({gui::kKeyDown, gui::kKeyEnter});
  EXPECT_EQ(StoredKind(kTripField1), 3) << "one row down from Speed: Heading";
  // Kind 0 is the top row, so the next popup opens there and a single Up has to wrap. ENTER closed
  // the first popup, hence the new one.
  StoreKindDirectly(kTripField1, 0);
  desktop_->Add(new CustomizePopup(kTripField1), true);
  RunWithKeys({gui::kKeyUp, gui::kKeyEnter});
  EXPECT_EQ(StoredKind(kTripField1), 16) << "up from the top row wraps to Max Speed";
  EXPECT_EQ(StoredKind(kTripField0), 3) << "the other element untouched";
  EXPECT_TRUE(CheckWordValid());
}

TEST_F(NavScreenTest, PopupEscWritesNothingAndTheDeviceKeysGoOnBeneath) {
  auto* beneath = new testing::RecordingWindow;
  desktop_->Add(beneath, false);
  desktop_->Add(new CustomizePopup(kTripField1), true);
  // Two rows down from Speed is VMG, kind 5. ESC must drop that highlight, so the stored kind
  // stays 2.
  RunWithKeys({gui::kKeyDown, gui::kKeyDown, gui::kKeyEsc});
  EXPECT_EQ(StoredKind(kTripField1), 2);
  EXPECT_EQ(desktop_->TopWindow(), beneath);
  EXPECT_TRUE(CheckWordValid());
  desktop_->Add(new CustomizePopup(kTripField1), true);
  // Forgets what the window has received so far, so that the count below is for the page key
  // alone.
  beneath->received.clear();
  Key(gui::kKeyPage);
  EXPECT_EQ(StoredKind(kTripField1), 2);
  EXPECT_EQ(desktop_->TopWindow(), beneath);
  const auto keys = beneath->OfType(gui::kMsgKeyDown);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].parameter, gui::kKeyPage);
}

// ---- TwoFieldPanel ---------------------------------------------------------

using testing::RecordingPage;

const gui::GuiRect kStrip(0, 260, 239, 319);

// Puts a real panel on a recording page, so that a key the panel fails to consume turns up in
// page_->keys.
class TwoFieldPanelTest : public NavScreenTest {
 protected:
  TwoFieldPanelTest() {
    page_ = new RecordingPage;
    panel_ = new TwoFieldPanel(kStrip);
    page_->Add(panel_, false);
    desktop_->Add(page_, true);
  }
  gui::GuiWidget* Focus() const { return desktop_->Focus(); }
  gui::GuiWidget* Header(int i) const { return panel_->Box(i)->HeaderPrompt(); }
  void Customize() {
    // The message goes directly to the panel, so no menu is needed to start the walk.
    panel_->Message(gui::GuiMessage(kMsgCustomizeFields));
    RunLoop();
  }

  // The fixture deletes neither object itself. A test that destroys the page must not use these
  // pointers afterwards.
  RecordingPage* page_ = nullptr;
  TwoFieldPanel* panel_ = nullptr;
};

TEST_F(TwoFieldPanelTest, ShowsTheTwoFieldsOfTheMapPageSideBySide) {
  EXPECT_EQ(panel_->Box(0)->Rect(), gui::GuiRect(4, 262, 117, 315));
  EXPECT_EQ(panel_->Box(1)->Rect(), gui::GuiRect(122, 262, 235, 315));
  EXPECT_TRUE(ShowsText(Header(0)->Rect(), "Heading", GlobalTextFont()));
  EXPECT_TRUE(ShowsText(Header(1)->Rect(), "Speed", GlobalTextFont()));
  EXPECT_EQ(display_.GetPixel(120, 290), gui::kColorDarkGray) << "the strip between the boxes";
}

TEST_F(TwoFieldPanelTest, CustomizeWalksLeftRightLeftUntilEsc) {
  Customize();
  EXPECT_TRUE(panel_->Walk().IsOn());
  EXPECT_TRUE(IsPenInputBlocked());
  EXPECT_EQ(Focus(), Header(0));
  // Left field: Heading -> one row down, VMG.
  RunWithKeys({gui::kKeyEnter, gui::kKeyDown, gui::kKeyEnter});
  // The step goes by rows, not by numbers: Heading is kind 3 and the next row is VMG, kind 5,
  // since kind 4 has no row.
  EXPECT_EQ(ReadSetting(setting::MapPageFields)[0], 5);
  EXPECT_EQ(Focus(), Header(1)) << "the right field is next";
  EXPECT_STREQ(panel_->Box(0)->HeaderPrompt()->Text(), "VMG");
  // Right field: Speed -> one row up, Distance.
  RunWithKeys({gui::kKeyEnter, gui::kKeyUp, gui::kKeyEnter});
  EXPECT_EQ(ReadSetting(setting::MapPageFields)[1], 1);
  EXPECT_EQ(Focus(), Header(0)) << "and then the left one again";
  EXPECT_STREQ(panel_->Box(1)->HeaderPrompt()->Text(), "Distance");
  // Arrows are consumed in customize mode.
  RunWithKeys({gui::kKeyLeft, gui::kKeyRight});
  // The record is not cleared during the test, so this also shows that the earlier ENTER and arrow
  // keys did not reach the page.
  EXPECT_TRUE(page_->keys.empty());
  Key(gui::kKeyEsc);
  EXPECT_FALSE(panel_->Walk().IsOn());
  EXPECT_FALSE(IsPenInputBlocked());
  // The headers give up the focus again once the walk is over.
  EXPECT_FALSE(Header(0)->AcceptsFocus());
  EXPECT_EQ(desktop_->TopWindow(), page_) << "ESC ended the mode, not the page";
  EXPECT_TRUE(CheckWordValid());
}

TEST_F(TwoFieldPanelTest, DestroyedInCustomizeModeReleasesThePen) {
  Customize();
  ASSERT_TRUE(IsPenInputBlocked());
  // ESC is not pressed here, so the release has to come from the teardown of the page and its
  // panel.
  page_->Destroy();
  RunLoop();
  EXPECT_FALSE(IsPenInputBlocked());
}

// ---- StreetInfoPanel -------------------------------------------------------

class StreetInfoTest : public NavScreenTest {
 protected:
  StreetInfoTest() {
    // The found lines are shared state reached through a reference. The copy taken here is put
    // back by the destructor, so later tests see them unchanged.
    saved_ = GetMapCursorInfoLines();
    page_ = new NavPageScreen;
    panel_ = new StreetInfoPanel(kStrip);
    page_->Add(panel_, false);
    desktop_->Add(page_, false);
  }
  ~StreetInfoTest() override { GetMapCursorInfoLines() = saved_; }
  // The count is set apart from the texts, so a test can leave text in a line that the count does
  // not cover. A text of kMapCursorLineBytes or more is stored without a terminator.
  void Found(int16_t count, const char* one, const char* two) {
    MapCursorInfoLines& lines = GetMapCursorInfoLines();
    lines = {};
    std::strncpy(lines.lines[0], one, kMapCursorLineBytes);
    std::strncpy(lines.lines[1], two, kMapCursorLineBytes);
    lines.count = count;
  }
  std::string Line(int i) const { return panel_->Line(i)->Text(); }

  MapCursorInfoLines saved_{};
  NavPageScreen* page_ = nullptr;
  StreetInfoPanel* panel_ = nullptr;
};

TEST_F(StreetInfoTest, ShowsTheFoundLinesByTheirCount) {
  EXPECT_EQ(panel_->Type(), 25);
  Found(2, "Main Street", "Elevation 412 m");
  page_->Draw();
  EXPECT_EQ(Line(0), "Main Street");
  EXPECT_EQ(Line(1), "Elevation 412 m");
  EXPECT_TRUE(ShowsText(panel_->Line(0)->Rect(), "Main Street", DefaultTextFont()));
  // With a count of 1 the second line must be emptied, although the buffer still holds text for
  // it.
  Found(1, "Mill Lane", "stale");
  panel_->UpdateLines();
  EXPECT_EQ(Line(0), "Mill Lane");
  EXPECT_EQ(Line(1), "");
  Found(3, "odd", "count");
  panel_->UpdateLines();
  EXPECT_EQ(Line(0), "Mill Lane") << "an odd count changes nothing";
  // A count of 0 clears the line, unlike the odd count before it, which kept the old text.
  Found(0, "x", "y");
  panel_->UpdateLines();
  EXPECT_EQ(Line(0), "");
  // A line that fills all 42 bytes (no terminator) is wider than the strip:
  // it ends in "..." within it.
  const std::string full(kMapCursorLineBytes, 'N');
  Found(1, full.c_str(), "");
  panel_->UpdateLines();
  const std::string shown = Line(0);
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  // The first character that is not N is where the dots begin, so nothing read from beyond the 42
  // bytes got into the text.
  EXPECT_EQ(shown.find_first_not_of('N'), shown.size() - 3);
  EXPECT_LE(gui::MeasureText(shown.c_str(), panel_->Line(0)->Font()), panel_->Line(0)->ClientRect().Width());
}

TEST_F(StreetInfoTest, DrawsNothingWithoutTheDataStrip) {
  Found(1, "Main Street", "");
  WriteSetting(setting::MapDataStripShown, int32_t{0});
  // White is the canvas: had the panel painted its strip in another colour, the count of white
  // pixels would fall short of the strip's area.
  display_.FillRect(display_.ScreenRect(), gui::kColorWhite);
  panel_->Draw();
  EXPECT_EQ(CountIn(kStrip, gui::kColorWhite), kStrip.Width() * kStrip.Height());
  // Works because the panel has not been drawn before in this test. An earlier draw would have
  // left the street's name in the line.
  EXPECT_EQ(Line(0), "") << "not even the lines were copied";
  WriteSetting(setting::MapDataStripShown, int32_t{1});
  // The same panel must pick up the lines once the setting is back, without being built again.
  panel_->Draw();
  EXPECT_TRUE(ShowsText(kStrip, "Main Street", DefaultTextFont()));
}

}  // namespace
}  // namespace ostrel
