// Key and character translation of the main window.
#include <gtest/gtest.h>

#include <ostream>

#include "frame/window/key_translation.h"
#include "frame/window/main_window.h"
#include "platform/gui/base/gui_constants.h"
#include "tests/app/window/main_window_fixture.h"

namespace ostrel {
namespace {

using gui::GuiMessage;
using testing::MainWindowTest;

// Sends Windows key and character messages through the window procedure and checks the kit
// messages that land in the queue. Two tables run one case per fresh fixture, and the single tests
// below them cover sequences where one message changes the meaning of the next. That memory (last
// key code, repeat count, Shift, a preceding "3", the keypad mode) outlives a message, so the
// order of the sends matters. TakeKit empties the queue, so a check sees just what was sent since
// the previous take.
struct KeyCase {
  uint32_t vk;
  int code;
};

class KeyDownTable : public MainWindowTest, public ::testing::WithParamInterface<KeyCase> {};

// A code of 0 in the table means the key is not translated: neither its press nor its release may
// queue a message, yet the last key code must still read 0.
TEST_P(KeyDownTable, KeyDownAndUpGiveTheKitKey) {
  const KeyCase c = GetParam();
  KeyDown(c.vk);
  // Taken before the release, so that each half is judged alone.
  std::vector<GuiMessage> down = TakeKit();
  EXPECT_EQ(GetLastKeyCode(), c.code);
  KeyUp(c.vk);
  std::vector<GuiMessage> up = TakeKit();
  if (c.code == 0) {
    EXPECT_TRUE(down.empty());
    EXPECT_TRUE(up.empty());
    return;
  }
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].type, gui::kMsgKeyDown);
  EXPECT_EQ(down[0].parameter, c.code);
  EXPECT_EQ(down[0].word, 0u);
  EXPECT_EQ(down[0].target, nullptr);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].type, gui::kMsgKeyUp);
  EXPECT_EQ(up[0].parameter, c.code);
}

// Several keys may share a code: Tab without Shift gives 11, the same as the down arrow. Digits,
// letters, Shift, Caps Lock and F1 stand for the keys that are left to their character message or
// give nothing.
INSTANTIATE_TEST_SUITE_P(
    Keypad, KeyDownTable,
    ::testing::Values(KeyCase{win::kVkLeft, 6}, KeyCase{win::kVkRight, 7}, KeyCase{win::kVkUp, 10},
                      KeyCase{win::kVkDown, 11}, KeyCase{win::kVkTab, 11}, KeyCase{win::kVkReturn, 13},
                      KeyCase{win::kVkEscape, 27}, KeyCase{win::kVkBack, 306}, KeyCase{win::kVkDelete, 300},
                      KeyCase{win::kVkInsert, 301}, KeyCase{win::kVkHome, 302}, KeyCase{win::kVkEnd, 303},
                      KeyCase{win::kVkPrior, 304}, KeyCase{win::kVkNext, 305}, KeyCase{win::kVkAdd, 2},
                      KeyCase{win::kVkSubtract, 3}, KeyCase{win::kVkMultiply, 5}, KeyCase{win::kVkDivide, 9},
                      KeyCase{win::kVkShift, 0}, KeyCase{win::kVkCapital, 0}, KeyCase{win::kVk3, 0},
                      KeyCase{win::kVkA, 0}, KeyCase{win::kVkF1, 0}));

// A code of 0 means the character is swallowed. {'w', 2, false} acts as the key that the keypad
// plus also gives, while {'a', 97, true} is plain text and carries its own number.
struct CharCase {
  uint32_t character;
  int code;
  bool marked;  // typed as a character, not a key of the keypad
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const CharCase& c, std::ostream* os) {
  *os << "character " << c.character << " -> " << c.code << (c.marked ? ", typed" : "");
}

class CharTable : public MainWindowTest, public ::testing::WithParamInterface<CharCase> {};

// A character has no release of its own, so one message must yield both the press and the release,
// with the same code and the same mark on each.
TEST_P(CharTable, CharacterGivesKeyDownAndUp) {
  const CharCase c = GetParam();
  Char(c.character);
  std::vector<GuiMessage> kit = TakeKit();
  if (c.code == 0) {
    EXPECT_TRUE(kit.empty());
    return;
  }
  ASSERT_EQ(kit.size(), 2u);
  EXPECT_EQ(kit[0].type, gui::kMsgKeyDown);
  EXPECT_EQ(kit[1].type, gui::kMsgKeyUp);
  for (const GuiMessage& m : kit) {
    EXPECT_EQ(m.parameter, c.code);
    EXPECT_EQ((m.word & kKeyCharacterMark) != 0, c.marked);
  }
}

