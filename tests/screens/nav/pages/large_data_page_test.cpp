// The large data page through the real kit: its four boxes in the large-
// number font, the destination caption (none, a long entered name cut to
// 20 bytes, a two-byte name cut on a character boundary), the customize
// walk 1, 2, 3, 4, 1 reached through the context menu, and a stored kind
// without a choice row.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "frame/settings/settings_store.h"
#include "frame/base/status_flags.h"
#include "navigation/state/navigation_state.h"
#include "navigation/format/nav_field_format.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/text/text_codec.h"
#include "screens/common/screen_messages.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/menu/customize_popup.h"
#include "screens/nav/pages/large_data_page.h"
#include "screens/nav/pages/nav_page_switching.h"
#include "navigation/stores/store_coordinate_waypoint.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "screens/nav/pages/data_field_box.h"
#include "tests/support/maths_constants.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

using testing::NavScreenTest;
using Kinds = std::array<int32_t, 4>;
using testing::kDeg;

// Drives the large data page with keys, ticks and settings, and compares its boxes, caption and
// drawn text with what the settings and the goto target call for. Open selects page 3 and returns
// the live page, so a test that needs other kinds or a destination from the start sets them before
// calling it. Goto, route, waypoint stores and the two-byte text provider are shared by the whole
// process, so the fixture resets navigation on both sides of a test and removes the provider at
// the end.
class LargeDataPageTest : public NavScreenTest {
 protected:
  LargeDataPageTest() { ResetNavigation(); }
  ~LargeDataPageTest() override {
    ResetNavigation();
    // The provider is global, and one left installed would make later tests cut single-byte text
    // as if it were two-byte.
    gui::SetDoubleByteTextProvider(nullptr);
  }
  // Goto and route are stopped before the stores they may refer to are validated, and the name
  // index is rebuilt last, once the waypoint store has settled.
  static void ResetNavigation() {
    InstallNavigationTargetReceivers();
    ClearGoto();
    StopRouteNavigation();
    InitNavigationState(2);
    WaypointStore::Validate(2);
    WaypointMessageStore::Validate(2);
    WaypointNameIndex::Rebuild();
  }
  LargeDataPage* Open() {
    // The index has to be stored first, because opening the current page takes its choice from
    // this setting.
    WriteSetting(setting::NavPageIndex, int32_t{3});
    OpenCurrentNavigationPage();
    RunLoop();  // the caption announces itself to the page
    return TopAs<LargeDataPage>();
  }
  // A Goto to a waypoint stored from coordinates with the title.
  static void GotoWaypointTitled(const char* title) {
    // The goto starts from a known fix at 47 N, 8 E. The target lies a tenth of a degree away in
    // both directions, so the two never coincide.
    PositionFix fix{};
    fix.latitude = 47.0 * kDeg;
    fix.longitude = 8.0 * kDeg;
    fix.fixMode = 3;
    fix.valid = 1;
    StoreFix(fix);
    const int slot = StoreCoordinateWaypoint(-1, 47.1 * kDeg, 8.1 * kDeg, title);
    // A failed ASSERT returns from this helper only. The calling test goes on and then fails on
    // the caption.
    ASSERT_GE(slot, 0);
    ASSERT_EQ(StartGoto(slot), 1);
  }
  static std::string Label(LargeDataPage* page, int field) {
    return page->FieldBox(field)->HeaderPrompt()->Text();
  }
  static Kinds StoredKinds() { return ReadSetting(setting::LargeDataPageFields); }
};

