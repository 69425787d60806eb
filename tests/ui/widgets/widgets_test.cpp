// The program's text panel, framed buttons, scrolling text rows and
// scrolling list.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/core/display.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_part.h"
#include "platform/gui/text/text_codec.h"
#include "platform/gui/core/text_fit_check.h"
#include "tests/support/shown_text.h"
#include "tests/ui/ui_test_kit.h"
#include "tests/ui/widgets_recorder.h"
#include "ui/widgets/framed_text_button.h"
#include "ui/widgets/label_button.h"
#include "ui/widgets/scroll_text_item.h"
#include "ui/widgets/scrolling_list.h"
#include "frame/language/text_cut.h"
#include "ui/widgets/text_panel.h"
#include "ui/base/list_styles.h"

namespace ostrel {
namespace {

using testing::RecordingWindow;

// Puts widgets into a full-screen recording window, draws them or sends them messages, and checks
// their state, the recorded signals or the pixels on the display. Many checks count pixels: the
// test font draws each character as a solid 6 x 10 block, so 60 pixels of the text colour stand
// for one character. Tests with real fonts look for the drawn text itself, and some install a
// local recorder as the text-fit sink, which has to be taken out again before the recorder goes
// out of scope. The list tests extend the same fixture and send keys straight to the list.
class WidgetsTest : public testing::ScreenTest {
 protected:
  // The window is made and added to the desktop on the first call; later calls return the same
  // one. A test may use window_ directly only after that first call.
  RecordingWindow* Window() {
    if (!window_) {
      window_ = new RecordingWindow;
      desktop_->Add(window_, true);
    }
    return window_;
  }
  // The first row from the top of r that holds a pixel of colour c; -1 if none.
  int TopRowOf(const gui::GuiRect& r, gui::GuiColor c) const {
    // Top and bottom are both y, which makes a strip one pixel high because rectangles include
    // both corners. For the same reason the last row, r.bottom, is looked at too.
    for (int y = r.top; y <= r.bottom; ++y) {
      if (CountIn(gui::GuiRect(r.left, y, r.right, y), c) > 0) return y;
    }
    return -1;
  }
  RecordingWindow* window_ = nullptr;
};

// ---- ScrollTextItem ---------------------------------------------------------

TEST_F(WidgetsTest, ScrollTextItemOffsetsStayInsideTheText) {
  auto* item = new ScrollTextItem(10, 10, "ABCDEF", 3, gui::kFrameNone, nullptr);
  Window()->Add(item, true);
  // An offset of 3 leaves "DEF", and the '<' that marks hidden text takes the place of its first
  // character, giving "<EF".
  item->ScrollBy(3);
  EXPECT_STREQ(item->Text(), "<EF");
  item->ScrollBy(100);
  EXPECT_EQ(item->ScrollOffset(), 6) << "never past the text";
  EXPECT_STREQ(item->Text(), "<");
  // The step counts from the clamped offset: 6 - 4 = 2, not 103 - 4.
  item->ScrollBy(-4);
  EXPECT_EQ(item->ScrollOffset(), 2);
  // 2 - 5 would be negative, so the offset stops at 0 and the '<' mark goes away.
  item->ScrollBy(-5);
  EXPECT_EQ(item->ScrollOffset(), 0);
  EXPECT_STREQ(item->Text(), "ABCDEF");
}

TEST_F(WidgetsTest, ScrollTextItemKeepsFortyOneBytesAndStopsAtTheirEnd) {
  auto* item = new ScrollTextItem(10, 10, "", 3, gui::kFrameNone, nullptr);
  Window()->Add(item, true);
  // The text is longer than the item keeps, so the limit on scrolling must follow the 41 kept
  // bytes and not the 60 given.
  const std::string longText(60, 'Q');
  item->SetFullText(longText.c_str());
  EXPECT_EQ(item->GetFullText(), std::string(41, 'Q'));
  item->ScrollBy(100);
  EXPECT_EQ(item->ScrollOffset(), 41);
  item->SetFullText("XY");
  EXPECT_EQ(item->ScrollOffset(), 0) << "a new text starts unshifted";
  // A null text counts as an empty one, which leaves no room to scroll.
  item->SetFullText(nullptr);
  item->ScrollBy(5);
  EXPECT_EQ(item->ScrollOffset(), 0);
  EXPECT_STREQ(item->Text(), "");
}

// A row narrower than its text: the head shows with "..." at the row's
// end, nothing is drawn past the row, and shifting shows the tail.
TEST_F(WidgetsTest, ScrollTextItemCutsALongTextWithAnEllipsisAndShiftsToItsTail) {
  const gui::GuiFont* font = gui::BuiltInFont(gui::BuiltInFontId::kArial15);
  gui::TextFitRecorder fit;
  // The sink is a global setting that points at a local object, so it is reset at the end of the
  // test while the recorder still exists.
  gui::SetTextFitSink(&fit);
  const char* text = "Javor St, Korvenik, 102-120, 101-119";
  auto* item = new ScrollTextItem(10, 10, text, 3, gui::kFrameNone, font);
  item->Resize(gui::GuiRect(10, 10, 150, 30));
  Window()->Add(item, true);
  RunLoop();
  const gui::GuiRect row = item->Rect();
  // The row leaves 4 pixels of its width free of text. The expected head comes from FitToWidth
  // itself, so this test checks what the row draws, while the cutting has its own tests below.
  const std::string head = FitToWidth(text, font, row.Width() - 4);
  ASSERT_EQ(head.substr(head.size() - 3), "...");
  // Guards against a head that is little more than the three dots, which would make the drawing
  // check nearly empty.
  EXPECT_GT(head.size(), 10u);
  EXPECT_TRUE(testing::ShowsTextIn(display_.Surface(), row, head.c_str(), font)) << head;
  EXPECT_STREQ(item->Text(), text) << "the row keeps its whole text";
  // Skips "Javor St, Korvenik, ", which is 20 characters; the '<' then replaces the first digit of
  // "102-120".
  item->ScrollBy(20);
  RunLoop();
  EXPECT_TRUE(testing::ShowsTextIn(display_.Surface(), row, "<02-120, 101-119", font));
  // An ellipsis is a cut made before drawing, so the recorder must see no text run past its space.
  // The message is evaluated only if the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(fit.cuts.empty()) << fit.cuts.front().text;
  gui::SetTextFitSink(nullptr);
}

TEST(FitToWidth, WholeTextsStayAndLongOnesEndInAnEllipsis) {
  gui::GuiDisplay display;
  const gui::GuiFont* font = gui::BuiltInFont(gui::BuiltInFontId::kArial15);
  const auto width = [&](const std::string& s) { return gui::MeasureText(s.c_str(), font); };
  // A text exactly as wide as the space counts as fitting and gets no dots.
  EXPECT_EQ(FitToWidth("Setup", font, width("Setup")), "Setup");
  EXPECT_EQ(FitToWidth("Setup Menu", font, width("Setup...")), "Setup...");
  // One spare pixel is not enough for another character, so the result stays the same.
  EXPECT_EQ(FitToWidth("Setup Menu", font, width("Setup...") + 1), "Setup...");
  EXPECT_EQ(FitToWidth("Setup Menu", font, width("...")), "...");
  // With too little room for all three dots the result is empty, not one or two dots.
  EXPECT_EQ(FitToWidth("Setup Menu", font, width("...") - 1), "");
  EXPECT_EQ(FitToWidth("", font, 0), "");
}

TEST(FitToWidth, NeverSplitsATwoByteCharacter) {
  gui::GuiDisplay display;
  // Switches text reading to two-byte characters for the whole process, so it is set back to null
  // at the end; otherwise later tests would read their texts this way too.
  gui::SetDoubleByteTextProvider([] { return true; });
  const gui::GuiFont* font = gui::BuiltInFont(gui::BuiltInFontId::kJapanese16);
  const std::string kanji = "\x93\xFA\x96\x7B";  // two characters
  const int one = gui::MeasureText("\x93\xFA", font);
  const int dots = gui::MeasureText("...", font);
  // The spare half width invites a cut in the middle of the second character. Keeping its first
  // byte alone would join it with the following dot, so the whole character has to go.
  EXPECT_EQ(FitToWidth(kanji + kanji, font, one + dots + one / 2), "\x93\xFA...");
  EXPECT_EQ(FitToWidth(kanji + kanji, font, 2 * one + dots), kanji + "...");
  gui::SetDoubleByteTextProvider(nullptr);
}

// ---- FramedTextButton / LabelButton ----------------------------------------

TEST_F(WidgetsTest, LoneDescenderLetterSitsOnePixelHigher) {
  // "a" gives the reference height and "x" the check that other letters stay there. The block font
  // draws them all alike, so a difference in height can come only from the button.
  const char* letters[] = {"a", "g", "p", "q", "y", "x"};
  int tops[6];
  for (int i = 0; i < 6; ++i) {
    const gui::GuiRect r(10 + 30 * i, 20, 10 + 30 * i + 25, 20 + 20);
    auto* button = new FramedTextButton(r, letters[i], uint16_t(10 + i), 0, font_.Get());
    Window()->Add(button, true);
    button->Draw();
    // The rectangle is shrunk by one pixel to leave out the frame, whose black edge would
    // otherwise be found before the letter.
    tops[i] = TopRowOf(r.Inflated(-1), gui::kColorBlack);
  }
  EXPECT_EQ(tops[1], tops[0] - 1);
  EXPECT_EQ(tops[2], tops[0] - 1);
  EXPECT_EQ(tops[3], tops[0] - 1);
  EXPECT_EQ(tops[4], tops[0] - 1);
  EXPECT_EQ(tops[5], tops[0]);
}

TEST_F(WidgetsTest, FramedButtonFocusTellsTheParentItsUserValueAndTurnsBlue) {
  auto* button = new FramedTextButton(gui::GuiRect(20, 20, 80, 45), "OK", 12, 777, nullptr);
  Window()->Add(button, true);
  desktop_->SetFocus(button);
  // No loop has run since the focus changed, so a signal that was merely queued would not be
  // recorded yet.
  const auto signals = window_->OfType(gui::SignalType(12, gui::kSignalSelect));
  ASSERT_EQ(signals.size(), 1u) << "handed to the parent directly";
  EXPECT_EQ(signals[0].parameter, 777);
  EXPECT_EQ(signals[0].source, button);
  EXPECT_GT(CountIn(gui::GuiRect(21, 21, 79, 44), gui::kColorBlue), 0);
  // Focusing the window takes the focus from the button. Nothing is drawn explicitly afterwards,
  // so losing the focus has to repaint the face.
  desktop_->SetFocus(window_);
  EXPECT_EQ(CountIn(gui::GuiRect(21, 21, 79, 44), gui::kColorBlue), 0);
  EXPECT_EQ(display_.GetPixel(20, 30), gui::kColorDarkGray) << "raised frame: left edge";
  EXPECT_EQ(display_.GetPixel(80, 30), gui::kColorBlack) << "raised frame: right edge";
}

TEST_F(WidgetsTest, LabelButtonAltKeepsItsOwnPictureCopy) {
  auto picture = std::make_unique<gui::GuiBitmap>(4, 4, gui::kColorRed);
  auto* button = new LabelButtonAlt(gui::GuiRect(50, 50, 70, 70), picture.get(), 14, 1);
  // The caller's picture is gone before the button first draws; the 16 red pixels below can come
  // only from a copy made in the constructor.
  picture.reset();
  Window()->Add(button, true);
  button->Draw();
  EXPECT_EQ(CountIn(gui::GuiRect(51, 51, 69, 69), gui::kColorRed), 16);
  // The 21-pixel button leaves 17 pixels around a 4-pixel picture, so it starts at 58 or 59
  // depending on rounding; pixel 59 is covered either way.
  EXPECT_EQ(display_.GetPixel(59, 59), gui::kColorRed) << "centred";
}

TEST_F(WidgetsTest, AFocusedLabelButtonInvertsAOneInkPictureAndKeepsAColourOne) {
  gui::GuiBitmap ink(4, 4, gui::kColorBlack);
  // Pixels with the transparent value are not drawn, so setting one of the 16 leaves 15 in black,
  // the picture's single ink.
  ink.transparent = 255;
  ink.pixels[0] = 255;
  gui::GuiBitmap colour(4, 4, gui::kColorRed);
  colour.transparent = 255;
  // The second colour is what sets this picture apart from the one above: 15 red pixels and 1
  // yellow, with none transparent.
  colour.pixels[0] = gui::kColorYellow;
  auto* inked = new LabelButton(gui::GuiRect(20, 20, 45, 45), &ink, 14, 1);
  auto* coloured = new LabelButton(gui::GuiRect(60, 20, 85, 45), &colour, 15, 2);
  Window()->Add(inked, true);
  Window()->Add(coloured, true);
  desktop_->SetFocus(inked);
  EXPECT_EQ(CountIn(gui::GuiRect(21, 21, 44, 44), gui::kColorWhite), 15) << "black ink turns white on blue";
  EXPECT_EQ(CountIn(gui::GuiRect(21, 21, 44, 44), gui::kColorBlack), 0);
  // Moving the focus on also has to restore the first button, which the last check confirms by its
  // 15 black pixels.
  desktop_->SetFocus(coloured);
  EXPECT_EQ(CountIn(gui::GuiRect(61, 21, 84, 44), gui::kColorRed), 15) << "colours kept on the blue face";
  EXPECT_EQ(CountIn(gui::GuiRect(61, 21, 84, 44), gui::kColorYellow), 1);
  EXPECT_GT(CountIn(gui::GuiRect(61, 21, 84, 44), gui::kColorBlue), 100);
  EXPECT_EQ(CountIn(gui::GuiRect(21, 21, 44, 44), gui::kColorBlack), 15) << "the other one back to black";
}

// ---- TextPanel ----------------------------------------------------------------

TEST_F(WidgetsTest, TextPanelColumnsSit69PixelsApartAndDropTheFourthPiece) {
  // Four pieces are given for three columns. At the same spacing "D" would start 207 pixels after
  // "A", still on the screen, so the count of 120 below would rise to 180 if it were drawn.
  auto* panel = new TextPanel(gui::GuiRect(0, 0, 239, 100), 5, gui::kFrameNone, "A,B,C,D", 0);
  panel->SetColumns(',', 3);
  Window()->Add(panel, true);
  panel->Draw();
  const int x = panel->ClientRect().left + 2;
  const int y = panel->ClientRect().top + 2;
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(CountIn(gui::GuiRect(x + 69 * k, y, x + 69 * k + 5, y + 9), gui::kColorBlack), 60) << k;
  }
  EXPECT_EQ(CountIn(gui::GuiRect(x + 6, y, 239, y + 9), gui::kColorBlack), 120) << "only B and C beyond A";
}

TEST_F(WidgetsTest, TextPanelHeadingsAreDrawnLowerInTheHeadingFont) {
  testing::BlockFont heading(1, 255, 8, 14);
  // The leading tab makes the first line a heading; "P" is a plain line in the normal font.
  auto* panel = new TextPanel(gui::GuiRect(0, 0, 239, 200), 5, gui::kFrameNone, "\tH\nP", 0);
  panel->SetHeadingFont(heading.Get());
  Window()->Add(panel, true);
  panel->Draw();
  const int y = panel->ClientRect().top + 2;
  const gui::GuiRect column(0, 0, 239, 200);
  EXPECT_EQ(TopRowOf(column, gui::kColorBlack), y + 4);
  // The heading's 14 pixel rows start 4 below y and end at y + 17, so the plain line at y + 20 is
  // counted without any of the heading's pixels.
  const int plainTop = y + 14 + 6;  // heading height: "A" in the heading font + 6
  EXPECT_EQ(CountIn(gui::GuiRect(0, plainTop, 239, plainTop + 9), gui::kColorBlack), 60)
      << "the plain line follows the heading's height";
}

TEST_F(WidgetsTest, TextPanelMarkUnderlinesOneCharacterOfTheFirstLine) {
  auto* panel = new TextPanel(gui::GuiRect(0, 0, 239, 100), 5, gui::kFrameNone, "ABC", 0);
  // Positions count from 1, so 2 means "B", whose left edge lies one 6-pixel character to the
  // right of the text's start.
  panel->SetMarkPosition(2);
  Window()->Add(panel, true);
  panel->Draw();
  EXPECT_EQ(panel->MarkX(), panel->ClientRect().left + 2 + 6);
  EXPECT_EQ(panel->MarkY(), panel->ClientRect().top + 2 + 10);
  EXPECT_EQ(panel->MarkWidth(), 6);
  EXPECT_EQ(CountIn(gui::GuiRect(0, panel->MarkY(), 239, panel->MarkY() + 1), gui::kColorBlack), 14);
}

TEST_F(WidgetsTest, TextPanelMarkOutsideTheTextDrawsNothing) {
  // The positions just before the first character, just after the last of the three, and a
  // negative one.
  for (int position : {0, 4, -1}) {
    auto* panel = new TextPanel(gui::GuiRect(0, 0, 239, 100), 5, gui::kFrameNone, "ABC", 0);
    panel->SetMarkPosition(position);
    Window()->Add(panel, true);
    panel->Draw();
    EXPECT_EQ(panel->MarkWidth(), 0) << position;
    // Once removed, the panel is the test's to delete; this leaves the window without it before
    // the next position is tried.
    Window()->Remove(panel, false);
    delete panel;
  }
}

// ---- ScrollingList -------------------------------------------------------------

class ScrollingListTest : public WidgetsTest {
 protected:
  // Adds equal rows with ids from 1 up and gives the list the focus. Indexes count from 0, so with
  // 3 rows the last one is 2.
  ScrollingList* MakeList(uint16_t style, int rows) {
    auto* list = new ScrollingList(gui::GuiRect(10, 10, 200, 100), 30, style);
    for (int i = 0; i < rows; ++i) {
      list->AddToEnd(new gui::GuiPrompt(gui::GuiRect(0, 0, 100, 19), "row", uint16_t(i + 1),
                                        uint16_t(gui::kStyleEnabled | gui::kFrameThin)),
                     false);
    }
    Window()->Add(list, true);
    desktop_->SetFocus(list);
    return list;
  }
  // Hands the key directly to the list, so its selection can be checked without running the loop.
  void Key(ScrollingList* list, int key) { list->Message(gui::GuiMessage(gui::kMsgKeyDown, int16_t(key), list)); }
};

TEST_F(ScrollingListTest, WrapStyleTakesKeyDownFromTheLastRowToTheFirst) {
  ScrollingList* list = MakeList(gui::kStyleWrapAround | gui::kFrameThin, 3);
  list->SetSelected(2);
  Key(list, gui::kKeyDown);
  EXPECT_EQ(list->CurrentIndex(), 0);
  EXPECT_TRUE(list->Wrapped());
  Key(list, gui::kKeyDown);
  // Wrapped() tells about the latest move only: going from row 0 to 1 clears what the step from 2
  // to 0 had set.
  EXPECT_FALSE(list->Wrapped());
  Key(list, gui::kKeyUp);
  // The first Up goes from row 1 to 0, and this one wraps to the last row.
  Key(list, gui::kKeyUp);
  EXPECT_EQ(list->CurrentIndex(), 2);
  EXPECT_TRUE(list->Wrapped());
}

TEST_F(ScrollingListTest, WithoutWrapTheLastRowStays) {
  ScrollingList* list = MakeList(gui::kFrameThin, 3);
  list->SetSelected(2);
  Key(list, gui::kKeyDown);
  EXPECT_EQ(list->CurrentIndex(), 2);
  EXPECT_FALSE(list->Wrapped());
}

TEST_F(ScrollingListTest, RowsShareFrameLinesAndPenUpBecomesEnter) {
  ScrollingList* list = MakeList(gui::kFrameThin, 3);
  const auto rows = list->Rows();
  ASSERT_EQ(rows.size(), 3u);
  // The next row starts one pixel above the previous row's bottom, and since both ends belong to a
  // rectangle, the two overlap by two pixel rows.
  EXPECT_EQ(rows[1]->Rect().top, rows[0]->Rect().bottom - 1);
  list->Message(gui::GuiMessage(gui::kMsgPointerUp, 0, list));
  // The Enter key is looked for after the loop has run, so one that the list queued has reached
  // the window by then.
  RunLoop();
  const auto keys = window_->OfType(gui::kMsgKeyDown);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].parameter, gui::kKeyEnter);
  EXPECT_EQ(keys[0].source, list);
}

