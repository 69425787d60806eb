/*
 * Builds a list screen with an optional mode line below it and keeps that line in step with the
 * FindByMode setting. The constructor lays out the widgets; after that Message moves the state:
 * list signals update selected_, while focus and the arrow keys update mode_, store it and redraw
 * the prompt through ShowMode. Screens derived from this one fill the list with AddRow and
 * AddSeparator, then call SelectRow. A null modePrompt_ marks a screen without the line, and the
 * mode code tests it first.
 */
#include "screens/waypoints/find/find_by_list_screen.h"

#include <new>

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "navigation/fix/position_fix.h"
#include "platform/gui/core/gui_bitmap_button.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/core/gui_kit_bitmaps.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_separator.h"
#include "platform/gui/controls/gui_text_item.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "screens/common/screen_messages.h"
#include "screens/waypoints/find/select_region_screen.h"
#include "ui/base/standard_fonts.h"
#include "ui/base/list_styles.h"

namespace ostrel {
namespace {

constexpr uint8_t kListScrollMode = 129;
constexpr uint16_t kLabelStyle = 0x4081, kModeStyle = 136;
constexpr int kListBottom = 244, kListBottomNoLine = 315;
constexpr int kLabelTop = 248, kLabelBottom = 274, kArrowTop = 278, kArrowBottom = 315;
constexpr int kLeftArrowWidth = 18, kRightArrowWidth = 16;

}  // namespace

bool HasValidFix() {
  PositionFix fix{};
  FixHeader header{};
  return GetCurrentFix(fix, header) != 0;
}

FindByListScreen::FindByListScreen(const char* title, uint8_t purpose)
    : TitledScreen(title, false), purpose_(purpose) {
  const gui::GuiRect client = ClientRect();
  const bool line = purpose_ != kPurposeNearestReference;
  // The bottom edge depends on the line: 244 leaves room for the label at 248 and the arrows at
  // 278, while 315 gives the list the whole height.
  list_ = new gui::GuiVerticalList(
      gui::GuiRect(client.left, client.top, client.right, line ? kListBottom : kListBottomNoLine), kFindListId,
      kSunkPickListStyle);
  list_->SetScrollMode(kListScrollMode);
  Add(list_, false);
  if (!line) return;
  auto* label = new gui::GuiPrompt(gui::GuiRect(client.left, kLabelTop, client.right, kLabelBottom),
                                   GetUiMessage(text::kFindBy), 0, kLabelStyle, DefaultTextFont());
  label->SetColor(0, gui::GuiColor(0));
  Add(label, false);
  Add(new gui::GuiBitmapButton(gui::GuiRect(client.left, kArrowTop, client.left + kLeftArrowWidth - 1, kArrowBottom),
                               &gui::KitArrowBitmap(gui::GuiArrow::kLeft)),
      false);
  // Both edges of a rectangle count, hence the + 1: with client.right 239 the arrow covers 224 to
  // 239, 16 wide, and the prompt ends at 223.
  Add(new gui::GuiBitmapButton(
          gui::GuiRect(client.right - kRightArrowWidth + 1, kArrowTop, client.right, kArrowBottom),
          &gui::KitArrowBitmap(gui::GuiArrow::kRight)),
      false);
  // Any stored value other than kFindAlphabetical counts as nearest, so mode_ holds one of the two
  // modes. The fix is not looked at until focus arrives.
  mode_ = ReadSetting(setting::FindByMode) == kFindAlphabetical ? kFindAlphabetical : kFindNearest;
  modePrompt_ = new gui::GuiPrompt(
      gui::GuiRect(client.left + kLeftArrowWidth, kArrowTop, client.right - kRightArrowWidth, kArrowBottom),
      GetUiMessage(mode_ == kFindNearest ? text::kNearestTo : text::kAlphabetical), 0, kModeStyle, DefaultTextFont());
  Add(modePrompt_, false);
}

int32_t FindByListScreen::ShownMode() const { return modePrompt_ != nullptr ? mode_ : -1; }

const char* FindByListScreen::RowText(uint16_t id) const {
  // The cast gives null both for an id that is not in the list and for a row that is not a text
  // item.
  auto* row = dynamic_cast<gui::GuiTextItem*>(list_->Find(id, false));
  return row != nullptr ? row->Text() : nullptr;
}

void FindByListScreen::AddRow(const char* text, uint16_t id, const gui::GuiFont* font) {
  list_->AddToEnd(new gui::GuiTextItem(0, 0, text, id, kPickRowStyle, font != nullptr ? font : ListRowFont()), false);
}

void FindByListScreen::AddSeparator() { list_->AddToEnd(new gui::GuiSeparator(), false); }

// The first text row is kept as a fallback until the id turns up. With rows 43, 42, 1, id 42
// passes over 43 and stops at 42, while id 0 ends on 43. A list without text rows leaves selected_
// as it was.
void FindByListScreen::SelectRow(uint16_t id) {
  gui::GuiWidget* row = nullptr;
  for (gui::GuiWidget* candidate : list_->Rows()) {
    if (dynamic_cast<gui::GuiTextItem*>(candidate) == nullptr) continue;
    if (row == nullptr || candidate->Id() == id) row = candidate;
    if (candidate->Id() == id) break;
  }
  if (row == nullptr) return;
  list_->SetSelected(row);
  selected_ = int16_t(row->Id());
}

void FindByListScreen::ShowMode() {
  if (modePrompt_ == nullptr) return;
  modePrompt_->SetText(GetUiMessage(mode_ == kFindNearest ? text::kNearestTo : text::kAlphabetical));
  modePrompt_->Invalidate();
}

int FindByListScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::SignalType(kFindListId, gui::kSignalSelect)) {
    selected_ = message.parameter;
    return 0;
  }
  if (message.type == gui::kMsgFocusGained && modePrompt_ != nullptr) {
    // Without a fix the alphabetical mode is also written to the setting, so it stays in force
    // after a fix returns until the user switches back.
    if (!HasValidFix()) {
      mode_ = kFindAlphabetical;
      WriteSetting(setting::FindByMode, kFindAlphabetical);
    } else {
      mode_ = ReadSetting(setting::FindByMode) == kFindAlphabetical ? kFindAlphabetical : kFindNearest;
    }
    ShowMode();
    return TitledScreen::Message(message);
  }
  // Without a fix or without the line, the arrow keys fall through to the base class and the mode
  // stays as it is.
  if (message.type == gui::kMsgKeyDown && (message.parameter == gui::kKeyLeft || message.parameter == gui::kKeyRight) &&
      modePrompt_ != nullptr && HasValidFix()) {
    mode_ = mode_ == kFindNearest ? kFindAlphabetical : kFindNearest;
    WriteSetting(setting::FindByMode, mode_);
    ShowMode();
    return 0;
  }
  if (message.type == kMsgWaypointChosen) {
    // Row 5 answers 4; rows 0 and 1 both answer 0. The answer is complete before Destroy, which
    // must come first so that the top window is the one beneath.
    gui::GuiMessage answer(kMsgWaypointChosen, int16_t(selected_ > 1 ? selected_ - 1 : 0));
    answer.word = message.word;
    Destroy();
    return DeliverToTopWindow(answer);
  }
  return TitledScreen::Message(message);
}

}  // namespace ostrel
