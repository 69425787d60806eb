// The choice window: its buttons and lines, and how keys close it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "platform/gui/controls/gui_text_part.h"
#include "screens/nav/menu/choice_window.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "tests/ui/widgets_recorder.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

using testing::NavScreenTest;

// Drives real choice windows on the test desktop and reads back their buttons, text lines and
// modal result. This helper fixes the caption and the four button texts, so that a case varies
// just the button count and the text, "$" being the line break. The layout tests add a window,
// compare its rectangles with the font heights, then destroy it and run the loop before the next
// case. The key tests push their keys first and let RunModal() consume them, since the call
// returns only once the window has closed.
ChoiceWindow* MakeWindow(int count, const char* text = "One$Two") {
  return new ChoiceWindow("Tips", text, count, "OK", "Don't show again", "Cancel", "Close");
}

TEST_F(NavScreenTest, ChoiceWindowStacksTwoToFourButtonsTopDown) {
  struct Case {
    int count;
    std::vector<int> ids;
    std::vector<std::string> texts;
  };
  // Counts outside two to four are held to that range: 1 gives the same two buttons as 2, and 7
  // the same four as 4.
  const std::vector<Case> cases = {
      {1, {1007, 1006}, {"OK", "Don't show again"}},
      {2, {1007, 1006}, {"OK", "Don't show again"}},
      {3, {1007, 1006, 1003}, {"OK", "Don't show again", "Cancel"}},
      {4, {1007, 1006, 1003, 1000}, {"OK", "Don't show again", "Cancel", "Close"}},
      {7, {1007, 1006, 1003, 1000}, {"OK", "Don't show again", "Cancel", "Close"}},
  };
  const int h = gui::FontHeight(ListRowFont()) + 6;
  for (const Case& c : cases) {
    ChoiceWindow* window = MakeWindow(c.count);
    desktop_->Add(window, true);
    // Has to be an ASSERT: the loop below runs to ButtonCount() and indexes the expected ids and
    // texts with it.
    ASSERT_EQ(window->ButtonCount(), int(c.ids.size())) << c.count;
    EXPECT_EQ(window->Rect(), gui::GuiRect(11, 20, 227, 278));
    EXPECT_EQ(window->FirstChild(), window->Button(0)) << "the top button is the first child";
    const gui::GuiRect client = window->ClientRect();
    for (int k = 0; k < window->ButtonCount(); ++k) {
      gui::GuiTextButton* button = window->Button(k);
      EXPECT_EQ(button->Id(), c.ids[size_t(k)]);
      EXPECT_STREQ(button->Text(), c.texts[size_t(k)].c_str());
      // Buttons are stacked up from the bottom edge, h apart. With three of them the tops lie 3h +
      // 6, 2h + 6 and h + 6 above client.bottom, so the last one ends 7 above it.
      const int top = client.bottom - (h * (window->ButtonCount() - k) + 6);
      EXPECT_EQ(button->Rect(), gui::GuiRect(client.left + 4, top, client.right - 6, top + h - 1));
    }
    EXPECT_EQ(window->Button(window->ButtonCount()), nullptr);
    EXPECT_EQ(desktop_->Focus(), window->Button(0)) << "the top button has the focus";
    EXPECT_TRUE(ShowsText(window->Button(0)->Rect(), "OK", ListRowFont()));
    window->Destroy();
    RunLoop();
  }
}

