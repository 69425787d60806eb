// Global keys travelling down through stacked screens, the navigation page
// cycle and the page's own keys.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "frame/settings/settings_store.h"
#include "screens/common/screen_messages.h"
#include "screens/gis/start/welcome_screen.h"
#include "screens/nav/pages/nav_page_switching.h"
#include "screens/nav/map/map_page.h"
#include "screens/nav/pages/nav_pages.h"
#include "screens/waypoints/edit/waypoint_mark_screen.h"
#include "tests/screens/nav/page_recorder.h"
#include "tests/ui/ui_test_kit.h"
#include "ui/base/program_messages.h"
#include "ui/screen/short_caption.h"
#include "ui/screen/titled_screen.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {
namespace {

using testing::ScreenTest;

using testing::RecordingPage;

// Pushes keys into the message queue, lets the loop run and then looks at which windows remain and
// what the navigation settings say. The first tests stack titled screens over a recording page and
// check how far a key travels. The later ones step through the pages with the page index and page
// mask settings, including damaged indexes, and check the caption message and the role of the
// focus. Settings have to be written before a page is opened or a key is pushed, because they
// decide which page comes next.
class GlobalKeyTest : public ScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(GlobalKeyTest, ThreeStackedScreensCloseDownToThePageWhichActs) {
  const int key = GetParam();
  // Index 0 makes the step predictable: the Page key must lead to index 1, the map page. The
  // recording page stands in for the page at 0 and notes the keys that reach it.
  WriteSetting(setting::NavPageIndex, int32_t{0});
  auto* page = new RecordingPage;
  desktop_->Add(page, true);
  for (const char* title : {"One", "Two", "Three"}) desktop_->Add(new TitledScreen(title, false), true);
  ASSERT_EQ(Windows().size(), 4u);
  PushKey(key);
  // Without a fix the mark screen asks whether to go on: "Yes".
  bool answered = false;
  // The callback answers the question once. The flag keeps a second Enter from reaching the mark
  // screen that opens afterwards. It returns true only when it has pushed a key.
  RunLoop([&]() {
    if (answered || !dynamic_cast<YesNoWindow*>(desktop_->TopWindow())) return false;
    answered = true;
    PushKey(gui::kKeyEnter);
    return true;
  });
  const std::vector<gui::GuiWidget*> windows = Windows();
  // Whatever the key, none of the three plain screens may survive. The mark screen is excepted, as
  // it may be a titled screen too but was opened by the page.
  for (gui::GuiWidget* w : windows) EXPECT_EQ(dynamic_cast<TitledScreen*>(w) && !dynamic_cast<WaypointMarkScreen*>(w), false);
  switch (key) {
    case gui::kKeyPage:
      // The recording page is gone in this case, so its pointer is not used here, unlike in the
      // other cases.
      ASSERT_EQ(windows.size(), 1u) << "the page stepped on and replaced itself";
      EXPECT_NE(dynamic_cast<MapPage*>(windows[0]), nullptr);
      EXPECT_EQ(ReadSetting(setting::NavPageIndex), 1);
      break;
    case gui::kKeyLog:
      ASSERT_EQ(windows.size(), 2u);
      // Windows are listed from the top down: the newly opened screen comes first and the page
      // below it second.
      EXPECT_NE(dynamic_cast<WelcomeScreen*>(windows[0]), nullptr) << "no job: the page opened the Welcome screen";
      EXPECT_EQ(windows[1], page);
      EXPECT_EQ(page->keys, std::vector<int>{key});
      break;
    case gui::kKeyMark:
      ASSERT_EQ(windows.size(), 2u);
      EXPECT_NE(dynamic_cast<WaypointMarkScreen*>(windows[0]), nullptr) << "the page opened the mark screen";
      EXPECT_EQ(windows[1], page);
      EXPECT_EQ(page->keys, std::vector<int>{key});
      break;
    default:
      ASSERT_EQ(windows.size(), 1u);
      EXPECT_EQ(windows[0], page);
      EXPECT_EQ(page->keys, std::vector<int>{key}) << "the key reached the page once";
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, GlobalKeyTest,
                         ::testing::Values(gui::kKeyPage, gui::kKeyMenu, gui::kKeyLog, gui::kKeyMark));

TEST_F(ScreenTest, EscClosesOnlyTheTopScreen) {
  desktop_->Add(new RecordingPage, true);
  desktop_->Add(new TitledScreen("One", false), true);
  desktop_->Add(new TitledScreen("Two", false), true);
  PushKey(gui::kKeyEsc);
  RunLoop();
  // The recording page and "One" remain. Unlike the global keys above, Esc stops at the first
  // screen that takes it.
  EXPECT_EQ(Windows().size(), 2u);
}

TEST_F(ScreenTest, TypedCharacterOfAGlobalKeyNumberIsNoGlobalKey) {
  desktop_->Add(new RecordingPage, true);
  desktop_->Add(new TitledScreen("One", false), true);
  // The same numbers as the Mark and Esc keys, but flagged as typed characters. Both screens must
  // stay, so the flag has to be looked at before the number.
  PushKey(gui::kKeyMark, gui::kKeyCharacterMark);
  PushKey(gui::kKeyEsc, gui::kKeyCharacterMark);
  RunLoop();
  EXPECT_EQ(Windows().size(), 2u);
}

// One walk through the pages. The cases below expect 0x0140 to alternate between pages 6 and 8,
// 0x01FF to wrap from 8 to 0 and back, and 0x0000 and 0x0002 to stay on page 1. Both vectors need
// the same length, since they are read with one index.
struct CycleCase {
  uint16_t mask;
  int32_t start;
  std::vector<int> keys;
  std::vector<int32_t> indexes;  // NavPageIndex after each key
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const CycleCase& c, std::ostream* os) { *os << "mask " << c.mask << " from page " << c.start; }

class PageCycleTest : public ScreenTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(PageCycleTest, PageKeyAndEscStepThroughTheEnabledPages) {
  const CycleCase& c = GetParam();
  WriteSetting(setting::NavPageMask, c.mask);
  WriteSetting(setting::NavPageIndex, c.start);
  OpenCurrentNavigationPage();
  for (size_t i = 0; i < c.keys.size(); ++i) {
    gui::GuiWidget* before = desktop_->TopWindow();
    PushKey(c.keys[i]);
    RunLoop();
    const int32_t index = ReadSetting(setting::NavPageIndex);
    EXPECT_EQ(index, c.indexes[i]) << "key " << i;
    ASSERT_EQ(Windows().size(), 1u) << "the last page is never closed";
    gui::GuiWidget* page = desktop_->TopWindow();
    // Compares with the index before this key, which is the start page for the first one. The
    // window must be replaced exactly when the index changes; a step that leads nowhere keeps the
    // same page.
    const bool changed = i == 0 ? index != c.start : index != c.indexes[i - 1];
    EXPECT_EQ(page != before, changed);
    // Built only to compare its type with the page on screen. It is never added to the desktop, so
    // the test deletes it itself.
    NavPageScreen* expected = CreateNavigationPage(index);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(typeid(*page), typeid(*expected));
    delete expected;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Masks, PageCycleTest,
    ::testing::Values(CycleCase{0x0022, 1, {gui::kKeyPage, gui::kKeyPage, gui::kKeyEsc}, {0, 1, 0}},
                      CycleCase{0x0000, 1, {gui::kKeyPage, gui::kKeyEsc}, {1, 1}},
                      CycleCase{0x0002, 1, {gui::kKeyPage}, {1}},
                      CycleCase{0x01FF, 8, {gui::kKeyPage, gui::kKeyEsc, gui::kKeyEsc}, {0, 8, 7}},
                      CycleCase{0x0140, 6, {gui::kKeyPage, gui::kKeyPage}, {8, 6}}));

TEST_F(ScreenTest, DamagedPageIndexOpensTheMapPageAndIsRepaired) {
  // One past the last page, one before the first, and the largest value, which could not be
  // incremented without overflow.
  for (int32_t bad : {9, -1, 2147483647}) {
    WriteSetting(setting::NavPageIndex, bad);
    OpenCurrentNavigationPage();
    EXPECT_NE(TopAs<MapPage>(), nullptr) << bad;
    EXPECT_EQ(ReadSetting(setting::NavPageIndex), 1);
    // Clears the desktop so that the next bad index opens its own page and is not judged by the
    // one left here.
    desktop_->TopWindow()->Destroy();
    RunLoop();
  }
  WriteSetting(setting::NavPageMask, uint16_t{0x01FF});
  auto* page = new RecordingPage;
  desktop_->Add(page, true);
  // Damaged while a page is already open, so this time the repair has to happen in the key's step.
  // The result is 1 and not a step further.
  WriteSetting(setting::NavPageIndex, int32_t{2147483647});
  PushKey(gui::kKeyPage);
  RunLoop();
  EXPECT_NE(TopAs<MapPage>(), nullptr) << "a page key on a damaged index opens the map page";
  EXPECT_EQ(ReadSetting(setting::NavPageIndex), 1);
}

TEST_F(ScreenTest, PageIndexTwoIsTheCompassCardAndSixTheRoadView) {
  NavPageScreen* two = CreateNavigationPage(2);
  NavPageScreen* six = CreateNavigationPage(6);
  ASSERT_NE(dynamic_cast<CompassCardPage*>(two), nullptr);
  EXPECT_EQ(static_cast<CompassCardPage*>(two)->OpenedBy(), 0);
  EXPECT_NE(dynamic_cast<RoadViewPage*>(six), nullptr);
  // An index past the last page yields null, so callers have to check for it.
  EXPECT_EQ(CreateNavigationPage(9), nullptr);
  delete two;
  delete six;
}

TEST_F(ScreenTest, CaptionedPageLearnsItsCaptionFromTheMessage) {
  auto* page = new SpeedometerPage;
  desktop_->Add(page, true);
  EXPECT_EQ(page->DestinationCaption(), nullptr) << "known only once the message arrives";
  RunLoop();
  ShortCaption* caption = page->DestinationCaption();
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->Target(), page);
  // A second message must find the caption already known and keep it: the pointer stays the same.
  queue_.Push(gui::GuiMessage(kMsgCaptionRefresh, 0, page));
  RunLoop();
  EXPECT_EQ(page->DestinationCaption(), caption);
}

TEST_F(ScreenTest, PageWithoutTheFocusIgnoresThePageKey) {
  WriteSetting(setting::NavPageMask, uint16_t{0x01FF});
  WriteSetting(setting::NavPageIndex, int32_t{1});
  auto* page = new RecordingPage;
  desktop_->Add(page, true);
  desktop_->SetFocus(nullptr);
  ASSERT_FALSE(page->HasFocus());
  // Addressed to the page directly, so it arrives without the focus and the page itself has to
  // refuse it. With this mask a step would be possible and would show in the index.
  gui::GuiMessage key(gui::kMsgKeyDown, gui::kKeyPage, page);
  queue_.Push(key);
  RunLoop();
  EXPECT_EQ(desktop_->TopWindow(), page);
  EXPECT_EQ(ReadSetting(setting::NavPageIndex), 1);
}

}  // namespace
}  // namespace ostrel