TEST_F(LargeDataPageTest, FourBoxesInTheLargeNumberFontUnderTheCaption) {
  LargeDataPage* page = Open();
  ASSERT_NE(page, nullptr);
  const gui::GuiRect c = page->ClientRect();
  const gui::GuiRect caption = page->DestinationCaption()->Rect();
  EXPECT_GT(c.top, caption.bottom) << "the boxes start below the caption";
  for (int i = 0; i < 4; ++i) {
    DataFieldBox* box = page->FieldBox(i);
    ASSERT_NE(box, nullptr);
    // Boxes repeat every 70 rows and are 68 high, which leaves two rows between them: box 1 runs
    // from c.top + 70 to c.top + 138.
    const int top = c.top + 70 * i;
    EXPECT_EQ(box->Rect(), gui::GuiRect(c.left + 2, top, c.right - 2, top + 68)) << i;
    EXPECT_EQ(box->ValuePrompt()->Font(), LargeNumberFont());
    EXPECT_LT(box->HeaderPrompt()->Rect().bottom, box->ValuePrompt()->Rect().top);
  }
  // The labels below follow from these kinds: 0 is Bearing, 3 Heading, 2 Speed and 1 Distance.
  const Kinds factory = {0, 3, 2, 1};
  EXPECT_EQ(StoredKinds(), factory);
  EXPECT_EQ(Label(page, 0), "Bearing");
  EXPECT_EQ(Label(page, 1), "Heading");
  EXPECT_EQ(Label(page, 2), "Speed");
  EXPECT_EQ(Label(page, 3), "Distance");
  EXPECT_TRUE(ShowsText(page->FieldBox(1)->HeaderPrompt()->Rect(), "Heading", GlobalTextFont()));
}

TEST_F(LargeDataPageTest, ValuesAreFormattedForTheKindsAtEachTick) {
  WriteSetting(setting::LargeDataPageFields, Kinds{12, 13, 14, 11});
  LargeDataPage* page = Open();
  Tick();
  for (int i = 0; i < 4; ++i) {
    char expected[kFieldTextSize] = {};
    // The expected text comes from the formatter itself, so this proves that a box shows its own
    // stored kind, not that the formatting is right.
    FormatNavField(StoredKinds()[size_t(i)], expected);
    EXPECT_STREQ(page->FieldBox(i)->ValuePrompt()->Text(), expected) << i;
  }
  char elevation[kFieldTextSize] = {};
  // Kind 11 was stored for the last box. Here the drawn pixels are checked too, not just the
  // prompt's text.
  FormatNavField(11, elevation);
  EXPECT_TRUE(ShowsText(page->FieldBox(3)->ValuePrompt()->Rect(), elevation, LargeNumberFont())) << elevation;
}

TEST_F(LargeDataPageTest, CaptionWithoutADestinationIsToAlone) {
  LargeDataPage* page = Open();
  EXPECT_STREQ(page->CaptionText(), "To:");
  EXPECT_TRUE(ShowsText(page->DestinationCaption()->Rect(), "To:", DefaultTextFont()));
}

TEST_F(LargeDataPageTest, LongEnteredDestinationIsCutToTheCaption) {
  GotoWaypointTitled("ZURICH MAIN STATION WEST EXIT!");
  LargeDataPage* page = Open();
  // "To:" takes 3 bytes, which leaves 16 for the name, and those end after "STAT".
  EXPECT_STREQ(page->CaptionText(), "To:ZURICH MAIN STAT") << "19 bytes and the terminator";
  EXPECT_TRUE(ShowsText(page->DestinationCaption()->Rect(), "To:ZURICH MAIN STAT", DefaultTextFont()));
}

TEST_F(LargeDataPageTest, TwoByteDestinationIsCutOnACharacterBoundary) {
  gui::SetDoubleByteTextProvider([]() { return true; });
  // One single-byte character, then two-byte ones: byte 16 of the name
  // would split the eighth.
  const std::string name = "a\x83\x86\x81\x5B\x83\x55\x81\x5B\x92\xE8\x8B\x60\x83\x41\x83\x43\x83\x45";
  GotoWaypointTitled(name.c_str());
  LargeDataPage* page = Open();
  // The single byte and seven two-byte characters make 15 bytes. The 16th would be half a
  // character, so it is dropped and the caption holds 18 bytes instead of 19.
  EXPECT_EQ(std::string(page->CaptionText()), "To:" + name.substr(0, 15));
}

