// The start-up chain: splash, notices, language choice at the first start,
// warning, not-initialised screen and the region choice, the restart after a
// map change, and the warning's end when it is not accepted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapview/view/map_set_links.h"
#include "app/startup/first_screen.h"
#include "frame/language/font_roles.h"
#include "frame/language/ui_messages.h"
#include "screens/setup/language_screen.h"
#include "session/program_steps.h"
#include "frame/settings/settings_store.h"
#include "app/startup/startup_screens.h"
#include "navigation/state/navigation_state.h"
#include "platform/gui/core/text_fit_check.h"
#include "platform/win/message_loop.h"
#include "platform/win/win_constants.h"
#include "tests/support/shown_text.h"
#include "tests/support/text_number.h"
#include "tests/ui/ui_test_kit.h"
#include "screens/nav/pages/nav_page_screen.h"
#include "ui/region/region_screen.h"

namespace ostrel {
namespace {

using testing::ScreenTest;

// Walks the start-up screens with queued keys and ticks, then judges the result by the top window,
// the window count and the stored settings. A test enters the chain either through
// ShowFirstScreen, after writing the settings that steer it, or by adding one screen straight to
// the desktop. The message loop has to run after such a step before a screen change can be
// checked, which the fixture's key and tick helpers do themselves. Settings, notice source and
// navigation state outlive a test, so the fixture puts them into a known state.
std::vector<std::string> TwoNotices() { return {"Map data (c) Surveyors", "Not for marine use"}; }

class StartupScreensTest : public ScreenTest {
 protected:
  StartupScreensTest() {
    ResetSettingsToFactory();
    win::ResetMessageLoop();
    ClearProgramSteps();
    SetNoSdCardFlag(false);
    // No position yet, as at a first start (a fix another test left would
    // lead past the not-initialised screen).
    InitNavigationState(2);
  }
  ~StartupScreensTest() override {
    SetMapNoticeSource(nullptr);
    SetFirstStartSuccessor(nullptr);
    ResetSettingsToFactory();
    win::ResetMessageLoop();
  }
  void Key(int key) {
    PushKey(key);
    RunLoop();
  }
  // Runs the loop after each tick, so a screen opened by one tick is in place before the next
  // arrives. Tests can therefore check both sides of a time limit: n - 1 ticks, then one more.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      PushTick();
      RunLoop();
    }
  }
  // Looks for the quit message without removing it, so asking does not change the queue.
  bool QuitPosted() {
    win::WinMessage message{};
    return win::PeekMessage(message, win::kWmQuit, win::kWmQuit, false);
  }
};

TEST_F(StartupScreensTest, FirstStartWalksNoticesLanguageWarningToTheRegionChoice) {
  SetMapNoticeSource(&TwoNotices);
  ShowFirstScreen(desktop_.get(), 0);
  RunLoop();
  ASSERT_NE(TopAs<SplashScreen>(), nullptr);
  Key(gui::kKeyDown);
  ASSERT_NE(TopAs<SplashScreen>(), nullptr) << "other keys are swallowed";
  // The ignored key neither ended the splash nor changed its count: it still stands after
  // kSplashPeriods - 1 ticks and goes with the next.
  Ticks(kSplashPeriods - 1);
  ASSERT_NE(TopAs<SplashScreen>(), nullptr);
  Ticks(1);
  ASSERT_NE(TopAs<MapNoticesScreen>(), nullptr);
  Key(gui::kKeyEnter);
  ASSERT_NE(TopAs<LanguageScreen>(), nullptr);
  Key(gui::kKeyEnter);
  EXPECT_EQ(ReadSetting(setting::LanguageChosen), 1);
  ASSERT_NE(TopAs<DisclaimerScreen>(), nullptr);
  Key(gui::kKeyEnter);
  ASSERT_NE(TopAs<NotInitialisedScreen>(), nullptr) << "no position yet";
  Key(gui::kKeyEnter);
  ASSERT_NE(TopAs<RegionScreen>(), nullptr);
  std::vector<gui::GuiWidget*> windows = Windows();
  ASSERT_EQ(windows.size(), 2u) << "every start-up screen has gone";
  // Entry 0 is the top window, so entry 1 is the page lying under the region choice.
  EXPECT_NE(dynamic_cast<NavPageScreen*>(windows[1]), nullptr);
}

TEST_F(StartupScreensTest, LaterStartGoesFromTheSplashStraightToThePage) {
  WriteSetting(setting::LanguageChosen, uint8_t{1});
  // 12 lies outside the valid page indexes, which makes the start fall back to page 1.
  WriteSetting(setting::NavPageIndex, int32_t{12});
  ShowFirstScreen(desktop_.get(), 0);
  RunLoop();
  // Enter ends the splash at once, without waiting for its ticks. With the language chosen and no
  // notice source set, neither notices nor warning follow.
  Key(gui::kKeyEnter);
  EXPECT_EQ(Windows().size(), 1u);
  EXPECT_NE(TopAs<NavPageScreen>(), nullptr);
  EXPECT_EQ(ReadSetting(setting::NavPageIndex), 1) << "a damaged index is repaired to the map page";
}

TEST_F(StartupScreensTest, NoticesAfterTheLanguageWasChosenLeadToTheWarning) {
  WriteSetting(setting::LanguageChosen, uint8_t{1});
  SetMapNoticeSource(&TwoNotices);
  desktop_->Add(new MapNoticesScreen(TwoNotices()), false);
  // No key is pressed: the notices give way by themselves within kSplashPeriods ticks.
  Ticks(kSplashPeriods);
  EXPECT_NE(TopAs<DisclaimerScreen>(), nullptr);
}

