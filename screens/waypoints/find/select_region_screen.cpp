/*
 * Lists the map groups of a map set, remembers which one is selected and starts a street search in
 * it. The constructor fills the list and preselects its first row, select signals keep
 * selectedGroup_ in step, and ENTER checks the group's search description before opening the
 * address screen. Row ids and group numbers differ by a fixed offset, which the filling, the
 * preselection and the signal handling must share. A waypoint chosen further up is passed down
 * after this popup has closed.
 */
#include "screens/waypoints/find/select_region_screen.h"

#include <new>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "mapdb/config/mapset/map_group.h"
#include "platform/gui/core/display.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_item.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "mapview/view/map_set.h"
#include "screens/common/screen_messages.h"
#include "screens/waypoints/find/street_address_screen.h"
#include "ui/base/standard_fonts.h"
#include "ui/base/list_styles.h"

namespace ostrel {
namespace {

const gui::GuiRect kRegionRect(9, 60, 227, 246);
constexpr uint16_t kPromptStyle = 0x4041;
constexpr uint16_t kRegionListId = 1;
// A row's id is its group number plus 2, so group 1 has id 3 and id 5 leads back to group 3.
constexpr uint16_t kFirstRowId = 2;
constexpr int16_t kNoRegion = -1;
constexpr uint16_t kRegionUnset = 0xFFFF;

// The height of a line of text in a font (all its characters share one).
int LineHeight(const gui::GuiFont* font) {
  // Without a display the height is 0, and the prompt and list are then laid out with their fixed
  // gaps alone.
  gui::GuiDisplay* display = gui::GuiDisplay::Instance();
  return display != nullptr ? display->TextHeight(font) : 0;
}

}  // namespace

SelectRegionScreen::SelectRegionScreen(const char* caption, uint8_t purpose)
    : SelectRegionScreen(caption, purpose, CurrentMapSet()) {}

SelectRegionScreen::SelectRegionScreen(const char* caption, uint8_t purpose, MapSet* set)
    : TitledListScreen(kRegionRect, caption, nullptr, false), set_(set), purpose_(purpose) {
  const gui::GuiRect client = ClientRect();
  const int h = LineHeight(DefaultTextFont());
  auto* prompt = new gui::GuiPrompt(gui::GuiRect(client.left, client.top + 4, client.right, client.top + h + 6),
                                    GetUiMessage(text::kSelectRegion), 0, kPromptStyle, DefaultTextFont());
  Add(prompt, false);
  list_ = new gui::GuiVerticalList(gui::GuiRect(client.left, client.top + h + 10, client.right, client.bottom),
                                   kRegionListId, kSunkPickListStyle);
  // Group 0 gets no row, so a set needs at least two groups to offer anything. The test also keeps
  // GroupCount - 1 from wrapping to 65535 when the count is 0.
  if (set_ != nullptr && set_->GroupCount > 1) {
    // Rows are added from the highest group down: with GroupCount 4 the list gets groups 3, 2, 1
    // with ids 5, 4, 3.
    for (uint16_t g = uint16_t(set_->GroupCount - 1); g >= 1; --g) {
      auto* row = new gui::GuiTextItem(0, 0, set_->Groups[g].Name, uint16_t(g + kFirstRowId), kPickRowStyle);
      list_->AddToEnd(row, false);
    }
  }
  Add(list_, false);
  const std::vector<gui::GuiWidget*> rows = list_->Rows();
  // With no rows selectedGroup_ stays 0, which OpenStreetSearch turns away.
  if (!rows.empty()) {
    list_->SetSelected(rows.front());
    selectedGroup_ = uint8_t(rows.front()->Id() - kFirstRowId);
  }
}

void SelectRegionScreen::OpenStreetSearch() {
  if (set_ == nullptr || selectedGroup_ == 0 || selectedGroup_ >= set_->GroupCount) return;
  const MapGroup& group = set_->Groups[selectedGroup_];
  const SearchGroupList* regions = group.SearchGroups.get();
  if (regions == nullptr || regions->Count == 0) return;
  // A Count equal to kNoRegion skips this test and searches with region 0. Any other count needs
  // an AddressGroup that is not 0xFFFF.
  if (regions->Count != kNoRegion && uint16_t(regions->AddressGroup) == kRegionUnset) return;
  const uint8_t region = regions->Count == kNoRegion ? 0 : uint8_t(regions->AddressGroup);
  OpenScreen(new (std::nothrow) StreetAddressScreen(GetUiMessage(text::kAddress), uint8_t(group.FirstNameTable),
                                                    purpose_, region));
}

int SelectRegionScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::SignalType(kRegionListId, gui::kSignalSelect)) {
    // The signal's parameter is the row's id, so the same offset is taken off as in the
    // constructor.
    selectedGroup_ = uint8_t(message.parameter - kFirstRowId);
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    OpenStreetSearch();
    return 0;
  }
  if (message.type == kMsgWaypointChosen) {
    // The answer goes on to the screen that asked for a place.
    gui::GuiMessage answer = message;
    // Closing comes first, so that the top window that gets the answer is the one beneath this
    // popup. The copy made above keeps the answer independent of the message passed in.
    Destroy();
    return DeliverToTopWindow(answer);
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