// Rows without a frame (a search's names) have no frame lines to share: the
// rows they overlap are blank rows they grow by, so that a capital's accent
// on their text's first row (the caron of \x8Atikla, the dots of the \xD6 in
// SCHL\xD6SSLE) shows whole whichever row is drawn last, in every Latin
// font a row may take; the text-fit check sees no row painted over by its
// neighbour as the selection moves.
TEST_F(ScrollingListTest, FramelessRowsKeepTheAccentsOfTheirCapitals) {
  // Two of the literals are split because a hex escape takes in every hex digit that follows:
  // without the break, the "be" of "bersicht" and the "c" of "cole" would become part of the code
  // before them.
  const char* const names[] = {"SCHL\xD6SSLE MAHAL", "\x8Atikla Bistro", "\xC4rzte \xDC" "bersicht", "\xC9" "cole"};
  for (const gui::BuiltInFontId id :
       {gui::BuiltInFontId::kBArial15, gui::BuiltInFontId::kArial15, gui::BuiltInFontId::kBArial16}) {
    const gui::GuiFont* font = gui::BuiltInFont(id);
    SCOPED_TRACE(gui::BuiltInFontName(id));
    gui::TextFitRecorder fit;
    gui::SetTextFitSink(&fit);
    auto* list = new ScrollingList(gui::GuiRect(10, 10, 200, 200), 30, gui::kFrameSunk);
    for (int i = 0; i < 4; ++i)
      list->AddToEnd(new ScrollTextItem(0, 0, names[i], uint16_t(i + 1), kOwnTextPickRowStyle, font), false);
    Window()->Add(list, true);
    desktop_->SetFocus(list);
    for (int k : {gui::kKeyDown, gui::kKeyDown, gui::kKeyDown, gui::kKeyUp}) {
      list->Message(gui::GuiMessage(gui::kMsgKeyDown, int16_t(k), list));
      // Redraws after every key, so the recorder sees overpainting at each step of the selection
      // and not only in the final picture.
      desktop_->DrawInvalid();
    }
    gui::SetTextFitSink(nullptr);
    for (const gui::OverlapText& o : fit.overlaps) ADD_FAILURE() << "\"" << o.text << "\" painted over by " << o.other;
    const auto rows = list->Rows();
    ASSERT_EQ(rows.size(), 4u);
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_TRUE(testing::ShowsTextIn(display_.Surface(), rows[i]->Rect(), names[i], font)) << names[i];
      if (i > 0) {
        EXPECT_EQ(rows[i]->Rect().top, rows[i - 1]->Rect().bottom - 1) << "neighbours still overlap by two rows";
      }
    }
    // The list is taken out and deleted so that the next font starts without it in the window.
    Window()->Remove(list, false);
    delete list;
  }
}

}  // namespace
}  // namespace ostrel
