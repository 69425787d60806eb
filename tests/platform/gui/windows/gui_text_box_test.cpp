// GuiTextBox: line breaking (also double-byte), the line table, paging,
// scroll mode 2, appending with a length limit, the scroll bar.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/gui/core/gui_scroll_bar.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/windows/gui_text_box.h"
#include "tests/platform/gui_test_kit.h"

namespace ostrel::gui::gui_text_box_test {
namespace {

using testing::BlockFont;
using testing::KitTest;
using testing::SetJapanese;

// Client 64 x 58 inside a 1-pixel frame: lines up to 60 pixels (ten 6-pixel
// characters) and five lines of 10 pixels in view.
constexpr GuiRect kBox(0, 0, 65, 59);
constexpr uint16_t kWrapStyle = kStyleWordWrap | kStyleOwnText | kFrameThin;

class TextBoxTest : public KitTest {
 protected:
  std::vector<std::string> Lines(GuiTextBox& box) {
    std::vector<std::string> lines;
    for (int i = 0; i < box.TotalLines(); ++i) lines.push_back(box.LineText(i));
    return lines;
  }
};

struct WrapCase {
  const char* text;
  std::vector<std::string> lines;
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const WrapCase& c, std::ostream* os) { *os << "\"" << c.text << "\""; }

class TextBoxWrapTest : public TextBoxTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(TextBoxWrapTest, BreaksBehindTheLastBreakCharacterOrBeforeTheOverflow) {
  GuiTextBox box(kBox, 0, kWrapStyle, GetParam().text);
  EXPECT_EQ(Lines(box), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextBoxWrapTest,
    ::testing::Values(WrapCase{"aaaa bbbbbbb", {"aaaa ", "bbbbbbb"}},
                      WrapCase{"aaaa bbbb cccc", {"aaaa bbbb ", "cccc"}},  // the blank that fills the line stays
                      WrapCase{"aaa,bbb-cccccc", {"aaa,bbb-", "cccccc"}},
                      WrapCase{"abcdefghijklmnop", {"abcdefgh", "ijklmnop"}},  // the char before the overflow moves
                      WrapCase{"ab\r\ncd\ref\ngh", {"ab", "cd", "ef", "gh"}},
                      WrapCase{"end\n", {"end", ""}},
                      WrapCase{"", {""}}));

TEST_F(TextBoxTest, WithoutWordWrapOnlyLineEndsBreak) {
  GuiTextBox box(kBox, 0, kStyleOwnText | kFrameThin, "a very long line that does not fit\nnext");
  EXPECT_EQ(Lines(box), (std::vector<std::string>{"a very long line that does not fit", "next"}));
}

TEST_F(TextBoxTest, DoubleByteCharactersAreNeverCutByLineBreaking) {
  SetJapanese(true);
  // A two-byte character counts its own width (12 here).
  const std::string kana = "\x82\xA0";
  GuiTextBox box(kBox, 0, kWrapStyle, ("AB" + kana + kana + kana + kana + kana).c_str());
  EXPECT_EQ(Lines(box), (std::vector<std::string>{"AB" + kana + kana, kana + kana + kana}));

  // The byte before a single character may look like a lead byte (the trail
  // 0x9F of 0x889F): the break still falls between whole characters.
  const std::string kanji = "\x88\x9F";
  box.SetText(("aaaaaa" + kanji + "AB").c_str());
  EXPECT_EQ(Lines(box), (std::vector<std::string>{"aaaaaa" + kanji, "AB"}));

  SetJapanese(false);  // single-byte: the same bytes are plain characters
  box.SetText(("A" + kana + kana + kana + kana + "\x82").c_str());
  EXPECT_EQ(box.TotalLines(), 2);
  EXPECT_EQ(box.LineText(0), "A" + kana + kana + kana + "\x82");  // split between the bytes
}

// As with the program's Japanese fonts, the single-byte font has no glyph for
// a lead byte: a two-byte character is measured whole, and a long line of
// them still wraps within the box.
TEST_F(TextBoxTest, DoubleByteTextWrapsWhenLeadBytesHaveNoGlyphOfTheirOwn) {
  BlockFont ascii(0x20, 0x7E, 6, 10);
  ascii.ChainTo(kanji_);
  SetJapanese(true);
  const std::string kana = "\x82\xA0";
  GuiTextBox box(kBox, 0, kWrapStyle, ("AB" + kana + kana + kana + kana + kana).c_str());
  box.SetFont(ascii.Get());
  EXPECT_EQ(Lines(box), (std::vector<std::string>{"AB" + kana + kana, kana + kana + kana}));
  for (int i = 0; i < box.TotalLines(); ++i) {
    EXPECT_LE(MeasureText(box.LineText(i).c_str(), ascii.Get()), box.ClientRect().Width() - 4) << i;
  }
}

TEST_F(TextBoxTest, LineTableServesLinesFarBeyondItsHundredEntries) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "L" + std::to_string(i) + "\n";
  GuiTextBox box(kBox, 0, kStyleOwnText | kFrameThin, text.c_str());
  EXPECT_EQ(box.TotalLines(), 301);
  EXPECT_EQ(box.LineText(250), "L250");
  EXPECT_EQ(box.LineText(3), "L3");  // above the cached lines again
  EXPECT_EQ(box.LineText(299), "L299");
  EXPECT_EQ(box.LineStart(301), -1);
}

TEST_F(TextBoxTest, ALineShowsAtMost255Bytes) {
  const std::string longLine(300, 'x');
  GuiTextBox box(kBox, 0, kStyleOwnText | kFrameThin, longLine.c_str());
  EXPECT_EQ(box.LineText(0).size(), 255u);
}

TEST_F(TextBoxTest, PageKeysScrollByTheVisibleLinesAndScrollMode2GoesBackToTheStart) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "line" + std::to_string(i) + "\n";
  text.pop_back();
  auto* box = new GuiTextBox(kBox, 0, kStyleOwnText | kFrameThin, text.c_str());
  desktop_->Add(box);
  ASSERT_EQ(box->VisibleLines(), 5);
  ASSERT_EQ(box->TotalLines(), 20);
  EXPECT_EQ(box->TopLine(), 0);