TEST_F(LargeDataPageTest, CustomizeFromTheMenuWalksTheFourFieldsAndBackToTheFirst) {
  LargeDataPage* page = Open();
  Key(gui::kKeyMenu);
  ContextMenu* menu = TopAs<ContextMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->TypeCode(), 4);
  RunWithKeys({gui::kKeyDown, gui::kKeyDown, gui::kKeyDown, gui::kKeyDown, gui::kKeyDown});
  EXPECT_EQ(menu->SelectedCommand(), 37) << "Customize, five rows down from the top";
  Key(gui::kKeyEnter);
  // Choosing the command also closes the menu, so the page must be on top again before the walk is
  // checked.
  ASSERT_EQ(desktop_->TopWindow(), page);
  EXPECT_TRUE(page->Walk().IsOn());
  EXPECT_EQ(desktop_->Focus(), page->FieldBox(0)->HeaderPrompt());

  // Each field gets the next row down from its kind: 0->1, 3->4, 2->3, 1->2
  // ("Distance", "VMG", "Heading", "Speed").
  const int expectedHighlight[4] = {1, 4, 3, 2};
  for (int field = 0; field < 4; ++field) {
    Key(gui::kKeyEnter);
    auto* popup = TopAs<CustomizePopup>();
    ASSERT_NE(popup, nullptr) << field;
    EXPECT_EQ(popup->HighlightedRow(), expectedHighlight[field]) << field;
    RunWithKeys({gui::kKeyDown, gui::kKeyEnter});
    ASSERT_EQ(desktop_->TopWindow(), page);
    // The modulo covers the last step: after field 3 the focus is expected on field 0 again.
    EXPECT_EQ(desktop_->Focus(), page->FieldBox((field + 1) % 4)->HeaderPrompt()) << "after field " << field + 1;
  }
  // Row and kind numbers do not run in step: the row below Heading (kind 3) is VMG, which is kind
  // 5.
  const Kinds chosen = {1, 5, 3, 2};
  EXPECT_EQ(StoredKinds(), chosen);
  EXPECT_EQ(Label(page, 1), "VMG");
  Key(gui::kKeyEsc);
  EXPECT_FALSE(page->Walk().IsOn());
  EXPECT_EQ(desktop_->TopWindow(), page) << "ESC ends customize mode, not the page";
  EXPECT_EQ(ReadSetting(setting::NavPageIndex), 3);
}

TEST_F(LargeDataPageTest, KindWithoutARowKeepsTheLabelAndIsStillFormatted) {
  LargeDataPage* page = Open();
  // The kinds change while the page is open, so its labels still come from the factory kinds, with
  // "Speed" on field 2. Kind 20 has no row to supply another label, and the reload leaves the old
  // one standing.
  WriteSetting(setting::LargeDataPageFields, Kinds{0, 3, 20, 1});
  page->Message(gui::GuiMessage(kMsgCustomizeFields));
  Key(gui::kKeyEsc);  // leaving customize mode reloads the labels
  EXPECT_EQ(Label(page, 2), "Speed");
  Tick();
  char expected[kFieldTextSize] = {};
  FormatNavField(20, expected);
  EXPECT_STREQ(page->FieldBox(2)->ValuePrompt()->Text(), expected);
}

TEST_F(LargeDataPageTest, EscOutsideCustomizeModeStepsToThePreviousPage) {
  // With all nine pages switched on, the step back from page 3 cannot skip page 2.
  WriteSetting(setting::NavPageMask, uint16_t{0x01FF});
  Open();
  Key(gui::kKeyEsc);
  EXPECT_EQ(ReadSetting(setting::NavPageIndex), 2);
}

}  // namespace
}  // namespace ostrel
