/*
 * Lets the user pick a topic from a list and read its pages in a second screen. All topics share
 * one numbering of pages: TipTopicTable gives each topic its slice, and TipPageText turns a page
 * number into a message. The reader keeps its slice as first_ up to, but not including, end_, with
 * page_ inside it. Stepping past either end goes through SwitchTopic, which sets the slice and the
 * page before the new text is shown.
 */
#include "screens/setup/info/tips_screen.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <new>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_text_button.h"
#include "platform/gui/controls/gui_text_item.h"
#include "platform/gui/controls/gui_text_part.h"
#include "platform/gui/text/builtin_fonts.h"
#include "ui/screen/basic_screen.h"
#include "ui/base/standard_fonts.h"
#include "ui/base/list_styles.h"

namespace ostrel {

// Each entry holds title, first page and page count. The slices must join without a gap: 5 + 16 =
// 21 starts the next topic, and the last, 54 + 4, ends at 58, which is kTipPageCount.
const TipTopic TipTopicTable[kTipTopicCount] = {
    {text::kNavScreenTips, 0, 5},  {text::kMapTips, 5, 16},     {text::kRouteTips, 21, 8},
    {text::kSetupTips, 29, 16},    {text::kDatabaseTips, 45, 6}, {text::kWaypointTips, 51, 3},
    {text::kMiscTips, 54, 4},
};

namespace {

// Pages 0..20, 21..28, 29..50 and 51..57 are these runs of messages.
constexpr TextRun kPageRuns[] = {text::kTipPagesNavigation, text::kTipPagesRoute, text::kTipPagesSetup,
                                 text::kTipPagesWaypoint};
// Stops the build when the message runs and the page count disagree, since page numbers are
// resolved by walking these runs.
static_assert(text::kTipPagesNavigation.count + text::kTipPagesRoute.count + text::kTipPagesSetup.count +
                  text::kTipPagesWaypoint.count ==
              kTipPageCount);

// The list's row index is used as the topic number, so this order must match TipTopicTable.
constexpr TextId kTopicRows[kTipTopicCount] = {text::kNavScreen, text::kMap,          text::kRoute, text::kSetup,
                                            text::kDatabase,  text::kUserWaypoint, text::kMisc};
constexpr uint16_t kListStyle = 0x2008;
constexpr uint16_t kBoxStyle = 0x448;
constexpr uint16_t kButtonStyle = gui::kStyleEnabled;
constexpr uint16_t kTextLimit = 1000;

}  // namespace

// Takes each run's length off the page until the rest falls inside a run: page 23 is past the 21
// pages of the first run, so it becomes index 2 of the second. A page beyond the last run yields
// the first page's message.
TextId TipPageText(int page) {
  for (const TextRun& run : kPageRuns) {
    if (page < run.count) return run.At(page).value_or(run.first);
    page -= run.count;
  }
  return kPageRuns[0].first;
}

TipsScreen::TipsScreen() : TitledScreen(GetUiMessage(text::kTipsOn), false) {
  list_ = new gui::GuiVerticalList(client_, kListId, kListStyle);
  for (int topic = 0; topic < kTipTopicCount; ++topic) {
    if (auto* row = new (std::nothrow)
            gui::GuiTextItem(0, 0, GetUiMessage(kTopicRows[topic]), uint16_t(topic + 1), kPickRowStyle, ListRowFont())) {
      list_->AddToEnd(row, false);
    }
  }
  list_->SetSelected(0);
  Add(list_, false);
}

int TipsScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::SignalType(kListId, gui::kSignalSelect)) {
    // Remembered here for ENTER, which opens the reader on topic_; a negative index, from a list
    // without a current row, counts as topic 0.
    topic_ = std::max(list_->CurrentIndex(), 0);
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    OpenScreen(new (std::nothrow) TipPageScreen(topic_));
    return 0;
  }
  return TitledScreen::Message(message);
}