TEST_F(NavScreenTest, ChoiceWindowSplitsItsTextAtDollarsAndCentresTheLines) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  // Empty pieces count as lines: "A$$B" gives three, "End$" two and "" one. The 25 letters stop
  // after 21, and the rest is dropped, not wrapped.
  const std::vector<Case> cases = {
      {"Press right$or left arrow", {"Press right", "or left arrow"}},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", {"ABCDEFGHIJKLMNOPQRSTU"}},
      {"no dollar", {"no dollar"}},
      {"A$$B", {"A", "", "B"}},
      {"End$", {"End", ""}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    ChoiceWindow* window = MakeWindow(2, c.text);
    desktop_->Add(window, true);
    std::vector<std::string> lines;
    for (gui::GuiPrompt* line : window->Lines()) lines.push_back(line->Text());
    EXPECT_EQ(lines, c.lines) << c.text;
    const int hX = gui::FontHeight(DefaultTextFont());
    for (size_t i = 0; i < window->Lines().size(); ++i) {
      gui::GuiPrompt* line = window->Lines()[i];
      const int w = gui::MeasureText(line->Text(), DefaultTextFont());
      EXPECT_EQ(line->Rect().top, 36 + hX * int(i + 1));
      // 216 is the window's width, 227 - 11. A text 100 wide starts at 11 + 58 = 69; one wider
      // than 212 stays at 13, so it never moves further left.
      EXPECT_EQ(line->Rect().left, 216 - w < 4 ? 13 : 11 + (216 - w) / 2);
    }
    window->Destroy();
    RunLoop();
  }
  ChoiceWindow* window = MakeWindow(2, "Press right$or left arrow");
  desktop_->Add(window, true);
  EXPECT_TRUE(ShowsText(window->Lines()[1]->Rect(), "or left arrow", DefaultTextFont()));
}

TEST_F(NavScreenTest, ChoiceWindowCutsJapaneseLinesBetweenCharacters) {
  WriteSetting(setting::UiLanguage, int32_t{9});
  // Two single bytes, then two-byte characters: byte 21 would split one.
  const std::string text = "ab\x88\x9F\x88\xA0\x88\xA1\x88\xA2\x88\xA3\x88\xA4\x88\xA5\x88\xA6\x88\xA7\x88\xA8";
  ChoiceWindow* window = MakeWindow(2, text.c_str());
  desktop_->Add(window, false);
  ASSERT_EQ(window->Lines().size(), 1u);
  // The text has 22 bytes, with the last character in bytes 20 and 21 counted from zero. Keeping
  // 21 would leave half of it, so the cut falls back to 20.
  EXPECT_EQ(std::string(window->Lines()[0]->Text()), text.substr(0, 20));
}

TEST_F(NavScreenTest, ChoiceWindowDeviceKeysCloseItAndGoOnExceptEsc) {
  struct Case {
    int count;
    int key;
    int result;
    bool reposted;
  };
  // The result follows the button count, not the key: 1007 with two buttons, 1003 with three or
  // four.
  const std::vector<Case> cases = {
      {2, gui::kKeyPage, 1007, true}, {2, gui::kKeyEsc, 1007, false}, {2, gui::kKeyMenu, 1007, true},
      {2, 12, 1007, true},            {3, gui::kKeyLog, 1003, true},  {4, gui::kKeyMark, 1003, true},
      {4, gui::kKeyEsc, 1003, false},
  };
  for (const Case& c : cases) {
    auto* beneath = new testing::RecordingWindow;
    desktop_->Add(beneath, false);
    ChoiceWindow* window = MakeWindow(c.count);
    desktop_->Add(window, true);
    PushKey(c.key);
    EXPECT_EQ(window->RunModal(), c.result) << c.key;
    RunLoop();
    EXPECT_EQ(desktop_->TopWindow(), beneath);
    const auto keys = beneath->OfType(gui::kMsgKeyDown);
    // The window beneath gets the closing key once, except for Esc, which ends at the choice
    // window.
    EXPECT_EQ(keys.size(), c.reposted ? 1u : 0u) << c.key;
    if (!keys.empty()) {
      EXPECT_EQ(keys[0].parameter, c.key);
    }
    beneath->Destroy();
    RunLoop();
  }
}

TEST_F(NavScreenTest, ChoiceWindowButtonsCloseWithTheirIds) {
  // Enter presses the focused button and each Down moves one further, so three Downs reach the
  // fourth, id 1000.
  for (const auto& [keys, result] : std::vector<std::pair<std::vector<int>, int>>{
           {{gui::kKeyEnter}, 1007},
           {{gui::kKeyDown, gui::kKeyEnter}, 1006},
           {{gui::kKeyDown, gui::kKeyDown, gui::kKeyDown, gui::kKeyEnter}, 1000}}) {
    ChoiceWindow* window = MakeWindow(4);
    desktop_->Add(window, true);
    for (int key : keys) PushKey(key);
    EXPECT_EQ(window->RunModal(), result);
    RunLoop();
    EXPECT_TRUE(desktop_->Children().empty());
  }
}

}  // namespace
}  // namespace ostrel