// Case matters: 'Z' gives 2 but 'z' gives 3, and 'm' gives 8 but 'M' gives 17. The last row,
// 0x10000, is the first value that no longer fits in 16 bits, and it gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Characters, CharTable,
    ::testing::Values(CharCase{'+', 2, false}, CharCase{'w', 2, false}, CharCase{'Z', 2, false},
                      CharCase{'-', 3, false}, CharCase{'d', 3, false}, CharCase{'z', 3, false},
                      CharCase{'*', 5, false}, CharCase{'n', 5, false}, CharCase{'t', 5, false},
                      CharCase{'m', 8, false}, CharCase{'/', 9, false}, CharCase{'g', 9, false},
                      CharCase{'M', 17, false}, CharCase{'a', 97, true}, CharCase{'3', 51, true},
                      CharCase{0xE9, 0xE9, true}, CharCase{0x3042, 0x3042, true},
                      // "#" only after the "3" key.
                      CharCase{'#', 0, false},
                      // Control characters and the numbers of the editing keys are
                      // typed characters: marked, so the kit never reads them as
                      // device or function keys.
                      CharCase{2, 2, true}, CharCase{3, 3, true}, CharCase{8, 8, true}, CharCase{9, 9, true},
                      CharCase{13, 13, true}, CharCase{17, 17, true}, CharCase{0x7F, 0x7F, true},
                      CharCase{300, 300, true}, CharCase{306, 306, true}, CharCase{307, 307, true},
                      CharCase{0x10000, 0, false}));

// Windows follows a key press with its character. By itself '+' would queue a press and a release
// of code 2, so without the suppression the plus key would count twice and four messages would
// arrive here.
TEST_F(MainWindowTest, TranslatedKeySuppressesItsCharacter) {
  KeyDown(win::kVkAdd);
  Char('+');
  KeyUp(win::kVkAdd);
  std::vector<GuiMessage> kit = TakeKit();
  ASSERT_EQ(kit.size(), 2u);
  EXPECT_EQ(kit[0].type, gui::kMsgKeyDown);
  EXPECT_EQ(kit[0].parameter, 2);
  EXPECT_EQ(kit[1].type, gui::kMsgKeyUp);
  KeyDown(win::kVkReturn);
  Char('\r');
  // Just the press of Return, since no release was sent; a '\r' let through would have added two
  // more.
  EXPECT_EQ(TakeKit().size(), 1u);
}

TEST_F(MainWindowTest, UntranslatedKeyLetsItsCharacterThrough) {
  KeyDown(win::kVkA);
  EXPECT_EQ(GetLastKeyCode(), 0);
  Char('a');
  std::vector<GuiMessage> kit = TakeKit();
  ASSERT_EQ(kit.size(), 2u);
  EXPECT_EQ(kit[0].parameter, 97);
}

// Shift is remembered from its own key messages, so it has to go down before Tab and come up
// before the second Tab.
TEST_F(MainWindowTest, ShiftTabIsUpAndTabAloneIsDown) {
  KeyDown(win::kVkShift);
  EXPECT_TRUE(TakeKit().empty()) << "Shift itself gives no message";
  KeyDown(win::kVkTab);
  std::vector<GuiMessage> kit = TakeKit();
  ASSERT_EQ(kit.size(), 1u);
  EXPECT_EQ(kit[0].parameter, gui::kKeyUp);
  EXPECT_EQ(kit[0].word, kShiftStateHeld);
  KeyUp(win::kVkTab);
  KeyUp(win::kVkShift);
  // Drops the release of Tab, which would otherwise be counted with the next press.
  TakeKit();
  KeyDown(win::kVkTab);
  kit = TakeKit();
  ASSERT_EQ(kit.size(), 1u);
  EXPECT_EQ(kit[0].parameter, gui::kKeyDown);
  EXPECT_EQ(kit[0].word, 0u);
}

TEST_F(MainWindowTest, ThreeKeyThenHashIsTheMenuKey) {
  KeyDown(win::kVk3);
  EXPECT_TRUE(TakeKit().empty());
  EXPECT_EQ(GetLastKeyCode(), 0);
  Char('#');
  std::vector<GuiMessage> kit = TakeKit();
  ASSERT_EQ(kit.size(), 2u);
  EXPECT_EQ(kit[0].parameter, gui::kKeyMenu);
  // Unmarked, so it reads as a device key and not as typed text.
  EXPECT_EQ(kit[0].word & kKeyCharacterMark, 0u);
  // Any other key in between forgets the "3".
  KeyDown(win::kVk3);
  // This press gives code 0 and no message, but it still clears the remembered "3"; the "#" is
  // then dropped as it is when typed alone.
  KeyDown(win::kVkA);
  Char('#');
  EXPECT_TRUE(TakeKit().empty());
}

