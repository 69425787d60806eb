#include "screens/gis/feature/attribute_choice_screen.h"

#include <string>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "gis/job/job_state.h"
#include "screens/gis/feature/gis_screen_common.h"
#include "frame/language/text_cut.h"

namespace ostrel {
namespace {

constexpr size_t kItemTextBytes = 80;
// Item ids run 1..n: at most this many items are listed.
constexpr uint16_t kMostItems = 1015;

}  // namespace

AttributeChoiceScreen::AttributeChoiceScreen(const MenuAttributeDefinition& definition, MenuAttributeValue* value)
    : TitledListScreen(kFullScreenRect, GetUiMessage(text::kAttributeValue), nullptr, false), value_(value) {
  gui::GuiRect below;
  AddHeadingLine(this, definition.name, &below);
  list_ = NewGisList(below, kListId);
  int32_t stored = -1;
  {
    JobModelGuard lock;
    if (value_) stored = value_->index;
  }
  for (uint16_t i = 0; i < definition.items.Count() && i < kMostItems; ++i) {
    AddGisListRow(list_, uint16_t(i + 1), CutText(definition.items[i], kItemTextBytes).c_str());
  }
  list_->SetScrollMode(gui::kScrollAutoVertical);
  // A negative index, or one beyond the items, selects the top row.
  if (const int row = SelectGisListRow(list_, stored + 1)) selected_ = int16_t(row - 1);
  Add(list_, false);
}

int AttributeChoiceScreen::Message(const gui::GuiMessage& message) {
  if (gui::IsSignalOf(message, kListId, gui::kSignalSelect)) {
    selected_ = int16_t(message.parameter - 1);
    return 0;
  }
  if (message.type != gui::kMsgKeyDown) return TitledListScreen::Message(message);
  if (gui::IsTypedCharacter(message)) return 0;
  if (message.parameter == gui::kKeyEnter) {
    // The list's current row is the choice, even while its selection signal
    // is still queued behind this key.
    if (gui::GuiWidget* current = list_->Current()) selected_ = int16_t(current->Id() - 1);
    JobModelGuard lock;
    if (value_) value_->index = selected_;
  }
  if (message.parameter == gui::kKeyEnter || message.parameter == gui::kKeyEsc) Destroy();
  return 0;
}

}  // namespace ostrel
