/*
 * Carries the selected row of a name list into whatever the opener's purpose asks for. ENTER leads
 * through ActOnEnter to a stored waypoint, a Goto question or the subclass's own action. The
 * subclass supplies the rows, the position and the storing through virtual calls, while the order
 * of steps, the datum change and the error boxes stay here. A position is always located first,
 * then converted from WGS 84 to the display datum, and only then stored or offered.
 */
#include "screens/waypoints/find/result_list_screen.h"

#include "platform/gui/text/text_codec.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/datum_conversion.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/base/gui_constants.h"
#include "screens/common/screen_messages.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/waypoints/details/goto_question.h"
#include "screens/waypoints/find/find_by_list_screen.h"
#include "screens/waypoints/find/find_by_name_dialog.h"
#include "screens/waypoints/find/map_search_screen.h"
#include "screens/waypoints/find/select_region_screen.h"
#include "ui/dialogs/message_box.h"

namespace ostrel {
namespace {

constexpr int kMenuResults = 26;

}  // namespace

ResultListScreen::ResultListScreen(const char* caption, uint8_t group, uint8_t purpose)
    : CaptionedScreen(caption), group_(group), purpose_(purpose), caption_(caption != nullptr ? caption : "") {}

// The row is located before anything is stored, so a row without a position costs no slot. Both
// failures show their own box and give a negative result, so callers need only test the sign.
int ResultListScreen::StoreSelectedAsWaypoint(int slot) {
  double latitude = 0, longitude = 0;
  if (!LocateSelected(latitude, longitude)) {
    ShowErrorBox(GetUiMessage(text::kCantCreateRouteWithPoi), this, kBoxUntilKey);
    return -1;
  }
  // Stored waypoints take their position in the display datum.
  ConvertDatum(kWgs84ToDatum, ReadSetting(setting::PrimaryDatum), 1, latitude, longitude);
  const int stored = StoreSelectedAt(slot, latitude, longitude);
  if (stored < 0) ShowErrorBox(GetUiMessage(text::kRouteMemoryFull), this, kBoxUntilKey);
  return stored;
}

void ResultListScreen::GotoSelected() {
  double latitude = 0, longitude = 0;
  if (!LocateSelected(latitude, longitude)) {
    ShowErrorBox(GetUiMessage(text::kCantSetGotoWithPoi), this, kBoxUntilKey);
    return;
  }
  ConvertDatum(kWgs84ToDatum, ReadSetting(setting::PrimaryDatum), 1, latitude, longitude);
  // The map's name, in the language of the question and the waypoint.
  const std::string name = gui::SingleByteTextIn(SelectedName());
  // Only an answer of 0 repaints the list. The last-but-one argument tells the question whether
  // this screen was opened for a Goto in the first place.
  if (AskGotoFromList(this, kSearchResultWaypoint, name.c_str(), latitude, longitude, purpose_ == kPurposeGoto,
                      false) == 0) {
    Invalidate();
    Redraw();
  }
}

void ResultListScreen::ActOnEnter() {
  switch (purpose_) {
    case kPurposeRoutePoint: {
      // Slot -1 asks for a new waypoint. If storing fails the list stays open, so another row can
      // be tried.
      const int stored = StoreSelectedAsWaypoint(-1);
      if (stored >= 0) AnswerWaypoint(int16_t(group_), stored);
      return;
    }
    case kPurposeGoto:
      return GotoSelected();
    case 6:
    case 7:
    case kPurposeProjection:
    case kPurposeNearestReference:
      // The temporary slot is emptied first, so an earlier answer cannot linger there when storing
      // fails.
      WaypointStore::Delete(kAnsweredMapObjectWaypoint);
      if (StoreSelectedAsWaypoint(kAnsweredMapObjectWaypoint) >= 0)
        return AnswerWaypoint(0, kAnsweredMapObjectWaypoint);
      Destroy();
      return;
    default:
      return ActOnOtherPurpose();
  }
}

int ResultListScreen::Message(const gui::GuiMessage& message) {
  // The dialog pointer is dropped before closing, as the dialog has already been left.
  if (message.type == kMsgNameDialogLeft) {
    dialog_ = nullptr;
    Destroy();
    return 0;
  }
  if (message.type != gui::kMsgKeyDown || gui::IsTypedCharacter(message)) return CaptionedScreen::Message(message);
  // The screen's own keys come before the shared ones, so a subclass can take over any key handled
  // below.
  if (OwnKey(message)) return 0;
  switch (message.parameter) {
    case gui::kKeyEnter:
      if (ShownRows() == 0) {
        Destroy();
      } else if (ResultList() != nullptr && ResultList()->HasStatus(gui::kStatusFocus)) {
        // ENTER acts only while the list itself has the focus; otherwise the key is swallowed.
        ActOnEnter();
      }
      return 0;
    case gui::kKeyZoomIn:
    case gui::kKeyZoomOut:
      if (ShownRows() > 0) JumpToInitial(message.parameter == gui::kKeyZoomIn ? 1 : -1);
      return 0;
    case gui::kKeyMenu:
      OpenContextMenu(kMenuResults);
      return 0;
    default:
      return CaptionedScreen::Message(message);
  }
}

}  // namespace ostrel
