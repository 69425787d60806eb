// The text-fit check: which drawn texts it counts as cut (glyph pixels past
// the drawing widget's box or the screen), which not (a text that fits, blank
// glyph columns past the box, a box narrowed only by a partial repaint), how
// it names the screen, which texts it tells as overlapped, touched or painted
// over and which not (a repaint, a window in front), and that it stays
// silent while off.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_string_edit.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "platform/gui/core/text_fit_check.h"
#include "platform/gui/text/font_chain.h"
#include "tests/platform/gui_test_kit.h"

namespace ostrel::gui {
namespace {

using testing::KitTest;
using testing::RecordingWindow;

class TextFitTest : public KitTest {
 protected:
  TextFitTest() { SetTextFitSink(&fit_); }
  ~TextFitTest() override { SetTextFitSink(nullptr); }

  // A full-screen window holding one prompt in the Arial 15 font.
  GuiPrompt* ShowPrompt(const GuiRect& rect, const char* text) {
    auto* window = new RecordingWindow(GuiRect(0, 0, 239, 319), 0, kFrameNone);
    auto* prompt = new GuiPrompt(rect, text, 0, kFrameNone | kJustifyLeft, BuiltInFont(BuiltInFontId::kArial15));
    window->Add(prompt, false);
    desktop_->Add(window);
    return prompt;
  }

