/*
 * Offers the possible reference points of a nearness search as a list and reports the one picked
 * to the window beneath. Each row's id encodes its kind, a select signal stores that kind in
 * chosen_, and ENTER closes the chooser before sending it. ESC closes it too, but passes the key
 * itself on.
 */
#include "screens/waypoints/find/nearest_to_chooser.h"

#include "frame/language/font_roles.h"
#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/view/map_set.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/controls/gui_separator.h"
#include "platform/gui/controls/gui_text_item.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "screens/common/screen_messages.h"
#include "screens/waypoints/find/map_search_screen.h"
#include "ui/base/standard_fonts.h"
#include "ui/base/list_styles.h"

namespace ostrel {
namespace {

constexpr uint16_t kNearestListId = 1;

}  // namespace

NearestToChooser::NearestToChooser(const gui::GuiRect& rect, const MapSet* set)
    : TitledListScreen(rect, GetUiMessage(text::kNearestTo), nullptr, false) {
  const gui::GuiRect client = ClientRect();
  list_ = new gui::GuiVerticalList(
      gui::GuiRect(client.left + 1, client.top + 1, client.right - 1, client.bottom - 1), kNearestListId);
  list_->SetScrollMode(gui::kScrollAutoVertical);
  AddRow(GetUiMessage(text::kPosition), kNearestPosition);
  AddRow(GetUiMessage(text::kCities), kNearestCity);
  if (IsMapCursorMode()) AddRow(GetUiMessage(text::kCursor), kNearestCursor);
  // The address row needs a second map group with at least one search group. The count is tested
  // before Groups[1] is touched.
  if (set != nullptr && set->GroupCount >= 2 && set->Groups != nullptr && set->Groups[1].SearchGroups != nullptr &&
      set->Groups[1].SearchGroups->Count != 0)
    AddRow(GetUiMessage(text::kAddress), kNearestAddress);
  AddRow(GetUiMessage(text::kNearestOther), kNearestOther);
  // One separator goes in before the first slot in use, even if slot 0 is empty; with no slot in
  // use there is none.
  bool separated = false;
  for (const RecentReference& slot : RecentReferences()) {
    if (slot.inUse == 0) continue;
    if (!separated) list_->AddToEnd(new gui::GuiSeparator(), false);
    separated = true;
    AddRow(slot.name, slot.kind);
  }
  Add(list_, false);
  const std::vector<gui::GuiWidget*> rows = list_->Rows();
  if (!rows.empty()) list_->SetSelected(rows.front());
}

// The id is the kind plus 2, and Message() takes the 2 off again: a recent reference of kind 5 has
// row id 7, and 7 - 2 gives 5. Both places must change together.
void NearestToChooser::AddRow(const char* text, int16_t kind) {
  list_->AddToEnd(new gui::GuiTextItem(0, 0, text, uint16_t(kind + 2), kPickRowStyle, RoleFontOf(UnnamedFontRole::kEmptySlot)),
                  false);
}

int NearestToChooser::Message(const gui::GuiMessage& message) {
  if (message.type == gui::SignalType(kNearestListId, gui::kSignalSelect)) {
    chosen_ = int16_t(message.parameter - 2);
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    // Read before Destroy(), so that no member is needed once the chooser is closed.
    const int16_t kind = chosen_;
    Destroy();
    return DeliverToTopWindow(gui::GuiMessage(kMsgNearestToChosen, kind));
  }
  if (gui::IsKeyPressed(message, gui::kKeyEsc)) {
    // The key is copied before the chooser closes, and only its type, parameter and word go into
    // the new message, not its old target.
    const gui::GuiMessage key = message;
    Destroy();
    gui::GuiMessage passed(key.type, key.parameter);
    passed.word = key.word;
    return DeliverToTopWindow(passed);
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