TipPageScreen::TipPageScreen(int topic) : TitledScreen(nullptr, false), topic_(int16_t(topic)) {
  // An unknown topic becomes the first one before it is used as a table index.
  if (topic_ < 0 || topic_ >= kTipTopicCount) topic_ = 0;
  const TipTopic& entry = TipTopicTable[topic_];
  first_ = entry.firstPage;
  end_ = uint8_t(entry.firstPage + entry.pageCount);
  page_ = first_;
  title_ = new CaptionBar(GetUiMessage(entry.titleMessage), CaptionBar::kStylePlain);
  Add(title_, false);
  // The buttons' line: the height of the default text font, and at least
  // the room their own font needs (a button h + 1 rows high keeps h - 3 of
  // them inside its 2-pixel frame; the Japanese default text font is no
  // taller than the list row font).
  constexpr int kButtonFrameRows = 3;
  const int h = std::max(gui::FontHeight(DefaultTextFont()), gui::FontHeight(ListRowFont()) + kButtonFrameRows);
  // Box and buttons are both placed from h: with h = 20 the box ends at row 287 and the buttons
  // run from 293 to 313, which keeps 6 rows between them.
  box_ = new gui::GuiTextBox(gui::GuiRect(6, h + 6, 233, 307 - h), 0, kBoxStyle, nullptr, kTextLimit);
  box_->SetFont(ListRowFont());
  // The tip's lines stand as far apart as those of the Latin list row font:
  // the Japanese glyphs fill their cells, and a font height apart their
  // lines would touch.
  box_->SetLineGap(gui::FontClearRows(gui::BuiltInFont(gui::BuiltInFontId::kArial15)));
  Add(box_, false);
  Add(new gui::GuiTextButton(gui::GuiRect(6, 313 - h, 119, 313), GetUiMessage(text::kPrevious), kPreviousId,
                             kButtonStyle, ListRowFont()),
      false);
  Add(new gui::GuiTextButton(gui::GuiRect(119, 313 - h, 233, 313), GetUiMessage(text::kNext), kNextId, kButtonStyle,
                             ListRowFont()),
      false);
  ShowCurrentPage();
}

void TipPageScreen::ShowPage(const char* text) {
  box_->SetText(text);
  // A new page starts at its top, even if the user had scrolled the previous one down.
  box_->SetScrollMode(gui::kTextBoxScrollToStart);
}

void TipPageScreen::ShowCurrentPage() { ShowPage(GetUiMessage(TipPageText(page_))); }

void TipPageScreen::SwitchTopic(bool forward) {
  // Going back adds 6 instead of taking 1 away, because % of a negative number is negative in C++:
  // from topic 0, (0 + 6) % 7 gives topic 6.
  topic_ = int16_t((topic_ + (forward ? 1 : kTipTopicCount - 1)) % kTipTopicCount);
  const TipTopic& entry = TipTopicTable[topic_];
  first_ = entry.firstPage;
  end_ = uint8_t(entry.firstPage + entry.pageCount);
  // Going back lands on the last page of the topic, so that paging reads as one sequence:
  // "Previous" on page 21 shows page 20, not page 5.
  page_ = forward ? first_ : uint8_t(end_ - 1);
  title_->SetText(GetUiMessage(entry.titleMessage));
  title_->Invalidate();
  title_->Redraw();
  ShowCurrentPage();
}

int TipPageScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::SignalType(kNextId, gui::kSignalClicked)) {
    // end_ is one past the last page, so the step is allowed only while the next page is still
    // below it.
    if (page_ + 1 < end_) {
      ++page_;
      ShowCurrentPage();
    } else {
      SwitchTopic(true);
    }
    return 0;
  }
  if (message.type == gui::SignalType(kPreviousId, gui::kSignalClicked)) {
    if (page_ > first_) {
      --page_;
      ShowCurrentPage();
    } else {
      SwitchTopic(false);
    }
    return 0;
  }
  if (message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message)) {
    const int key = message.parameter;
    gui::GuiDesktop* desktop = Desktop();
    // With two buttons, left and right do the same: the focus goes to the other one. If neither
    // has the focus nothing moves, but the key is still used up.
    if ((key == gui::kKeyLeft || key == gui::kKeyRight) && desktop) {
      gui::GuiWidget* next = Find(kNextId, false);
      gui::GuiWidget* previous = Find(kPreviousId, false);
      if (desktop->Focus() == next) desktop->SetFocus(previous);
      else if (desktop->Focus() == previous) desktop->SetFocus(next);
      return 0;
    }
    if (key == gui::kKeyUp || key == gui::kKeyDown) {
      // The key is sent on as a page key in a copy of the message, straight to the text box, so
      // the text scrolls while a button keeps the focus.
      gui::GuiMessage page = message;
      page.parameter = int16_t(key == gui::kKeyUp ? gui::kKeyPageUp : gui::kKeyPageDown);
      page.target = box_;
      box_->Message(page);
      return 0;
    }
  }
  return TitledScreen::Message(message);
}

}  // namespace ostrel