  TextFitRecorder fit_;
};

TEST_F(TextFitTest, ATextThatFitsIsNotCutAndNamesItsScreen) {
  ShowPrompt(GuiRect(10, 10, 200, 30), "Setup Menu");
  EXPECT_TRUE(fit_.cuts.empty());
  EXPECT_EQ(fit_.screens, (std::vector<std::string>{"RecordingWindow"}));
}

// Every text drawn is heard once per screen and text, cut or not; blanks
// draw nothing and are not heard.
TEST_F(TextFitTest, EveryDrawnTextIsHeardOncePerScreen) {
  GuiPrompt* prompt = ShowPrompt(GuiRect(10, 10, 60, 30), "Free: 43787740 KB");
  ShowPrompt(GuiRect(10, 40, 200, 60), "Europe");
  prompt->Redraw();
  display_.DrawText(0, 100, "   ", GuiBrush{}, BuiltInFont(BuiltInFontId::kArial15));
  ASSERT_EQ(fit_.texts.size(), 2u);
  EXPECT_EQ(fit_.texts[0].screen, "RecordingWindow");
  EXPECT_EQ(fit_.texts[0].text, "Free: 43787740 KB");
  EXPECT_EQ(fit_.texts[1].text, "Europe");
}

TEST_F(TextFitTest, ATextWiderThanItsWidgetIsCutWithItsBoxAndGlyphExtent) {
  const GuiFont* font = BuiltInFont(BuiltInFontId::kArial15);
  const char* text = "Free: 43787740 KB";
  GuiPrompt* prompt = ShowPrompt(GuiRect(10, 10, 60, 30), text);
  ASSERT_EQ(fit_.cuts.size(), 1u);
  const CutText& cut = fit_.cuts[0];
  EXPECT_EQ(cut.screen, "RecordingWindow");
  EXPECT_EQ(cut.text, text);
  EXPECT_EQ(cut.box, prompt->VisibleRect());
  EXPECT_GT(cut.ink.right, 60);
  EXPECT_LE(cut.ink.right, 10 + 2 + MeasureText(text, font));
  EXPECT_GE(cut.ink.left, 12) << "the prompt's margin";
  EXPECT_FALSE(cut.toBitmap);

  prompt->Redraw();  // the same cut again is told once
  EXPECT_EQ(fit_.cuts.size(), 1u);
}

TEST_F(TextFitTest, TextsPastTheScreenEdgeAreCutAndBlankColumnsAreNot) {
  GuiDisplay& d = display_;
  const GuiFont* font = BuiltInFont(BuiltInFontId::kArial15);
  const GuiBrush ink{kColorBlack, kColorWhite, 0};
  d.DrawText(240 - MeasureText("ABC", font) + 3, 100, "ABC", ink, font);
  d.DrawText(-4, 120, "West", ink, font);
  // Blanks reach past the edge, the letters do not.
  d.DrawText(240 - MeasureText("AB", font), 140, "AB     ", ink, font);
  ASSERT_EQ(fit_.cuts.size(), 2u);
  EXPECT_EQ(fit_.cuts[0].text, "ABC");
  EXPECT_GT(fit_.cuts[0].ink.right, 239);
  EXPECT_EQ(fit_.cuts[1].text, "West");
  EXPECT_LT(fit_.cuts[1].ink.left, 0);
  EXPECT_EQ(fit_.cuts[0].screen, "(no widget)");
  EXPECT_EQ(fit_.cuts[0].box, GuiRect(0, 0, 239, 319));
}

// The rows of the box's top edge at which a text drawn at y 50 stops being
// cut: the first row of its glyph pixels.
TEST_F(TextFitTest, AnAccentAboveTheBoxIsACut) {
  const GuiFont* font = BuiltInFont(BuiltInFontId::kArial15);
  const auto firstUncutTop = [&](const char* text) {
    for (int top = 50; top < 50 + font->height; ++top) {
      fit_.cuts.clear();
      display_.BeginDraw(GuiRect(0, top, 239, 100));
      display_.DrawText(10, 50, text, GuiBrush{}, font);
      display_.EndDraw();
      if (!fit_.cuts.empty()) return top - 1;
    }
    return -1;
  };
  const int icon = firstUncutTop("Icon");
  const int accented = firstUncutTop("Ic\xF4ne");
  ASSERT_GT(icon, 50);
  EXPECT_LT(accented, icon) << "the circumflex lies above the letters of Icon";
}

// A chain whose second record (code 'B') is taller than the first (code
// 'A', 4 rows): the text's line is the first record's height, so a glyph of
// the taller record with ink below it is cut at the line's bottom, however
// large the box; one with ink only within the line is not.
TEST_F(TextFitTest, AGlyphOfATallerChainedRecordIsCutAtTheBottomOfItsLine) {
  static const uint16_t offsetsA[] = {0, 2};
  static const uint8_t stripA[] = {0xC0, 0xC0, 0xC0, 0xC0};  // 4 rows, 1 byte each
  static const uint16_t offsetsB[] = {0, 2, 4};              // 'B' inks low, 'C' high
  static const uint8_t stripB[] = {0x30, 0x30, 0x00, 0x00, 0x00, 0x00, 0xC0, 0xC0};  // 8 rows
  // Records of one strip byte a row.
  const auto record = [](int height, char first, char last, const uint16_t* offsets, const uint8_t* strip) {
    GuiFont f;
    f.height = uint8_t(height);
    f.ascent = uint8_t(height - 1);
    f.descent = 1;
    f.bytesPerLine = 1;
    f.first = uint16_t(first);
    f.last = uint16_t(last);
    f.offsets = offsets;
    f.strip = strip;
    return f;
  };
  const GuiFont taller = record(8, 'B', 'C', offsetsB, stripB);
  GuiFont font = record(4, 'A', 'A', offsetsA, stripA);
  font.next = &taller;
  display_.BeginDraw(GuiRect(0, 0, 239, 319));
  display_.DrawText(10, 50, "AC", GuiBrush{}, &font);
  display_.DrawText(10, 70, "AB", GuiBrush{}, &font);
  display_.EndDraw();
  ASSERT_EQ(fit_.cuts.size(), 1u);
  EXPECT_EQ(fit_.cuts[0].text, "AB");
  EXPECT_EQ(fit_.cuts[0].ink.bottom, 77) << "where the glyph's ink ends, below the line (rows 70 to 73)";
}

TEST_F(TextFitTest, APartialRepaintThatCutsAcrossATextIsNotACut) {
  GuiPrompt* prompt = ShowPrompt(GuiRect(10, 10, 200, 30), "Database Copyright");
  ASSERT_TRUE(fit_.cuts.empty());
  display_.Invalidate(GuiRect(40, 12, 60, 20));  // across the middle of the text
  desktop_->DrawInvalid();
  EXPECT_TRUE(fit_.cuts.empty());
  EXPECT_FALSE(prompt->VisibleRect().IsEmpty());
}

TEST_F(TextFitTest, TextDrawnIntoABitmapIsJudgedAgainstTheBitmap) {
  GuiBitmap bitmap(20, 16);
  display_.SetDrawTarget(&bitmap);
  display_.DrawText(2, 0, "N", GuiBrush{}, BuiltInFont(BuiltInFontId::kArial15));
  display_.DrawText(2, 0, "NNNNN", GuiBrush{}, BuiltInFont(BuiltInFontId::kArial15));
  display_.SetDrawTarget(nullptr);
  ASSERT_EQ(fit_.cuts.size(), 1u);
  EXPECT_EQ(fit_.cuts[0].text, "NNNNN");
  EXPECT_TRUE(fit_.cuts[0].toBitmap);
  EXPECT_EQ(fit_.cuts[0].box, GuiRect(0, 0, 19, 15));
}

// ---- Texts that overlap, touch or are painted over -------------------------

// A widget that draws its label and then, when asked, a filled box over it
// in the same drawing (as a page draws a satellite's box over another's
// number).
class LabelAndBox : public GuiWidget {
 public:
  LabelAndBox(const GuiRect& rect, bool box) : GuiWidget(rect, 0, kFrameNone), box_(box) {}
  void Draw() override {
    GuiDrawScope scope(this);
    if (!scope) return;
    scope.Display().FillRect(rect_, kColorWhite);
    scope.Display().DrawText(rect_.left, rect_.top, "09", GuiBrush{kColorBlue, kColorWhite, 0},
                             BuiltInFont(BuiltInFontId::kArial15));
    if (box_) scope.Display().Rectangle(GuiRect(rect_.left + 2, rect_.top, rect_.left + 30, rect_.top + 14),
                                        GuiBrush{kColorRed, kColorRed, kBrushFill});
  }

