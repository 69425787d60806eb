/*
 * Fills a pick list from the field choice table and writes the picked kind to the setting at
 * offset field_. The constructor notes each row's kind in kinds_, select signals keep highlighted_
 * current, and on ENTER Choose turns that row id back into a kind. The setting is read once, on
 * construction, and written only by Choose.
 */
#include "screens/nav/menu/customize_popup.h"

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "platform/gui/controls/gui_text_item.h"
#include "screens/nav/menu/nav_field_choices.h"
#include "ui/base/standard_fonts.h"
#include "ui/base/list_styles.h"

namespace ostrel {
namespace {

const gui::GuiRect kPopupRect(10, 12, 229, 306);

}  // namespace

CustomizePopup::CustomizePopup(uint32_t field)
    : TitledListScreen(kPopupRect, GetUiMessage(text::kCustomize), nullptr, false), field_(field) {
  int32_t current = -1;
  ReadSetting(field_, &current, sizeof current);
  list_ = new gui::GuiVerticalList(client_, kListId, kPickListStyle);
  list_->SetSignalMask(gui::SignalBit(gui::kSignalSelect));
  gui::GuiWidget* highlight = nullptr;
  for (const NavFieldChoice& choice : NavFieldChoiceTable()) {
    // Ends a longer table at the 18 entries that kinds_ can hold.
    if (rowCount_ == kMaxRows) break;
    kinds_[rowCount_] = choice.kind;
    // Counted before the row is made, so ids start at 1 and 0 stays free to mean no row.
    ++rowCount_;
    auto* row = new gui::GuiTextItem(0, 0, GetUiMessage(choice.message), uint16_t(rowCount_), kPickRowStyle, ListRowFont());
    list_->AddToEnd(row, false);
    // Should a kind appear twice, the first row with it is highlighted.
    if (choice.kind == current && !highlight) highlight = row;
  }
  list_->SetScrollMode(gui::kScrollVertical);
  const std::vector<gui::GuiWidget*> rows = list_->Rows();
  if (!highlight && !rows.empty()) highlight = rows.front();
  if (highlight) {
    list_->SetSelected(highlight);
    highlighted_ = highlight->Id();
  }
  Add(list_, false);
}

void CustomizePopup::Choose() {
  // The list's current row is the choice, even while its selection signal
  // is still queued behind this key.
  if (gui::GuiWidget* current = list_->Current()) highlighted_ = current->Id();
  // Id 3 stands for kinds_[2]. An id out of range, such as the 0 of an empty list, writes nothing,
  // but the popup still closes.
  if (highlighted_ >= 1 && highlighted_ <= rowCount_) {
    const int32_t kind = kinds_[highlighted_ - 1];
    WriteSetting(&kind, field_, sizeof kind);
  }
  Destroy();
}

int CustomizePopup::Message(const gui::GuiMessage& message) {
  if (gui::IsSignalType(message.type) && gui::SignalIdOf(message.type) == kListId &&
      gui::SignalNumberOf(message.type) == gui::kSignalSelect) {
    highlighted_ = message.parameter;
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    Choose();
    return 0;
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
