/*
 * Lists the waypoints and named map objects of the current map selection and opens the details of
 * the one picked. The constructor turns each used entry into a row whose id is a base number plus
 * the entry's index. Message notes the highlighted id and on ENTER passes it to Open, which turns
 * the id back into an index and reads the selection again. Open's result decides whether the list
 * closes.
 */
#include "screens/nav/map/map_pick_list_popup.h"

#include <cstring>
#include <new>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/geodesy_constants.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_set.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/controls/gui_text_item.h"
#include "screens/common/screen_openers.h"
#include "ui/screen/basic_screen.h"
#include "ui/base/standard_fonts.h"
#include "frame/language/text_cut.h"
#include "ui/base/list_styles.h"

namespace ostrel {
namespace {

const gui::GuiRect kPopupRect(0, 40, 239, 239);
constexpr uint8_t kGotoOffered = 1;

}  // namespace

bool MapPickListPopup::IsSlotInMapSet(const MapObjectSlot& slot) {
  const MapSet* set = CurrentMapSet();
  // The tests run in this order because each guards the next: the table pointer and index are
  // checked before the table's entry is read. With three name tables, a slot naming table 3 is
  // refused here. The layer is checked for a negative value as well as for the upper limit.
  if (set == nullptr || set->NameTables == nullptr || set->Groups == nullptr) return false;
  if (slot.nameTable >= set->NameTableCount) return false;
  if (set->NameTables[slot.nameTable].MapIndex >= set->GroupCount) return false;
  return slot.layer >= 0 && slot.layer < set->LayerCount && set->Layers != nullptr;
}

MapPickListPopup::MapPickListPopup() : TitledListScreen(kPopupRect, GetUiMessage(text::kSelectItem), nullptr, false) {
  list_ = new gui::GuiVerticalList(client_, kListId, kPickListStyle);
  list_->SetSignalMask(gui::SignalBit(gui::kSignalSelect));
  const MapSelection& selection = GetMapSelection();
  // Each row goes in front of the earlier ones: waypoints on top, the last
  // hit first, then the objects from the last slot up.
  for (int i = 0; i < kSelectionObjectSlots; ++i) {
    const MapObjectSlot& slot = selection.objects[i];
    // An empty name marks a slot that gets no row. Ids follow the slot and not the row's place, so
    // slot 2 has id 22 even when slot 1 is skipped.
    if (slot.name[0] == 0) continue;
    // A name from the map data may fill its bytes without a terminator.
    char terminated[kSelectionNameBytes + 1] = {};
    std::memcpy(terminated, slot.name, kSelectionNameBytes);
    char name[kSelectionNameBytes + 1] = {};
    CopyCut(name, sizeof name, terminated, kSelectionNameBytes);
    auto* row = new gui::GuiTextItem(0, 0, name, uint16_t(kFirstObjectRow + i), kPickRowStyle, ListRowFont());
    row->SetSingleByteText(true);  // a name of the map; the waypoints' rows are the language's text
    list_->Add(row, false);
  }
  for (int i = 0; i < kSelectionWaypointHits; ++i) {
    const uint16_t hit = selection.waypointHits[i];
    if (hit == kNoWaypointHit) continue;
    // The name may fill this array completely, so it is copied into one a byte longer whose last
    // zero ends the text.
    char stored[kWaypointNameLength] = {};
    WaypointStore::GetName(hit, stored);
    char name[kWaypointNameLength + 1] = {};
    std::memcpy(name, stored, kWaypointNameLength);
    // With hits 0 and 1 and objects in slots 0 and 2, the ids read 3, 2, 22, 20 from the top.
    list_->Add(new gui::GuiTextItem(0, 0, name, uint16_t(kFirstWaypointRow + i), kPickRowStyle, ListRowFont()), false);
  }
  list_->SetScrollMode(gui::kScrollVertical);
  const std::vector<gui::GuiWidget*> rows = list_->Rows();
  // With no rows highlighted_ stays 0, an id outside both ranges, so ENTER opens nothing and the
  // popup stays.
  if (!rows.empty()) {
    list_->SetSelected(rows.front());
    highlighted_ = rows.front()->Id();
  }
  Add(list_, false);
}

int MapPickListPopup::Open(uint16_t row) {
  const MapSelection& selection = GetMapSelection();
  const GeoPoint at = GetMapViewPosition();
  // Waypoint ids are tested first and must stay below kFirstObjectRow, which leaves room for 18
  // hits (ids 2 to 19).
  if (row >= kFirstWaypointRow && row < kFirstWaypointRow + kSelectionWaypointHits) {
    const uint16_t hit = selection.waypointHits[row - kFirstWaypointRow];
    if (hit != kNoWaypointHit) {
      OpenScreen(NewWaypointDetailsScreen(GetUiMessage(text::kUserWaypoint), int(hit), kGotoOffered));
    }
    return 1;
  }
  if (row < kFirstObjectRow || row >= kFirstObjectRow + kSelectionObjectSlots) return 0;
  const MapObjectSlot& slot = selection.objects[row - kFirstObjectRow];
  // This check also protects the layer lookup below, which indexes the table without a test of its
  // own.
  if (!IsSlotInMapSet(slot)) return 0;
  const MapSet* set = CurrentMapSet();
  // The map position screen zooms by the layer's record; objects of the
  // base map (map index 0) take the flag.
  const uint8_t layerFlag = set->Layers[slot.layer].MapIndex == 0 ? 1 : 0;
  // The position passed on is the map view's, not one from the slot, and is converted from degrees
  // to radians: 45 becomes about 0.785.
  OpenScreen(NewMapObjectDetailsScreen(
      GetUiMessage(text::kDetailInfo), slot.recordId, uint8_t(slot.nameTable & 0xFF), at.Latitude * kDegToRad,
      at.Longitude * kDegToRad, kGotoOffered, slot.ids, slot.type, layerFlag, slot.layer));
  return 1;
}

int MapPickListPopup::Message(const gui::GuiMessage& message) {
  if (gui::IsSignalType(message.type) && gui::SignalIdOf(message.type) == kListId &&
      gui::SignalNumberOf(message.type) == gui::kSignalSelect) {
    highlighted_ = uint16_t(message.parameter);
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    if (gui::GuiWidget* current = list_->Current()) highlighted_ = current->Id();
    if (Open(highlighted_) != 0) Destroy();
    return 0;
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
