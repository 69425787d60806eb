/*
 * Supplies building blocks that screens call while they are being set up and again from their
 * message handlers. The list helpers fit together through row ids: a row gets its id when it is
 * added, is found by it when it is selected, and is turned back into an index when the selection
 * signal arrives. The two message helpers return true for a message they have used up, so the
 * caller passes on only the rest. Apart from FixBoxes, which keeps two boxes and their text
 * buffers, nothing here holds state between calls.
 */
#include "screens/gis/feature/gis_screen_common.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "comm/receiver/state/receiver_decode_state.h"
#include "frame/language/message_format.h"
#include "frame/language/ui_messages.h"
#include "frame/base/status_flags.h"
#include "frame/texts/text_ids.h"
#include "gis/job/feature_engine.h"
#include "gis/job/job_file.h"
#include "screens/common/please_wait.h"
#include "frame/device/map_refresh_flags.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_text_item.h"
#include "platform/gui/controls/gui_text_part.h"
#include "screens/nav/menu/context_menu.h"
#include "ui/base/standard_fonts.h"
#include "ui/dialogs/message_box.h"
#include "frame/language/text_cut.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {
namespace {

constexpr uint16_t kListStyle = gui::kFrameThin | gui::kStyleWrapAround;
constexpr uint16_t kRowStyle = gui::kStyleEnabled | gui::kJustifyLeft | gui::kFrameNone;

}  // namespace

gui::GuiVerticalList* NewGisList(const gui::GuiRect& rect, uint16_t id) {
  auto* list = new gui::GuiVerticalList(rect, id, kListStyle);
  // The select signal is the one HandleFeatureListMessage and the interval popups test for, so a
  // list without this mask would leave their selected row stale.
  list->SetSignalMask(gui::SignalBit(gui::kSignalSelect));
  return list;
}

void AddGisListRow(gui::GuiVerticalList* list, uint16_t id, const char* text) {
  list->AddToEnd(new gui::GuiTextItem(0, 0, text, id, kRowStyle, ListRowFont()), false);
}

int SelectGisListRow(gui::GuiVerticalList* list, int id) {
  const std::vector<gui::GuiWidget*> rows = list->Rows();
  if (rows.empty()) return 0;
  // The first row is the fallback when no row carries the id. The loop does not stop at a match,
  // so with duplicate ids the last one wins. The returned id tells the caller which row was really
  // chosen.
  gui::GuiWidget* selected = rows.front();
  for (gui::GuiWidget* row : rows) {
    if (row->Id() == id) selected = row;
  }
  list->SetSelected(selected);
  return selected->Id();
}

bool HandleFeatureListMessage(gui::GuiWidget* screen, const gui::GuiMessage& message, uint16_t listId, int menuType,
                              int32_t& selected) {
  if (message.type == gui::kMsgKeyDown) {
    // Typed characters are sorted out first, so that the key comparisons below see only real keys.
    if (gui::IsTypedCharacter(message)) return true;
    if (message.parameter == gui::kKeyPage) {
      screen->Destroy();
    } else if (message.parameter == gui::kKeyMenu) {
      OpenContextMenu(menuType);
    }
    return true;
  }
  if (IsSignalOf(message, listId, gui::kSignalSelect)) {
    // The parameter is the row id. Ids are expected to start at 1: row 1 gives index 0 and row 5
    // gives index 4.
    selected = message.parameter - 1;
    return true;
  }
  return false;
}

gui::GuiPrompt* AddHeadingLine(gui::GuiWidget* screen, const char* text, gui::GuiRect* below) {
  const gui::GuiRect c = screen->ClientRect();
  const int h = gui::FontHeight(DefaultTextFont());
  // Rectangle edges are inclusive, hence the less one: with a top of 20 and a font height of 16
  // the line covers 20 to 35, and the area below starts at 36.
  auto* line = new gui::GuiPrompt(gui::GuiRect(c.left, c.top, c.right, c.top + h - 1), text, 0, kGisLineStyle);
  line->SetColor(gui::GuiWidget::kColorNormalText, gui::kColorWhite);
  screen->AddToEnd(line, false);
  if (below) *below = gui::GuiRect(c.left, c.top + h, c.right, c.bottom);
  return line;
}

gui::GuiPrompt* AddWhiteText(gui::GuiWidget* screen, int x, int y, const char* text, const gui::GuiFont* font) {
  // The style makes the prompt own its text, so callers may pass a string that goes away after the
  // call.
  auto* prompt = new gui::GuiPrompt(x, y, text, 0, kGisLineStyle, font);
  prompt->SetColor(gui::GuiWidget::kColorNormalText, gui::kColorWhite);
  screen->AddToEnd(prompt, false);
  return prompt;
}