// The notices title is two lines ("Database Copyright", "Notices"): each
// shows whole and centred in the caption font, in every language, the
// notice lines below it, and nothing of the screen is drawn cut.
TEST_F(StartupScreensTest, TheNoticesTitleShowsItsLinesWholeInEveryLanguage) {
  testing::EveryLanguage([&](int language) {
    auto* screen = new MapNoticesScreen(TwoNotices());
    desktop_->Add(screen, true);
    RunLoop();
    const std::string title = GetUiMessage(testing::TextNumber(94));
    const size_t lineBreak = title.find('\n');
    EXPECT_NE(lineBreak, std::string::npos) << language;
    const gui::GuiFont* captionFont = SlotFont(gui::BuiltInFontId::kComicSans16);
    // Room for two caption lines and 12 pixels more: a font height of 20 gives a bottom of 52, and
    // the notices are then looked for from row 53 down.
    const gui::GuiRect captionArea(0, 0, 239, 2 * captionFont->height + 12);
    // If the break is missing, npos + 1 wraps to 0 and both pieces are the whole title, so substr
    // stays valid and the loop goes on to the other languages.
    for (const std::string& line : {title.substr(0, lineBreak), title.substr(lineBreak + 1)}) {
      EXPECT_TRUE(testing::ShowsTextIn(display_.Surface(), captionArea, line.c_str(), captionFont))
          << "language " << language << ": " << line;
    }
    const gui::GuiFont* noticeFont = SlotFont(gui::BuiltInFontId::kBArial16);
    const gui::GuiRect below(0, captionArea.bottom + 1, 239, 319);
    for (const std::string& notice : TwoNotices()) {
      EXPECT_TRUE(testing::ShowsTextIn(display_.Surface(), below, notice.c_str(), noticeFont)) << language;
    }
    // Each pass adds its own screen, so this one must be gone before the next language is drawn.
    screen->Destroy();
    RunLoop();
  });
}

TEST_F(StartupScreensTest, UnacceptedWarningRequestsTheQuitOnlyOnce) {
  WriteSetting(setting::StartupMode, int32_t{1});
  desktop_->Add(new DisclaimerScreen, false);
  EXPECT_EQ(TopAs<DisclaimerScreen>()->KeptStartupMode(), 1);
  // The screen keeps the start mode for itself and clears the stored one, before any message has
  // run.
  EXPECT_EQ(ReadSetting(setting::StartupMode), 0);
  Ticks(kDisclaimerPeriods - 1);
  EXPECT_FALSE(QuitPosted());
  Ticks(1);
  EXPECT_TRUE(QuitPosted());
  // The program's end runs the shutdown sequence; the warning does not.
  for (const std::string& step : ProgramSteps()) EXPECT_NE(step, "ShutdownHook");
}

TEST_F(StartupScreensTest, WarningKeysStepTheContrastWithinItsRange) {
  desktop_->Add(new DisclaimerScreen, false);
  WriteSetting(setting::DisplayContrast, int16_t{15});
  // Left raises the contrast and Right lowers it. The value stops at 16 and at 0 instead of
  // wrapping, and neither key accepts the warning.
  Key(gui::kKeyLeft);
  EXPECT_EQ(ReadSetting(setting::DisplayContrast), 16);
  Key(gui::kKeyLeft);
  EXPECT_EQ(ReadSetting(setting::DisplayContrast), 16);
  WriteSetting(setting::DisplayContrast, int16_t{0});
  Key(gui::kKeyRight);
  EXPECT_EQ(ReadSetting(setting::DisplayContrast), 0);
  EXPECT_NE(TopAs<DisclaimerScreen>(), nullptr);
}

TEST_F(StartupScreensTest, RestartAfterAMapChangeSkipsSplashAndWarning) {
  WriteSetting(setting::StartupMode, int32_t{2});
  ShowFirstScreen(desktop_.get(), 0);
  // Read before the loop runs: ShowFirstScreen itself uses up the mode, so the restart applies to
  // one start only.
  EXPECT_EQ(ReadSetting(setting::StartupMode), 0);
  RunLoop();
  ASSERT_EQ(Windows().size(), 1u) << "the restart screen destroyed itself";
  EXPECT_NE(TopAs<NotInitialisedScreen>(), nullptr);
}

TEST_F(StartupScreensTest, OtherKeyOnNotInitialisedOpensThePageOnTop) {
  desktop_->Add(new NotInitialisedScreen, false);
  // Enter would lead to the region choice here; another key opens the page.
  Key(gui::kKeyDown);
  EXPECT_NE(TopAs<NavPageScreen>(), nullptr);
}

TEST_F(StartupScreensTest, MissingCardIsNotedOnlyWhenDataGoesToIt) {
  WriteSetting(setting::LanguageChosen, uint8_t{1});
  ShowFirstScreen(desktop_.get(), 0);
  EXPECT_FALSE(IsNoSdCardFlagSet());
  // With the factory storage setting the flag stayed clear; 1 sends data to the card. The calls
  // that must leave the flag clear come before the one that sets it, so a flag already set cannot
  // blur their result.
  WriteSetting(setting::DataStorage, int32_t{1});
  ShowFirstScreen(desktop_.get(), 5);
  EXPECT_FALSE(IsNoSdCardFlagSet()) << "mode 5 skips the check";
  ShowFirstScreen(desktop_.get(), 0);
  EXPECT_TRUE(IsNoSdCardFlagSet());
}

}  // namespace
}  // namespace ostrel