// In this mode the four keypad operators are no longer translated on the press, so their
// characters pass and arrive marked as text.
TEST_F(MainWindowTest, KeypadCharModeTypesTheKeypadCharacters) {
  SetKeypadCharMode(1);
  struct {
    uint32_t vk;
    uint32_t character;
  } keys[] = {{win::kVkAdd, '+'}, {win::kVkSubtract, '-'}, {win::kVkMultiply, '*'}, {win::kVkDivide, '/'}};
  for (const auto& k : keys) {
    // A value no key gives, so the 0 read below proves that this press wrote it.
    SetLastKeyCode(-1);
    KeyDown(k.vk);
    EXPECT_EQ(GetLastKeyCode(), 0);
    EXPECT_FALSE(IsKeyDownTranslated());
    Char(k.character);
    KeyUp(k.vk);
    std::vector<GuiMessage> kit = TakeKit();
    // Both come from the character; the press and release of the key itself add none.
    ASSERT_EQ(kit.size(), 2u) << char(k.character);
    EXPECT_EQ(kit[0].type, gui::kMsgKeyDown);
    EXPECT_EQ(kit[0].parameter, int(k.character));
    EXPECT_NE(kit[0].word & kKeyCharacterMark, 0u);
  }
  // Letters type themselves instead of acting as device keys.
  Char('w');
  // Outside this mode 'w' would come as code 2.
  std::vector<GuiMessage> kit = TakeKit();
  ASSERT_EQ(kit.size(), 2u);
  EXPECT_EQ(kit[0].parameter, 'w');
  // "#" types itself, except after the "3" key.
  Char('#');
  kit = TakeKit();
  ASSERT_EQ(kit.size(), 2u);
  EXPECT_EQ(kit[0].parameter, '#');
  KeyDown(win::kVk3);
  Char('#');
  EXPECT_TRUE(TakeKit().empty());
}

// Each press without a release in between counts as a repeat, so the count runs 1, 2, 3 and falls
// to 0 on the release.
TEST_F(MainWindowTest, HeldKeyRepeatsUntilItsKeyUp) {
  for (int i = 1; i <= 3; ++i) {
    KeyDown(win::kVkLeft);
    EXPECT_EQ(GetKeyRepeatCount(), i);
  }
  // TakeKitOfType discards the other types too, so the presses are taken before the release is
  // sent.
  EXPECT_EQ(TakeKitOfType(gui::kMsgKeyDown).size(), 3u);
  KeyUp(win::kVkLeft);
  EXPECT_EQ(GetKeyRepeatCount(), 0);
  EXPECT_EQ(TakeKitOfType(gui::kMsgKeyUp).size(), 1u);
}

TEST_F(MainWindowTest, KeyUpLeavesTheLastKeyCode) {
  SetLastKeyCode(-1);
  KeyDown(win::kVkDown);
  KeyUp(win::kVkDown);
  // This is the code of the down arrow, 11, not the press message type kMsgKeyDown.
  EXPECT_EQ(GetLastKeyCode(), gui::kKeyDown);
  Char('a');
  EXPECT_EQ(GetLastKeyCode(), gui::kKeyDown) << "characters do not touch it";
}

// A long operation on the GUI thread sees a key that arrives while it runs:
// the host's input comes in through the input pump that peeking runs.
TEST_F(MainWindowTest, PendingKeyDownReachesLastKeyCodeDuringALongOperation) {
  win::WindowHandle window = window_;
  bool delivered = false;
  // The flag makes the pump post the key once; a refused post is tried again at the next peek.
  // Without it every peek would bring another Escape and the last poll could not come back empty.
  win::SetInputPump([&] {
    if (!delivered) delivered = win::PostMessage(window, win::kWmKeyDown, win::kVkEscape, 0);
  });
  // Queued ahead of the key, so the poll has to find the key behind it and leave the paint message
  // in place.
  win::PostMessage(window_, win::kWmPaint, 0, 0);
  SetLastKeyCode(-1);
  EXPECT_TRUE(PollPendingKeyDownsOf(window_));
  EXPECT_EQ(GetLastKeyCode(), gui::kKeyEsc);
  std::vector<GuiMessage> kit = TakeKit();
  ASSERT_EQ(kit.size(), 1u) << "the key, but nothing else was dispatched";
  EXPECT_EQ(kit[0].type, gui::kMsgKeyDown);
  win::WinMessage left;
  ASSERT_TRUE(win::PeekMessage(left, 0, 0, true));
  EXPECT_EQ(left.message, win::kWmPaint) << "other messages wait for the loop";
  // The key is gone from the queue and the pump has nothing more to post.
  EXPECT_FALSE(PollPendingKeyDownsOf(window_));
}

}  // namespace
}  // namespace ostrel