bool HandleFormKeys(gui::GuiWidget* form, const gui::GuiMessage& message, std::span<gui::GuiWidget* const> order) {
  if (message.type != gui::kMsgKeyDown || gui::IsTypedCharacter(message)) return false;
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  switch (message.parameter) {
    case gui::kKeyDown:
    case gui::kKeyUp: {
      // The key counts as handled even when there is nothing to move to.
      if (!desktop || order.empty()) return true;
      const int n = int(order.size());
      int at = -1;
      for (int i = 0; i < n; ++i) {
        // Contains is used instead of comparing pointers, so that focus on a widget nested inside
        // an entry still finds that entry.
        if (order[size_t(i)] && desktop->Focus() && order[size_t(i)]->Contains(desktop->Focus())) at = i;
      }
      // Up adds n - 1 instead of subtracting 1, which keeps the left side of the remainder from
      // going negative. With five widgets, Up from 0 gives 4 % 5 = 4 and Down from 4 gives 5 % 5 =
      // 0.
      const int next = at < 0 ? 0 : (at + (message.parameter == gui::kKeyDown ? 1 : n - 1)) % n;
      desktop->SetFocus(order[size_t(next)]);
      return true;
    }
    case gui::kKeyEsc:
      form->Destroy();
      if (desktop) desktop->InvalidateAll();
      return true;
    default:
      return false;
  }
}

void FixBoxes::Add(gui::GuiWidget* screen, const gui::GuiRect& satellites, const gui::GuiRect& pdop) {
  // Add has to run before the first Update, which uses both box pointers without testing them.
  satellites_ = new DataFieldBox(satellites, satellitesText_, screen);
  satellites_->HeaderPrompt()->SetText(GetUiMessage(text::kNumSat));
  screen->AddToEnd(satellites_, false);
  pdop_ = new DataFieldBox(pdop, pdopText_, screen);
  pdop_->HeaderPrompt()->SetText(GetUiMessage(text::kAlarmPdop));
  screen->AddToEnd(pdop_, false);
}

void FixBoxes::Update(bool redraw) {
  std::string satellites, pdop;
  FormatPdopAndSatellites(satellites, pdop);
  // The cut is one less than the buffer size, so at most nine characters are kept and the tenth
  // byte stays free for the terminator.
  CopyCut(satellitesText_, kFixBoxTextSize, satellites.c_str(), kFixBoxTextSize - 1);
  CopyCut(pdopText_, kFixBoxTextSize, pdop.c_str(), kFixBoxTextSize - 1);
  satellites_->ValuePrompt()->SetText(satellitesText_);
  pdop_->ValuePrompt()->SetText(pdopText_);
  if (redraw) {
    satellites_->ValuePrompt()->Redraw();
    pdop_->ValuePrompt()->Redraw();
  }
}

bool HasPositionFix() { return (StatusFlags().load() & kStatusReceiverFix) != 0; }

void ShowNoFixBox(gui::GuiWidget* owner, bool errorTitle) {
  const TextId title = errorTitle ? text::kError : text::kAttention;
  ShowMessageBox(GetUiMessage(text::kPositionFixNotComputed), GetUiMessage(title), owner, kBoxUntilKey);
}

void ShowCannotUpdateBox(gui::GuiWidget* owner) {
  char text[128];
  const std::string fileName = GetJobFileName();
  FormatText(text, GetUiMessage(text::kCannotUpdateFile), {fileName.c_str()});
  ShowMessageBox(text, GetUiMessage(text::kError), owner, kBoxUntilKey);
}

bool ReopenJobFileBehindPleaseWait(gui::GuiWidget* owner) {
  if (IsJobFileOpen()) return true;
  gui::GuiWidget* wait = ShowPleaseWait(owner);
  const bool reopened = ReopenJobFile();
  // The popup is removed whether or not the reopening worked, so an error box the caller shows
  // next does not share the screen with it.
  if (wait) wait->Destroy();
  return reopened;
}

bool AskCloseJob(gui::GuiWidget* owner) {
  char question[64];
  FormatText(question, "%s?", {GetUiMessage(text::kCloseJob)});
  auto* dialog = new YesNoDialog(question, GetUiMessage(text::kWarning), owner, 0);
  // Any answer but Yes returns before the job or the map is touched.
  if (dialog->Run() != kAnswerYes) return false;
  CloseJob(true);
  RequestMapRefresh(kMapRefreshFull);
  return true;
}

double ReadEntryNumber(const char* text) {
  std::string digits;
  for (const char* p = text ? text : ""; *p; ++p) {
    // Blanks are dropped wherever they stand, so "  7" reads as 7 and "1 2" as 12. A null text is
    // treated as an empty one.
    if (*p != ' ') digits += *p;
  }
  return std::strtod(digits.c_str(), nullptr);
}

std::string DigitsText(double value, int digits, bool* clamped) {
  digits = std::clamp(digits, 1, 9);
  const double largest = std::pow(10.0, digits) - 1.0;
  // The rounded value is tested because the output is rounded too: with three digits 999.4 fits as
  // "999", while 999.5 would need a fourth digit and is clamped.
  const bool outside = !std::isfinite(value) || value < 0.0 || std::round(value) > largest;
  // Only a finite value that is too large becomes nines; an infinity of either sign becomes 0,
  // like NaN.
  if (outside) value = std::isfinite(value) && value > 0.0 ? largest : 0.0;
  if (clamped) *clamped = outside;
  char text[16];
  // The width pads with zeros, so 7 in three digits gives "007". With digits held to 9 the text
  // always fits the buffer.
  std::snprintf(text, sizeof text, "%0*.0f", digits, value);
  return text;
}

}  // namespace ostrel
