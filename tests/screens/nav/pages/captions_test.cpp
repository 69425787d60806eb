// Caption bars, short captions, the data-field box and text cuts.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "platform/gui/text/text_codec.h"
#include "tests/ui/ui_test_kit.h"
#include "ui/dialogs/box_text.h"
#include "screens/nav/pages/data_field_box.h"
#include "ui/base/program_messages.h"
#include "ui/screen/short_caption.h"
#include "navigation/guidance/destination_caption.h"
#include "frame/language/text_cut.h"

namespace ostrel {
namespace {

using testing::ScreenTest;

// File-wide because the text provider is a plain function pointer and cannot carry an object's
// state.
bool g_japanese = false;
bool IsJapanese() { return g_japanese; }

// Turns two-byte text on for the scope of one object. The destructor also runs when an ASSERT
// leaves the test early, so the setting does not leak into later tests. Do not nest two: the inner
// one's end switches the mode off for the outer one as well.
class JapaneseText {
 public:
  JapaneseText() {
    g_japanese = true;
    gui::SetDoubleByteTextProvider(&IsJapanese);
  }
  ~JapaneseText() {
    g_japanese = false;
    gui::SetDoubleByteTextProvider(nullptr);
  }
};

TEST_F(ScreenTest, CentredCaptionStyleDropsTheOtherJustifyBits) {
  // 0xE0 is 0x80, 0x40 and 0x20 together; with 0x80 present the other two are dropped. The next
  // case shows that 0x800 survives.
  EXPECT_EQ(CaptionBar("T", 0xE0).Style(), 0x80);
  EXPECT_EQ(CaptionBar("T", 0x80 | 0x800 | 0x20).Style(), 0x880);
  EXPECT_EQ(CaptionBar("T", 0x41).Style(), 0x41) << "no centring asked: left alone";
}

TEST_F(ScreenTest, ShortCaptionKeepsNineteenBytesAndTellsItsTarget) {
  gui::GuiWindow target(gui::GuiRect(0, 0, 99, 99));
  // The text has 25 letters, so the last six, T to Y, are lost.
  ShortCaption caption("ABCDEFGHIJKLMNOPQRSTUVWXY", &target, 1);
  EXPECT_STREQ(caption.OwnText(), "ABCDEFGHIJKLMNOPQRS");
  EXPECT_STREQ(caption.Text(), "ABCDEFGHIJKLMNOPQRS");
  gui::GuiMessage m;
  ASSERT_TRUE(queue_.Take(m));
  EXPECT_EQ(m.type, kMsgCaptionCreated);
  EXPECT_EQ(m.target, &target);
  EXPECT_EQ(m.source, &caption);
  // Compares addresses, not characters: the message carries the caption's own buffer rather than a
  // copy.
  EXPECT_EQ(m.Pointer(), caption.OwnText());
  EXPECT_TRUE(queue_.IsEmpty()) << "posted once";
}

TEST_F(ScreenTest, ShortCaptionWithoutTargetNeverPostsNorChangesItsText) {
  ShortCaption caption("Speed", nullptr, 1);
  EXPECT_TRUE(queue_.IsEmpty());
  // With no target, even an explicit refill with a formatter leaves the text as it was.
  caption.Refill(&FormatDestinationCaption);
  EXPECT_STREQ(caption.OwnText(), "Speed");
}

TEST_F(ScreenTest, ShortCaptionCutKeepsTwoByteCharactersWhole) {
  JapaneseText japanese;
  // The two-byte character fills bytes 19 and 20, so a plain cut at 19 would keep only its first
  // half. The cut steps back to 18 instead.
  const std::string text = std::string(18, 'a') + "\x88\x9F" + "b";
  ShortCaption caption(text.c_str(), nullptr, 1);
  EXPECT_EQ(std::string(caption.OwnText()), std::string(18, 'a'));
}

TEST_F(ScreenTest, DataFieldBoxSplitsItsRowsByTheFontHeights) {
  gui::GuiWindow screen(gui::GuiRect(0, 0, 239, 319), 0, gui::kFrameNone);
  // Both prompts use the 10-pixel block font here: an even split.
  DataFieldBox box(gui::GuiRect(10, 100, 109, 140), "12.5", &screen);
  const gui::GuiRect header = box.HeaderPrompt()->Rect();
  const gui::GuiRect value = box.ValuePrompt()->Rect();
  // The sum is 119.5 and truncates to 119. Rectangles include their last row, so the value starts
  // at 120 and the two boxes share no row.
  EXPECT_EQ(header, gui::GuiRect(10, 100, 109, 119));  // int(40 * 0.5 - 0.5 + 100)
  EXPECT_EQ(value, gui::GuiRect(10, 120, 109, 140));
  EXPECT_EQ(box.HeaderPrompt()->Parent(), &screen);
  EXPECT_STREQ(box.HeaderPrompt()->Text(), "header");
  EXPECT_FALSE(box.HasStatus(gui::kStatusAcceptsFocus));
}

// The limit counts bytes per line. With wrap, the bytes beyond it start another line; without wrap
// they are dropped.
struct SplitCase {
  const char* text;
  size_t limit;
  bool wrap;
  std::vector<std::string> lines;
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << "\"" << c.text << "\" in " << c.limit << (c.wrap ? ", wrapped" : "");
}

class BoxTextTest : public ::testing::TestWithParam<SplitCase> {};

// A dollar sign ends a line and is not kept. One at the very end therefore yields an empty last
// line, and empty text still yields one empty line.
TEST_P(BoxTextTest, SplitsAtDollarAndCuts) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(SplitBoxText(c.text, c.limit, c.wrap), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxTextTest,
    ::testing::Values(SplitCase{"One$Two", 19, true, {"One", "Two"}}, SplitCase{"", 79, false, {""}},
                      SplitCase{"End$", 79, false, {"End", ""}},
                      SplitCase{"ABCDEFGHIJKLMNOPQRSTUVWXY", 19, true, {"ABCDEFGHIJKLMNOPQRS", "TUVWXY"}},
                      SplitCase{"ABCDEFGHIJKLMNOPQRSTUVWXY", 19, false, {"ABCDEFGHIJKLMNOPQRS"}}));

TEST(TextCutTest, JapaneseQuestionPiecesNeverSplitACharacter) {
  JapaneseText japanese;
  // 18 single bytes, then three two-byte characters: the first would end at byte 20.
  const std::string text = std::string(18, 'x') + "\x82\xA0\x82\xA2\x82\xA4";
  // The text is 24 bytes long. The limit of 19 falls inside the first pair, so the first line
  // takes 18 bytes and the second all six that remain.
  const std::vector<std::string> lines = SplitBoxText(text.c_str(), 19, true);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(18, 'x'));
  EXPECT_EQ(lines[1], "\x82\xA0\x82\xA2\x82\xA4");
  // Four bytes leave room for three and the terminator. Three would split the second character, so
  // only the first is copied, although the limit of 100 would admit both.
  char buffer[4];
  CopyCut(buffer, sizeof buffer, "\x82\xA0\x82\xA2", 100);
  EXPECT_EQ(std::string(buffer), "\x82\xA0") << "the capacity limits too";
  // Null text counts as length zero and is not read.
  EXPECT_EQ(CutLength(nullptr, 5), 0u);
}

}  // namespace
}  // namespace ostrel
