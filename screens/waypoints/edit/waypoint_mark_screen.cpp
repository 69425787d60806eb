#include "screens/waypoints/edit/waypoint_mark_screen.h"

#include <cstring>

#include "frame/language/ui_messages.h"
#include "frame/device/map_refresh_flags.h"
#include "platform/gui/gui_desktop.h"
#include "screens/waypoints/routes/route_list_screen.h"
#include "ui/base/program_messages.h"
#include "ui/base/screen_focus.h"
#include "frame/language/text_cut.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {
namespace {

constexpr int kMsgRoute = 2;
constexpr int kMsgWarning = 11;
constexpr int kMsgNoFix = 426;   // "There is no$GPS FIX!$$Continue$with Mark?"
constexpr int kMsg2dFix = 427;   // "This is a$2D FIX!$$Continue$with Mark?"
constexpr int kMsgWpt = 686;     // "WPT"
constexpr int kMsgCreateMessage = 689;
const gui::GuiRect kSaveRect(9, 284, 115, 314);
const gui::GuiRect kRouteRect(123, 284, 230, 314);

}  // namespace

WaypointMarkScreen::WaypointMarkScreen(const char* title, const MapPointDegrees* mapPoint) : WaypointForm(title) {
  InitNewWaypointRecord(record_, mapPoint);
  record_.hasMessage = 0;
  if (MakeNextWaypointName(record_, this, GetUiMessage(kMsgWpt)) != 0) {
    close_ = 1;  // a full store: the screen ends when it gets the focus
    return;
  }
  record_.icon = 0;
  CopyCut(record_.message, sizeof record_.message, GetUiMessage(kMsgCreateMessage), sizeof record_.message - 1);
  BuildWidgets();
}

WaypointMarkScreen::WaypointMarkScreen(const char* title, Prepared) : WaypointForm(title) {}

WaypointMarkScreen* WaypointMarkScreen::WaypointMarkScreenFor(const char* title, const char* message,
                                                              const char* name, uint16_t icon,
                                                              const PositionFix& position) {
  auto* screen = new WaypointMarkScreen(title, Prepared{});
  NewWaypointRecord& record = screen->record_;
  InitNewWaypointRecordDefault(record);
  CopyCut(record.message, sizeof record.message, message, sizeof record.message);
  record.hasMessage = record.message[0] ? 1 : 0;
  CopyCut(record.name, sizeof record.name, name, kPreparedNameLength);
  record.icon = icon;
  record.position = position;
  if (!record.hasMessage)
    CopyCut(record.message, sizeof record.message, GetUiMessage(kMsgCreateMessage), sizeof record.message - 1);
  screen->BuildWidgets();
  return screen;
}

void WaypointMarkScreen::BuildWidgets() {
  BuildPanel(record_.message);
  AddButtons(kSaveRect, kMsgRoute, &kRouteRect);
  AskFixQuestion();
}

void WaypointMarkScreen::AskFixQuestion() {
  int question = 0;
  if (record_.fixQuality == kFixQualityNone) question = kMsgNoFix;
  if (record_.fixQuality == kFixQuality2d) question = kMsg2dFix;
  if (question == 0) return;
  auto* dialog = new YesNoDialog(GetUiMessage(question), GetUiMessage(kMsgWarning), this, 0);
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
  if (slot < 0) return;
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) {
    if (RouteListScreen* list = RouteListScreen::RouteListScreenAt(0, 0, 1, int16_t(slot))) desktop->Add(list, true);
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