 private:
  bool box_;
};

// Lines a font height apart in a font whose glyphs keep clear rows: apart;
// with one clear row between their glyphs still apart; a row closer the bar
// of the upper line touches the bar below; closer still, they overlap. Each
// time the upper line is the one told, with the line drawn against it.
TEST_F(TextFitTest, LinesThatOverlapOrTouchAreTold) {
  const GuiFont* font = BuiltInFont(BuiltInFontId::kArial15);
  // The rows of the bar's ink.
  GlyphRef bar;
  DecodedChar code;
  code.code = '|';
  ASSERT_TRUE(FindGlyph(font, code, bar));
  int top = -1, bottom = -1;
  for (int row = 0; row < font->height; ++row) {
    for (int x = 0; x < bar.width; ++x) {
      const int col = bar.column + x;
      if (font->strip[size_t(row) * font->bytesPerLine + size_t(col >> 3)] & (0x80 >> (col & 7))) {
        if (top < 0) top = row;
        bottom = row;
      }
    }
  }
  ASSERT_GE(top, 0);
  const int ink = bottom - top + 1;
  struct Case {
    int gap;  // rows from the upper line's top to the lower line's
    bool told;
  } cases[] = {{font->height, false}, {ink + 1, false}, {ink, true}, {ink - 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    auto* window = new RecordingWindow(GuiRect(0, 0, 239, 319), 0, kFrameNone);
    // Transparent prompts, so that only their glyphs meet.
    for (const auto& [top, text] : {std::pair{40, "|[ Jg"}, std::pair{40 + c.gap, "|[ HE"}})
      window->Add(new GuiPrompt(GuiRect(10, top, 200, top + font->height - 1), text, 0,
                                kFrameNone | kJustifyLeft | kStyleTransparent, font),
                  false);
    fit_.overlaps.clear();
    desktop_->Add(window);
    const std::vector<OverlapText> first = fit_.overlaps;
    fit_.overlaps.clear();
    window->Redraw();  // a window's repaint tells nothing new by itself
    EXPECT_TRUE(fit_.overlaps.empty());
    fit_.overlaps = first;
    desktop_->Remove(window, false);
    delete window;
    if (!c.told) {
      EXPECT_TRUE(fit_.overlaps.empty());
      continue;
    }
    ASSERT_EQ(fit_.overlaps.size(), 1u);
    EXPECT_EQ(fit_.overlaps[0].screen, "RecordingWindow");
    EXPECT_EQ(fit_.overlaps[0].text, "|[ Jg");
    EXPECT_EQ(fit_.overlaps[0].other, "|[ HE");
    EXPECT_FALSE(fit_.overlaps[0].covered);
    EXPECT_LT(fit_.overlaps[0].ink.top, fit_.overlaps[0].place.top);
  }
}

// A text drawn again where it is, a window's repaint and a prompt's own
// redraw are no overlap; nor is a text of a window in front.
TEST_F(TextFitTest, ARepaintAndAWindowInFrontAreNoOverlap) {
  GuiPrompt* prompt = ShowPrompt(GuiRect(10, 40, 200, 60), "Setup Menu");
  prompt->Redraw();
  prompt->Parent()->Redraw();
  display_.Invalidate(GuiRect(0, 0, 239, 319));
  desktop_->DrawInvalid();
  ShowPrompt(GuiRect(12, 44, 200, 64), "Tips and Tricks");  // a full-screen window in front
  EXPECT_TRUE(fit_.overlaps.empty());
  EXPECT_TRUE(fit_.cuts.empty());
}

// A widget's drawing that paints over the text it has just drawn hides it;
// the same widget's next drawing erases its old text first and is no fault.
TEST_F(TextFitTest, ATextPaintedOverByItsOwnDrawingIsTold) {
  auto* window = new RecordingWindow(GuiRect(0, 0, 239, 319), 0, kFrameNone);
  auto* plain = new LabelAndBox(GuiRect(10, 10, 80, 40), false);
  window->Add(plain, false);
  desktop_->Add(window);
  plain->Redraw();
  EXPECT_TRUE(fit_.overlaps.empty()) << "a repaint erases its old text";
  auto* boxed = new LabelAndBox(GuiRect(10, 60, 80, 90), true);
  window->Add(boxed);
  ASSERT_EQ(fit_.overlaps.size(), 1u);
  EXPECT_TRUE(fit_.overlaps[0].covered);
  EXPECT_EQ(fit_.overlaps[0].text, "09");
  EXPECT_EQ(fit_.overlaps[0].other, "LabelAndBox") << "the widget that painted over it";
  EXPECT_TRUE(fit_.overlaps[0].ink.Contains(fit_.overlaps[0].place.left, fit_.overlaps[0].place.top));
}

// Another widget of the window that paints over a text (a list row drawn
// again over the accents of the row below it) hides it.
TEST_F(TextFitTest, ATextPaintedOverByAnotherWidgetOfItsWindowIsTold) {
  GuiPrompt* lower = ShowPrompt(GuiRect(10, 40, 200, 60), "\xC4rzte");
  auto* upper = new GuiPrompt(GuiRect(10, 20, 200, 44), "Apotheke", 0, kFrameNone | kJustifyLeft,
                              BuiltInFont(BuiltInFontId::kArial15));
  upper->SetColor(GuiWidget::kColorNormalBack, kColorBlue);
  lower->Parent()->Add(upper, false);
  EXPECT_TRUE(fit_.overlaps.empty());
  upper->Redraw();  // its background reaches over the accent of the prompt below
  ASSERT_EQ(fit_.overlaps.size(), 1u);
  EXPECT_TRUE(fit_.overlaps[0].covered);
  EXPECT_EQ(fit_.overlaps[0].text, "\xC4rzte");
  EXPECT_EQ(fit_.overlaps[0].other, "GuiPrompt");
}

// A string edit's caret stands on the last column of the character before
// it ("J" inks its last column): it marks the place and hides no text.
TEST_F(TextFitTest, AStringEditsCaretHidesNoText) {
  auto* window = new RecordingWindow(GuiRect(0, 0, 239, 319), 0, kFrameNone);
  auto* edit = new GuiStringEdit(GuiRect(10, 40, 200, 62), "", 0, uint16_t(kStyleEnabled | kFrameThin | kStyleEditable), 10);
  edit->SetFont(BuiltInFont(BuiltInFontId::kArial15));
  window->Add(edit, false);
  desktop_->Add(window);
  desktop_->SetFocus(edit);
  for (char c : std::string("JAJ")) {
    edit->HandleKey(uint8_t(c));
    edit->Redraw();
  }
  EXPECT_EQ(std::string(edit->Text()), "JAJ");
  EXPECT_TRUE(fit_.overlaps.empty()) << fit_.overlaps.front().text;
}

TEST_F(TextFitTest, OffTheCheckHearsNothing) {
  SetTextFitSink(nullptr);
  EXPECT_FALSE(TextFitCheckOn());
  display_.DrawText(230, 100, "Cut off", GuiBrush{}, BuiltInFont(BuiltInFontId::kArial15));
  EXPECT_TRUE(fit_.cuts.empty());
  EXPECT_TRUE(fit_.screens.empty());
  SetTextFitSink(&fit_);
  EXPECT_TRUE(TextFitCheckOn());
}

}  // namespace
}  // namespace ostrel::gui
