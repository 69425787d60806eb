// The tips and about screens through the real kit, with the program's
// English fonts and texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/language/ui_messages.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/track/track_log.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_text_button.h"
#include "platform/storage/device_root.h"
#include "screens/setup/info/about_screen.h"
#include "screens/setup/info/tips_screen.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "tests/support/shown_text.h"
#include "tests/support/test_root.h"
#include "tests/support/text_number.h"
#include "tests/ui/ui_test_kit.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

using testing::NavScreenTest;
const gui::GuiRect kAll(0, 0, 239, 319);

// Routes, track log and waypoint names are stores of the whole program, not members of the test.
// The destructor empties them, since whatever one test leaves behind would change the percentages
// another one computes.
class InfoScreensTest : public NavScreenTest {
 protected:
  InfoScreensTest() { storage::SetDeviceRoot(root_.Path()); }
  ~InfoScreensTest() override {
    for (RouteRecord& route : GetRouteRecords()) route.inUse = 0;
    GetTrackLog().count = 0;
    while (WaypointNameIndex::Count() > 0) WaypointNameIndex::RemoveAt(0);
  }
  testing::TestRoot root_;
};

TEST_F(InfoScreensTest, TipPagesRunThroughTheTopicsAndRoundTheEnds) {
  // Page numbers and text numbers do not run in step. Pages 0 to 20 span 722 to 742, page 21 jumps
  // to 765, and page 29 goes back to 743, so adding a fixed offset to the page would fetch the
  // wrong texts.
  EXPECT_EQ(TipPageText(0).Number(), 722);
  EXPECT_EQ(TipPageText(20).Number(), 742);
  EXPECT_EQ(TipPageText(21).Number(), 765);
  EXPECT_EQ(TipPageText(29).Number(), 743);
  EXPECT_EQ(TipPageText(50).Number(), 764);
  EXPECT_EQ(TipPageText(57).Number(), 779);

  desktop_->Add(new TipsScreen, true);
  RunWithKeys({gui::kKeyUp, gui::kKeyEnter});  // from "Nav Screen" up round to "Misc"
  auto* page = TopAs<TipPageScreen>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Topic(), 6);
  EXPECT_EQ(page->Page(), 54);
  EXPECT_TRUE(ShowsText(kAll, "Misc Tips", DefaultTextFont()));
  // Three steps lead from page 54 to 57, the last one. The messages go straight to the page, with
  // no loop run between them.
  for (int i = 0; i < 3; ++i) page->Message(gui::GuiMessage(gui::SignalType(TipPageScreen::kNextId, gui::kSignalClicked)));
  EXPECT_EQ(page->Page(), 57);
  page->Message(gui::GuiMessage(gui::SignalType(TipPageScreen::kNextId, gui::kSignalClicked)));
  EXPECT_EQ(page->Topic(), 0);  // "Next" from page 57: the first topic's first page
  EXPECT_EQ(page->Page(), 0);
  EXPECT_STREQ(page->TextBox()->Text(), GetUiMessage(testing::TextNumber(722)));
  EXPECT_TRUE(ShowsText(kAll, "Nav Screen Tips", DefaultTextFont()));
  // The way back over the same edge: from page 0 to the last page of the last topic, not to that
  // topic's first page.
  page->Message(gui::GuiMessage(gui::SignalType(TipPageScreen::kPreviousId, gui::kSignalClicked)));
  EXPECT_EQ(page->Topic(), 6);
  EXPECT_EQ(page->Page(), 57);
  Key(gui::kKeyEsc);
  EXPECT_NE(TopAs<TipsScreen>(), nullptr);  // the topic list stays beneath
}

// "Previous" on the left, "Next" on the right, each whole on its button in
// every language (the Japanese default text font is no taller than the
// buttons' own font, which still needs its room).
TEST_F(InfoScreensTest, TipPageButtonsShowPreviousAndNextWholeInEveryLanguage) {
  testing::EveryLanguage([&](int language) {
    auto* page = new TipPageScreen(0);
    desktop_->Add(page, true);
    desktop_->DrawInvalid();
    // The cast gives null both for a missing widget and for one that is no text button, so the
    // checks below cover either case.
    auto* previous = dynamic_cast<gui::GuiTextButton*>(page->Find(TipPageScreen::kPreviousId, false));
    auto* next = dynamic_cast<gui::GuiTextButton*>(page->Find(TipPageScreen::kNextId, false));
    ASSERT_NE(previous, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(previous->Text(), GetUiMessage(testing::TextNumber(701))) << language;
    EXPECT_STREQ(next->Text(), GetUiMessage(testing::TextNumber(702))) << language;
    EXPECT_LT(previous->Rect().right, next->Rect().right);
    for (gui::GuiTextButton* button : {previous, next}) {
      // The rectangle is taken in by 2 on each side, so the text must be found whole inside the
      // button's edge.
      EXPECT_TRUE(testing::ShowsTextIn(display_.Surface(), button->Rect().Inflated(-2), button->Text(), button->Font()))
          << "language " << language << ": " << button->Text();
    }
    // Removed before the next language, so that only one tip page is on the desktop at a time.
    page->Destroy();
    RunLoop();
  });
}

TEST_F(InfoScreensTest, AboutShowsNoMapsAndTheFreePercentages) {
  for (int i = 0; i < 500; ++i) {
    char name[9];
    // "W00499" is six characters, so with its closing zero each name fits the nine bytes.
    std::snprintf(name, sizeof name, "W%05d", i);
    ASSERT_TRUE(WaypointNameIndex::Insert(name, int16_t(i)));
  }
  GetRouteRecords()[3].inUse = 1;
  GetTrackLog().count = 1999;
  AboutPercentages p = ComputeAboutPercentages(300, 100);
  // 300 out of 300 + 100 is 75 percent.
  EXPECT_EQ(p.data, 75);
  EXPECT_EQ(p.routes, 95);
  EXPECT_EQ(p.waypoints, 51);
  // With 1999 points stored the log still reads 1, and only at 2000 does it read 0: a small
  // remainder is not shown as nothing left.
  EXPECT_EQ(p.track, 1);
  // Both amounts are zero, so there is no total to divide by; the answer is 0.
  EXPECT_EQ(ComputeAboutPercentages(0, 0).data, 0);
  GetTrackLog().count = 2000;
  EXPECT_EQ(ComputeAboutPercentages(1, 0).track, 0);

  desktop_->Add(new AboutScreen, true);
  RunLoop();
  EXPECT_TRUE(ShowsText(kAll, "   No Base Map", ListRowFont()));
  EXPECT_TRUE(ShowsText(kAll, "No Detail Maps", ListRowFont()));
  EXPECT_TRUE(ShowsText(kAll, "   Size:  0 bytes", ListRowFont()));
  // The waypoint share computed above, now on the screen. It depends on the 500 names still being
  // stored when the screen opens.
  EXPECT_TRUE(ShowsText(kAll, " 51%   ", ListRowFont()));
  EXPECT_TRUE(ShowsText(kAll, "Rev. 1.44", ListRowFont()));
  Key(gui::kKeyEsc);
  EXPECT_EQ(TopAs<AboutScreen>(), nullptr);
}

}  // namespace
}  // namespace ostrel
