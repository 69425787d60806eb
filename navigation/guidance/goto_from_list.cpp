#include "navigation/guidance/goto_from_list.h"

#include <cstring>
#include <string>

#include "frame/language/ui_messages.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/gui_constants.h"
#include "platform/gui/gui_message.h"
#include "platform/gui/gui_widget.h"
#include "navigation/stores/store_coordinate_waypoint.h"
#include "ui/basic_screen.h"
#include "ui/yes_no_dialog.h"

namespace ostrel {
namespace {

constexpr int kMsgGotoReplaces = 574;  // "A Goto$already exist,$clear it$and Goto$"
constexpr int kMsgGoto = 576;          // "Goto$"
constexpr int kMsgAttention = 32;
constexpr size_t kNameCharsAsked = 10;

bool AskUser(gui::GuiWidget* screen, const char* name) {
  int route = 0;
  const bool replaces = GetDestinationWaypoint() >= 0 && !GetActiveRoute(route);
  std::string question = GetUiMessage(replaces ? kMsgGotoReplaces : kMsgGoto);
  if (name != nullptr) question.append(name, strnlen(name, kNameCharsAsked));
  question += '?';
  auto* dialog = new YesNoDialog(question.c_str(), GetUiMessage(kMsgAttention), screen, 0);
  return dialog->Run() == kAnswerYes;
}

}  // namespace

int GotoFromList(gui::GuiWidget* screen, int w, const char* name, double latitude,
                 double longitude, bool noQuestion, bool keepScreen) {
  if (!noQuestion && !AskUser(screen, name)) return 0;
  ClearGoto();
  WaypointStore::Delete(kSearchResultWaypoint);
  WaypointStore::Delete(kGisFeatureWaypoint);
  if (w == kSearchResultWaypoint)
    StoreCoordinateWaypoint(kSearchResultWaypoint, latitude, longitude, name);
  StartGoto(w);
  if (!keepScreen && screen != nullptr) {
    gui::GuiMessage key(gui::kMsgKeyDown, gui::kKeyPage);
    HandKeyDown(screen, key);
  }
  return 1;
}

}  // namespace ostrel