  const int expected[] = {5, 10, 15, 16, 11, 6};
  const int keys[] = {kKeyPageDown, kKeyPageDown, kKeyPageDown, kKeyPageDown, kKeyPageUp, kKeyPageUp};
  for (int i = 0; i < 6; ++i) {
    box->Message(GuiMessage(kMsgKeyDown, int16_t(keys[i]), box));
    EXPECT_EQ(box->TopLine(), expected[i]) << "step " << i;
  }
  box->SetScrollMode(kTextBoxScrollToStart);
  EXPECT_EQ(box->TopLine(), 0);
}

TEST_F(TextBoxTest, NewTextKeepsTheViewUnlessItWouldPassTheEnd) {
  auto lines = [](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "t" + std::to_string(i) + "\n";
    text.pop_back();
    return text;
  };
  GuiTextBox box(kBox, 0, kStyleOwnText | kFrameThin, lines(13).c_str());
  box.ScrollTo(8);
  ASSERT_EQ(box.TopLine(), 8);
  box.SetText(lines(11).c_str());  // 8 + 5 reaches line 11: the last page is shown
  EXPECT_EQ(box.TopLine(), 6);
  box.SetText(lines(30).c_str());
  EXPECT_EQ(box.TopLine(), 6);
}

TEST_F(TextBoxTest, AppendKeepsTheLastBytesWithinTheLimit) {
  GuiTextBox box(kBox, 0, kStyleOwnText | kFrameThin, std::string(90, 'a').c_str(), 100);
  const std::string tail = std::string(29, 'b') + "c";
  box.AppendText(tail.c_str(), false);
  const std::string expected = std::string(70, 'a') + tail;
  EXPECT_EQ(std::string(box.Text()), expected);

  GuiTextBox small(kBox, 0, kStyleOwnText | kFrameThin, "xx", 5);
  small.AppendText("0123456789", false);  // the new text alone is longer
  EXPECT_EQ(std::string(small.Text()), "56789");

  SetJapanese(true);
  const std::string kana = "\x82\xA0";
  GuiTextBox japanese(kBox, 0, kStyleOwnText | kFrameThin, (kana + kana).c_str(), 5);
  japanese.AppendText(kana.c_str(), false);  // 6 bytes: the first whole character goes
  EXPECT_EQ(std::string(japanese.Text()), kana + kana);
}

TEST_F(TextBoxTest, AppendToABorrowedTextLeavesTheCallersBufferAlone) {
  char buffer[] = "caller";
  GuiTextBox box(kBox, 0, kFrameThin, buffer, 50);
  box.AppendText(" more", false);
  EXPECT_STREQ(buffer, "caller");
  EXPECT_STREQ(box.Text(), "caller more");
}

TEST_F(TextBoxTest, ScrollBarOnDemandAndLineDownThroughIt) {
  std::string text;
  for (int i = 0; i < 9; ++i) text += "r" + std::to_string(i) + "\n";
  text.pop_back();
  auto* box = new GuiTextBox(kBox, 0, kStyleOwnText | kFrameThin, text.c_str());
  box->SetScrollMode(kScrollAutoVertical);
  desktop_->Add(box);
  ASSERT_NE(box->VerticalBar(), nullptr);
  EXPECT_EQ(box->ClientRect().right, 64 - kScrollBarWidth);
  box->LineDown();
  EXPECT_EQ(box->TopLine(), 1);
  EXPECT_EQ(box->VerticalBar()->Info().position, 1);
  for (int i = 0; i < 10; ++i) box->LineDown();
  EXPECT_EQ(box->TopLine(), 4);  // the last line in view: no further
  box->LineUp();
  EXPECT_EQ(box->TopLine(), 3);
  box->SetText("one line");
  EXPECT_EQ(box->VerticalBar(), nullptr);
}

// A line gap spaces the lines of a font that keeps fewer clear rows around
// its ink (the Japanese glyphs fill their cells) so far apart that the gap
// lies between them; a Latin font that keeps as many stays a font height.
TEST_F(TextBoxTest, ALineGapSpacesTheLinesOfAFontWhoseGlyphsFillTheirCells) {
  const GuiFont* latin = BuiltInFont(BuiltInFontId::kArial15);
  const GuiFont* japanese = BuiltInFont(BuiltInFontId::kJapanese16);
  GuiTextBox box(GuiRect(0, 0, 100, 99), 0, kStyleOwnText | kFrameThin, "1\n2\n3\n4\n5\n6\n7");
  box.SetFont(japanese);
  EXPECT_EQ(box.LineHeight(), japanese->height) << "no gap asked for";
  box.SetLineGap(3);
  EXPECT_EQ(box.LineHeight(), japanese->height + 3);
  EXPECT_EQ(box.VisibleLines(), (box.ClientRect().Height() - 4) / (japanese->height + 3));
  box.SetFont(latin);
  ASSERT_EQ(FontClearRows(latin), 3);
  EXPECT_EQ(box.LineHeight(), latin->height);
  box.SetLineGap(5);
  EXPECT_EQ(box.LineHeight(), latin->height + 2);
  box.SetLineGap(-4);
  EXPECT_EQ(box.LineHeight(), latin->height);
}

TEST_F(TextBoxTest, FitHeightToTextMakesEveryLineVisible) {
  GuiTextBox box(kBox, 0, kStyleOwnText | kFrameThin, "1\n2\n3\n4\n5\n6\n7\n8");
  box.FitHeightToText();
  EXPECT_EQ(box.VisibleLines(), 8);
  EXPECT_EQ(box.ClientRect().Height(), 8 * 10 + 4);
}

}  // namespace
}  // namespace ostrel::gui::gui_text_box_test
