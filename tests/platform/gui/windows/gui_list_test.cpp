// Vertical lists: row order, selection and its signal, wrap, unselectable
// rows, scroll bar on demand, pen taps.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/gui/core/gui_scroll_bar.h"
#include "platform/gui/controls/gui_separator.h"
#include "platform/gui/controls/gui_text_item.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "platform/gui/core/text_fit_check.h"
#include "tests/platform/gui_test_kit.h"

namespace ostrel::gui {
namespace {

using testing::KitTest;
using testing::RecordingWindow;

class ListTest : public KitTest {
 protected:
  // A screen with a list (id 1) of `rows` text rows with ids 101, 102, ...
  // added to the end, top to bottom.
  GuiVerticalList* MakeList(int rows, uint16_t style, GuiRect rect = GuiRect(10, 10, 200, 59)) {
    screen = new RecordingWindow(GuiRect(0, 0, 239, 319));
    auto* list = new GuiVerticalList(rect, 1, style);
    for (int i = 0; i < rows; ++i) {
      list->AddToEnd(new GuiTextItem(0, 0, "row", uint16_t(101 + i)), false);
    }
    screen->Add(list, false);
    desktop_->Add(screen);
    return list;
  }
  std::vector<int> Selections() {  // parameters of the list's selection signals
    std::vector<int> ids;
    for (const GuiMessage& m : screen->received) {
      if (m.type == SignalType(1, kSignalSelect)) ids.push_back(m.parameter);
    }
    return ids;
  }
  RecordingWindow* screen = nullptr;
};

TEST_F(ListTest, AddPutsRowsAtTheTopAndAddToEndAtTheBottom) {
  auto* list = new GuiVerticalList(GuiRect(0, 0, 100, 100), 1);
  auto* a = new GuiTextItem(0, 0, "a", 1);
  auto* b = new GuiTextItem(0, 0, "b", 2);
  auto* c = new GuiTextItem(0, 0, "c", 3);
  list->Add(a, false);
  list->Add(b, false);
  list->AddToEnd(c, false);
  EXPECT_EQ(list->Rows(), (std::vector<GuiWidget*>{b, a, c}));
  desktop_->Add(list);
  EXPECT_LT(b->Rect().top, a->Rect().top);
  EXPECT_LT(a->Rect().top, c->Rect().top);
  EXPECT_EQ(b->Rect().top, list->ClientRect().top);
  EXPECT_EQ(a->Rect().top, b->Rect().bottom + 1);
  EXPECT_EQ(b->Rect().Width(), list->ClientRect().Width());  // rows are as wide as the list
}

TEST_F(ListTest, FirstSelectableRowIsSelectedAndHoldsTheFocus) {
  screen = new RecordingWindow(GuiRect(0, 0, 239, 319));
  auto* list = new GuiVerticalList(GuiRect(10, 10, 200, 150), 1);
  list->AddToEnd(new GuiSeparator(), false);
  list->AddToEnd(new GuiTextItem(0, 0, "fixed", 7, kStyleEnabled | kStyleNotSelectable | kFrameNone), false);
  auto* first = new GuiTextItem(0, 0, "first", 8);
  list->AddToEnd(first, false);
  screen->Add(list, false);
  desktop_->Add(screen);
  EXPECT_EQ(list->Current(), first);
  EXPECT_EQ(desktop_->Focus(), first);
  EXPECT_TRUE(first->HasFocus());
  RunLoop();
  EXPECT_EQ(Selections(), (std::vector<int>{8}));
}

TEST_F(ListTest, DownKeySelectsTheNextRowAndSignals157WithTheRowId) {
  auto* list = MakeList(3, kFrameThin);
  PushKey(kKeyDown);
  PushKey(kKeyDown);
  PushKey(kKeyDown);  // the last row: no wrap, stays
  RunLoop();
  EXPECT_EQ(list->Current()->Id(), 103);
  EXPECT_EQ(Selections(), (std::vector<int>{101, 102, 103}));
  EXPECT_EQ(desktop_->Focus(), list->Current());
}

struct WrapCase {
  uint16_t style;
  int key;
  int presses;
  int expectedId;
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const WrapCase& c, std::ostream* os) {
  *os << "style " << c.style << ", key " << c.key << " x" << c.presses << " -> " << c.expectedId;
}

class ListWrapTest : public ListTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(ListWrapTest, SelectionWrapsOnlyWithStyle0x2000) {
  const WrapCase c = GetParam();
  auto* list = MakeList(4, c.style);
  for (int i = 0; i < c.presses; ++i) PushKey(c.key);
  RunLoop();
  EXPECT_EQ(list->Current()->Id(), c.expectedId);
}

INSTANTIATE_TEST_SUITE_P(Keys, ListWrapTest,
                         ::testing::Values(WrapCase{0x2002, kKeyDown, 4, 101},  // past the last row: the first
                                           WrapCase{0x2002, kKeyUp, 1, 104},    // above the first: the last
                                           WrapCase{0x0002, kKeyDown, 6, 104},
                                           WrapCase{0x0002, kKeyUp, 2, 101}));

TEST_F(ListTest, HiddenAndUnselectableRowsAreSkipped) {
  auto* list = MakeList(5, kFrameThin | kStyleWrapAround);
  const auto rows = list->Rows();
  rows[1]->SetStatus(kStatusHidden);
  rows[2]->SetStyle(uint16_t(rows[2]->Style() | kStyleNotSelectable));
  list->LayoutRows();
  EXPECT_EQ(rows[3]->Rect().top, rows[0]->Rect().bottom + 1 + rows[2]->Rect().Height());  // hidden takes no room
  PushKey(kKeyDown);
  PushKey(kKeyDown);
  PushKey(kKeyDown);  // wraps over to the first
  RunLoop();
  EXPECT_EQ(Selections(), (std::vector<int>{101, 104, 105, 101}));
}

TEST_F(ListTest, ScrollBarComesOnDemandAndTheCurrentRowStaysInView) {
  auto* shortList = MakeList(3, kFrameThin);
  shortList->SetScrollMode(kScrollAutoVertical);
  EXPECT_EQ(shortList->VerticalBar(), nullptr);
  shortList->Destroy();

  auto* list = new GuiVerticalList(GuiRect(10, 70, 200, 119), 2);
  for (int i = 0; i < 12; ++i) list->AddToEnd(new GuiTextItem(0, 0, "row", uint16_t(201 + i)), false);
  list->SetScrollMode(kScrollAutoVertical);
  screen->Add(list, false);
  desktop_->SetFocus(list);
  ASSERT_NE(list->VerticalBar(), nullptr);
  EXPECT_EQ(list->ClientRect().right, 199 - kScrollBarWidth);
  EXPECT_EQ(list->Rows()[0]->Rect().right, list->ClientRect().right);
  for (int i = 0; i < 9; ++i) PushKey(kKeyDown);
  RunLoop();
  GuiWidget* current = list->Current();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->Id(), 210);
  EXPECT_GE(current->Rect().top, list->ClientRect().top);
  EXPECT_LE(current->Rect().bottom, list->ClientRect().bottom);
  const GuiScrollInfo& info = list->VerticalBar()->Info();
  EXPECT_EQ(info.max, 12);
  EXPECT_EQ(info.visible, 4);
  EXPECT_EQ(info.position, 6);  // rows 7..10 in view
}

// A client area 4.5 rows high: whichever way the selection moves, the view
// starts with a whole row at its top, the half row that does not fit is
// left blank, and no row text is drawn cut (the text-fit check hears none).
TEST_F(ListTest, OnlyWholeRowsAreShownWhateverTheScrollDirection) {
  TextFitRecorder fit;
  SetTextFitSink(&fit);
  screen = new RecordingWindow(GuiRect(0, 0, 239, 319));
  std::vector<GuiWidget*> rows;
  for (int i = 0; i < 12; ++i) rows.push_back(new GuiTextItem(0, 0, "row", uint16_t(201 + i)));
  const int h = rows[0]->Rect().Height();
  auto* list = new GuiVerticalList(GuiRect(10, 70, 200, 70 + 4 * h + h / 2 + 1), 2, kFrameThin | kStyleWrapAround);
  for (GuiWidget* row : rows) list->AddToEnd(row, false);
  list->SetScrollMode(kScrollAutoVertical);
  screen->Add(list, false);
  desktop_->Add(screen);
  desktop_->SetFocus(list);
  const auto check = [&](const char* step) {
    const GuiRect client = list->ClientRect();
    int shown = 0;
    for (GuiWidget* row : list->Rows()) {
      const bool whole = row->Rect().top >= client.top && row->Rect().bottom <= client.bottom;
      EXPECT_EQ(!row->VisibleRect().IsEmpty(), whole) << step << " row " << row->Id();
      if (whole) ++shown;
      if (row->Rect().top == client.top) {
        EXPECT_TRUE(whole) << step;
      }
    }
    EXPECT_EQ(shown, 4) << step;
    bool rowAtTop = false;
    for (GuiWidget* row : list->Rows()) rowAtTop = rowAtTop || row->Rect().top == client.top;
    EXPECT_TRUE(rowAtTop) << step << ": the view starts with a whole row";
    EXPECT_GE(list->Current()->Rect().top, client.top) << step;
    EXPECT_LE(list->Current()->Rect().bottom, client.bottom) << step;
  };
  for (int i = 0; i < 6; ++i) PushKey(kKeyDown);
  RunLoop();
  check("down");
  PushKey(kKeyUp);
  PushKey(kKeyUp);
  PushKey(kKeyUp);
  PushKey(kKeyUp);
  RunLoop();
  check("up");
  for (int i = 0; i < 3; ++i) PushKey(kKeyUp);  // wraps to the last row
  RunLoop();
  EXPECT_EQ(list->Current()->Id(), 212);
  check("wrapped");
  desktop_->InvalidateAll();
  desktop_->DrawInvalid();
  EXPECT_TRUE(fit.cuts.empty()) << fit.cuts.size() << " row texts drawn cut, the first " << fit.cuts[0].text;
  SetTextFitSink(nullptr);
}

// Rows that a list without a scroll bar cannot show are texts past its box
// for the text-fit check (nothing tells the user they are there); with the
// bar they are not.
TEST_F(ListTest, RowsOutOfViewOfAListWithoutABarAreTextsPastItsBox) {
  TextFitRecorder fit;
  SetTextFitSink(&fit);
  GuiVerticalList* list = MakeList(6, kFrameThin);  // 50 pixels: five rows fit
  const int h = list->Rows()[0]->Rect().Height();
  ASSERT_LT(list->ClientRect().Height(), 6 * h);
  desktop_->InvalidateAll();
  desktop_->DrawInvalid();
  ASSERT_FALSE(fit.cuts.empty());
  for (const CutText& cut : fit.cuts) {
    EXPECT_EQ(cut.text, "row");
    EXPECT_EQ(cut.box, list->ClientRect());
    EXPECT_GT(cut.ink.bottom, list->ClientRect().bottom) << "the row below the box";
  }
  fit.cuts.clear();
  SetTextFitSink(nullptr);
  SetTextFitSink(&fit);
  list->SetScrollMode(kScrollAutoVertical);
  desktop_->InvalidateAll();
  desktop_->DrawInvalid();
  EXPECT_TRUE(fit.cuts.empty()) << "the bar shows that the list scrolls";
  SetTextFitSink(nullptr);
}

TEST_F(ListTest, TapSelectsTheRowAndPenUpBecomesEnterForTheParent) {
  auto* list = MakeList(3, kFrameThin);
  list->SetPenUpEnter(true);
  const GuiRect row = list->Rows()[2]->Rect();
  PushTap(row.left + 5, row.top + 2);
  RunLoop();
  EXPECT_EQ(list->Current()->Id(), 103);
  EXPECT_EQ(Selections(), (std::vector<int>{101, 103}));
  int enters = 0;
  for (const GuiMessage& m : screen->received) {
    if (m.type == kMsgKeyDown && m.parameter == kKeyEnter && m.source == list) ++enters;
  }
  EXPECT_EQ(enters, 1);
}

}  // namespace
}  // namespace ostrel::gui
