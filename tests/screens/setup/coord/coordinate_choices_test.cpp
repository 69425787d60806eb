// The hemisphere popup and the position format choice through the real
// kit: which button has the focus, what ending the popup tells its caller,
// and where the choice's keys go.
#include <gtest/gtest.h>

#include <vector>

#include "frame/settings/settings_store.h"
#include "platform/gui/core/gui_desktop.h"
#include "screens/setup/coord/hemisphere_popup.h"
#include "screens/setup/coord/position_format_choice.h"
#include "tests/ui/ui_test_kit.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {
namespace {

// RunModal does not return until the popup ends, so a test cannot press keys after calling it.
// ScriptKeys stores them beforehand and the idle callback feeds them in from inside the modal
// loop.
class CoordinateChoicesTest : public testing::ScreenTest {
 protected:
  // Feeds one key per idle turn.
  void ScriptKeys(std::vector<int> keys) {
    keys_ = std::move(keys);
    next_ = 0;
    SetIdle([this]() {
      // Returning false once the script is used up reports that nothing was pushed. The index
      // lives in the fixture, so ScriptKeys must reset it for a new script.
      if (next_ >= keys_.size()) return false;
      PushKey(keys_[next_++]);
      return true;
    });
  }
  std::vector<int> keys_;
  size_t next_ = 0;
};

TEST_F(CoordinateChoicesTest, PopupFocusesTheStoredHemisphereAndEnterAnswersWithIt) {
  struct Case {
    int32_t stored;
    std::vector<int> keys;
    int clicked;
  };
  const Case cases[] = {
      {1, {gui::kKeyEnter}, kHemisphereSouthId},
      {0, {gui::kKeyEnter}, kHemisphereNorthId},
      {0, {gui::kKeyDown, gui::kKeyEnter}, kHemisphereSouthId},
      {1, {gui::kKeyEsc}, 0},
  };
  for (const Case& c : cases) {
    WriteSetting(setting::UtmHemisphere, c.stored);
    auto* popup = new HemispherePopup;
    desktop_->Add(popup, true);
    gui::GuiWidget* expected = c.stored == 0 ? popup->NorthButton() : popup->SouthButton();
    EXPECT_EQ(desktop_->Focus(), expected) << "the stored hemisphere's button";
    ScriptKeys(c.keys);
    // Starts at -1 so that the 0 expected after ESC shows that RunModal wrote an answer, not that
    // the variable was left alone.
    int clicked = -1;
    const int result = popup->RunModal(&clicked);
    EXPECT_EQ(clicked, c.clicked);
    if (c.clicked != 0) {
      EXPECT_EQ(result, kListScreenClosedResult);
    }
    // Runs what the popup left in the queue before checking that no window remains, so the next
    // case starts on an empty desktop.
    RunLoop();
    EXPECT_TRUE(Windows().empty()) << "the popup closed";
  }
}

// Records the keys that reach it.
class KeyRecordingScreen : public TitledScreen {
 public:
  KeyRecordingScreen() : TitledScreen("Coord", false) {}
  int Message(const gui::GuiMessage& message) override {
    if (message.type == gui::kMsgKeyDown) keys.push_back(message.parameter);
    // Keys end here with 0, so TitledScreen never acts on them and an ESC cannot close the parent
    // in the middle of the test.
    return message.type == gui::kMsgKeyDown ? 0 : TitledScreen::Message(message);
  }
  std::vector<int> keys;
};

TEST_F(CoordinateChoicesTest, FormatChoiceFollowsTheListAndHandsKeysToItsParent) {
  auto* parent = new KeyRecordingScreen;
  desktop_->Add(parent, true);
  auto* choice = new PositionFormatChoice(gui::GuiRect(0, 0, 239, 319), "Coord System");
  parent->Add(choice, true);
  // The focus goes to the inner list, so a key found in parent->keys must have been passed up by
  // the choice.
  desktop_->SetFocus(choice->List());
  EXPECT_EQ(choice->IsPrimary(), 1);
  PushKey(gui::kKeyDown);
  RunLoop();
  EXPECT_EQ(choice->IsPrimary(), 0) << "Secondary chosen";
  PushKey(gui::kKeyUp);
  PushKey(gui::kKeyEnter);
  RunLoop();
  EXPECT_EQ(choice->IsPrimary(), 1);
  EXPECT_EQ(parent->keys, std::vector<int>{gui::kKeyEnter}) << "ENTER is the parent's";
  PushKey(gui::kKeyEsc);
  // The queue holds the ESC key and then this close message, which must reach the parent as a
  // second ESC.
  queue_.Push(gui::GuiMessage(gui::kMsgClose, 0, choice));
  RunLoop();
  EXPECT_EQ(parent->keys, (std::vector<int>{gui::kKeyEnter, gui::kKeyEsc, gui::kKeyEsc}))
      << "ESC, and the close message as ESC, go to the parent";
}

}  // namespace
}  // namespace ostrel
