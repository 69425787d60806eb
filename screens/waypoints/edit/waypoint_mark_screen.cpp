/*
 * Makes and stores a new waypoint through a form. A record is filled in one of two ways, by the
 * public constructor from the fix or a map point, or by the factory from prepared values, and
 * BuildWidgets then shows it. A reason to give up found while building only sets close_, because
 * the caller still has to receive the screen; Message acts on the flag when the focus arrives.
 * Both buttons store the record with StoreNewWaypoint and then work from the slot it returns.
 */
#include "screens/waypoints/edit/waypoint_mark_screen.h"

#include <cstring>
#include <new>

#include "frame/language/ui_messages.h"
#include "frame/device/map_refresh_flags.h"
#include "frame/texts/text_ids.h"
#include "mapview/view/map_coordinates.h"
#include "platform/gui/core/gui_desktop.h"
#include "screens/nav/state/map_page_flags.h"
#include "screens/waypoints/edit/waypoint_edit_openers.h"
#include "ui/base/program_messages.h"
#include "ui/base/screen_focus.h"
#include "frame/language/text_cut.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {

WaypointMarkScreen::WaypointMarkScreen(const char* title, const MapPointDegrees* mapPoint) : WaypointForm(title) {
  InitNewWaypointRecord(record_, mapPoint);
  // Stays 0 although a text is copied into the message below: that text is only a prompt and must
  // not count as entered.
  record_.hasMessage = 0;
  if (MakeNextWaypointName(record_, this, GetUiMessage(text::kWpt)) != 0) {
    close_ = 1;  // a full store: the screen ends when it gets the focus
    return;
  }
  record_.icon = 0;
  CopyCut(record_.message, sizeof record_.message, GetUiMessage(text::kCreateMessage), sizeof record_.message - 1);
  BuildWidgets();
}

// The empty Prepared tag selects this constructor. It leaves the record unfilled and the widgets
// unbuilt, so its caller must do both before handing the screen out.
WaypointMarkScreen::WaypointMarkScreen(const char* title, Prepared) : WaypointForm(title) {}

WaypointMarkScreen* WaypointMarkScreen::ForMarkKey(bool atMapView) {
  const char* title = GetUiMessage(text::kMark);
  if (!atMapView) return new (std::nothrow) WaypointMarkScreen(title, nullptr);
  MapScreenActive() = 0;
  const GeoPoint at = GetMapViewPosition();
  // MapPointDegrees takes the longitude first.
  const MapPointDegrees point{at.Longitude, at.Latitude};
  return new (std::nothrow) WaypointMarkScreen(title, &point);
}

WaypointMarkScreen* WaypointMarkScreen::WaypointMarkScreenFor(const char* title, const char* message,
                                                              const char* name, uint16_t icon,
                                                              const PositionFix& position) {
  auto* screen = new WaypointMarkScreen(title, Prepared{});
  NewWaypointRecord& record = screen->record_;
  // The defaults go in first, so that the prepared values below replace them.
  InitNewWaypointRecordDefault(record);
  CopyCut(record.message, sizeof record.message, message, sizeof record.message);
  record.hasMessage = record.message[0] ? 1 : 0;
  CopyCut(record.name, sizeof record.name, name, kPreparedNameLength);
  record.icon = icon;
  record.position = position;
  // Must follow the hasMessage test above; the other way round, the prompt would count as a
  // message.
  if (!record.hasMessage)
    CopyCut(record.message, sizeof record.message, GetUiMessage(text::kCreateMessage), sizeof record.message - 1);
  screen->BuildWidgets();
  return screen;
}

void WaypointMarkScreen::BuildWidgets() {
  BuildPanel(record_.message);
  AddButtons(kSaveRect, text::kRoute, &kSecondRect);
  AskFixQuestion();
}

void WaypointMarkScreen::AskFixQuestion() {
  std::optional<TextId> question;
  if (record_.fixQuality == kFixQualityNone) question = text::kNoGpsFixContinue;
  if (record_.fixQuality == kFixQuality2d) question = text::k2dFixContinue;
  if (!question) return;
  auto* dialog = new YesNoDialog(GetUiMessage(*question), GetUiMessage(text::kWarning), this, 0);
  // Runs while the screen is still being built, so "No" only marks it for closing. An answer other
  // than kAnswerNo lets the form go on.
  if (dialog->Run() == kAnswerNo) close_ = 1;
}

// The store step ends this screen on every path but a refused replace: from
// the call on, only what was copied before is used.
void WaypointMarkScreen::SaveClicked() {
  const int slot = StoreNewWaypoint(record_, this, 1);
  if (slot >= 0) TellWaypointStored(slot);
  RequestMapRefresh(kMapRefreshFull);
}

void WaypointMarkScreen::SecondClicked() {
  const int slot = StoreNewWaypoint(record_, this, 1);
  // A negative slot means nothing was stored, so there is no waypoint to offer to a route.
  if (slot < 0) return;
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) {
    if (auto open = GetWaypointEditOpeners().routeListFor) {
      if (gui::GuiWidget* list = open(int16_t(slot))) desktop->Add(list, true);
    }
  }
  RequestMapRefresh(kMapRefreshWaypoints);
  RequestMapRefresh(kMapRefreshFull);
}

int WaypointMarkScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::kMsgFocusGained && close_) {
    Destroy();
    FocusTopWindow();
    return 0;
  }
  return WaypointForm::Message(message);
}

}  // namespace ostrel
